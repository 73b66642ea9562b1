// Making the data table: the formula swept over a range of X, or a data file of X TAB Y lines,
// and the table's normalisation. All texts are Windows-1250 bytes.
#pragma once

#include "Cancel.h"
#include "DataSource.h"
#include "DataTable.h"

#include <string>

// The most points one generation makes (sweep or data file).
constexpr int MaxDataPoints = 1000000;

struct GENERATION_RESULT {
  std::string Message = {}; // to show in a message box before going on; empty when none
  std::string Note = {};    // to say, no error: on how many lines of a data file X or Y held no
                            // number and was read as 0; empty when none
  bool TableKept = false;   // the data file could not be opened or read: the table is as it was
  bool Cancelled = false;   // `cancel` was set: the table is as it was, and no message
};

// Lays out the seven columns and fills "X" and "Y" from the source's formula swept over its
// range, or from the data file it names (relative names against the current folder).
// `fileSystemName` turns the Windows-1250 name from the formula into the name to open
// (the window passes its converter; by default the bytes are used as they are).
// A sweep that would not end (a step not above 0, or one lost below x's precision) or that
// would make more than MaxDataPoints points is refused or cut short with a message, and so is
// a longer data file (its first MaxDataPoints rows stay). A data file that cannot be opened
// (missing, or not a regular file) or that breaks off (a read error, or a line over a megabyte)
// leaves the table as it was, with TableKept; one without a pair is said to be empty (Message).
// `cancel` is read before every point and line.
GENERATION_RESULT GenerateData(DATA_TABLE &grid, const DATA_SOURCE &source,
                               const FILE_NAMER &fileSystemName = {},
                               const CANCEL *cancel = nullptr);
// Fills "X norm" and "Y norm" from "X" and "Y". False when `cancel` was set before the columns
// were written: the table is then as it was.
bool NormalizeTable(DATA_TABLE &grid, const CANCEL *cancel = nullptr);

// False for the empty data set that a generation without a point leaves: one data row whose X
// and Y are empty. A run refuses such a table with NoDataMessage: its normalised cells read 0.
bool TableHasData(const DATA_TABLE &grid);
inline constexpr const char *NoDataMessage = "Tabulka neobsahuje \x9E\xE1"
                                             "dn\xE1 data.";
