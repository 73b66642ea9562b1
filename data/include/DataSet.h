// The work behind the window's data, evaluation and training buttons, free of any window
// toolkit: the handlers pass texts in, show the returned messages and refresh their views.
// All texts are Windows-1250 bytes.
#pragma once

#include "Grid.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class NILO_NETWORK;

// The most points one generation makes (sweep or data file).
constexpr int MaxDataPoints = 1000000;

struct GENERATION_RESULT {
  std::string Message; // to show in a message box before going on; empty when none
  bool Normalize;      // go on with NormalizeTable and the evaluation
  bool TableKept;      // the data file could not be opened or read: the table is as it was
};

// Lays out the seven columns and fills "X" and "Y" from the formula swept over from..to by step,
// or from the file named after "file=" (relative names against the current folder).
// `fileSystemName` turns the Windows-1250 name from the formula into the name to open
// (the window passes its converter; by default the bytes are used as they are).
// A sweep that would not end (a step not above 0, or one lost below x's precision) or that
// would make more than MaxDataPoints points is refused or cut short with a message, and so is
// a longer data file (its first MaxDataPoints rows stay); Normalize is false only after a
// calculator error. A data file that cannot be opened (missing, or not a regular file) or that
// breaks off (a read error, or a line over a megabyte) leaves the table as it was, with TableKept.
GENERATION_RESULT
GenerateData(StringGridData &grid, const std::string &formula, const std::string &from,
             const std::string &to, const std::string &step,
             const std::function<std::string(const std::string &)> &fileSystemName = {});
// Fills "X norm" and "Y norm" from "X" and "Y".
void NormalizeTable(StringGridData &grid);

struct EVALUATION_RESULT {
  std::string LabelChyba;   // "Chyba Y out <mean absolute error>"
  std::string LabelChybaNW; // "Chyba Y norm out <mean absolute normalised error>"
  double NormalisedError;   // that mean absolute normalised error, unrounded
};
// Runs the network on every data row, writes "Y norm out", "Y out" and "Chyba".
EVALUATION_RESULT EvaluateTable(NILO_NETWORK &net, StringGridData &grid);
// The NormalisedError that EvaluateTable would give, without writing the table.
double MeanNormalisedError(NILO_NETWORK &net, const StringGridData &grid);

// The chart's three series, read back from the table's texts, ordered by ascending X
// (equal X keep table order): one point per data row, X shared by the series "Y", "Y out" and
// "Chyba".
struct CHART_POINT {
  double X, Y, YOut, Error;
};
using CHART_SERIES = std::vector<CHART_POINT, ROW_ALLOCATOR<CHART_POINT>>;
CHART_SERIES ChartSeriesFromTable(const StringGridData &grid);

// One training run of `cycles` cycles (cycles >= 0) over the table's "X norm" / "Y norm"
// columns. `start` is the "Start" box: read before each learning step and cleared after it.
// `cycleDone(c + 1)` is called after every cycle; when it returns false, the run ends there.
// `stop`, when given, is read after every learning step: once true, the run ends there.
void TrainNetwork(NILO_NETWORK &net, const StringGridData &grid, int cycles, bool &start,
                  const std::function<bool(int)> &cycleDone,
                  const std::atomic<bool> *stop = nullptr);

// SampleCount as the label shows it: 15 significant digits, whole numbers as plain digits.
std::string FormatSampleCount(double sampleCount);
