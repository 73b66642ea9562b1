// The data table handed on to other programs: a block of cells as spreadsheet text, and the
// "X" and "Y" columns as a data file. Texts are Windows-1250 bytes.
#pragma once

#include "DataTable.h"
#include "Experiment.h"

#include <string>

// The cells of columns firstCol..lastCol and rows firstRow..lastRow (grid coordinates), one
// line per row ending in "\n", the cells of a line separated by TAB: what spreadsheets paste.
std::string CellBlockText(const DATA_TABLE &grid, int firstCol, int firstRow, int lastCol,
                          int lastRow);

// The whole table as CellBlockText writes it, the header line first; with test rows a column
// "Test" that holds 1 for a test row and 0 for any other, then with validation rows a column
// "Validace" likewise. The table file of the window's "Uložit tabulku jako..." and of
// nilofce-train's --table.
std::string TableText(const DATA_TABLE &grid, const TEST_ROWS &testRows = {});

// Writes every data row's "X" and "Y" as an X TAB Y line (FormatReal), the data file that
// "file=" reads back into the same table. A row whose "X" and "Y" are both empty (the row of an
// empty data set) is left out. Written with WriteFileSafely; false when it could not be.
bool SaveDataFile(const DATA_TABLE &grid, const std::string &path);
