// The evaluation: the network's answers and errors written into the table, their means, and
// the chart's series made from the table. Texts are Windows-1250 bytes.
#pragma once

#include "DataTable.h"
#include "Experiment.h"

#include <string>
#include <vector>

class NILO_NETWORK;

struct EVALUATION_RESULT {
  std::string LabelChyba;   // "Chyba Y out <mean absolute error>"
  std::string LabelChybaNW; // "Chyba Y norm out <mean absolute normalised error>"
  double NormalisedError;   // that mean absolute normalised error, unrounded
  // With test rows the three above cover the training rows, and these the test rows:
  // "Test: Chyba Y out <e>, Chyba Y norm out <e>" (empty without test rows) and its second mean.
  std::string LabelTest;
  double TestNormalisedError = 0;
};
// Where the evaluation writes the network's answers: the three output columns, and the "Y"
// column whose range and numbers "Y out" and "Chyba" are made from.
struct ANSWER_COLUMNS {
  explicit ANSWER_COLUMNS(const DATA_TABLE &grid);
  COLUMN_NUMBERS Y;
  int YNormOut, YOut, Chyba;
};
// Writes the network's answer t for one data row as the evaluation does; returns the signed
// error "Y out" - "Y".
double WriteAnswer(DATA_TABLE &grid, const ANSWER_COLUMNS &columns, int row, double t);

// Runs the network on every data row, writes "Y norm out", "Y out" and "Chyba". A large table
// is split over the cores; the result does not depend on the split to the last bit.
EVALUATION_RESULT EvaluateTable(NILO_NETWORK &net, DATA_TABLE &grid,
                                const TEST_ROWS &testRows = {});
// The NormalisedError that EvaluateTable would give, without writing the table; with test rows
// `testError`, when given, gets their TestNormalisedError.
double MeanNormalisedError(NILO_NETWORK &net, const DATA_TABLE &grid,
                           const TEST_ROWS &testRows = {}, double *testError = nullptr);

// The chart's three series, the table's numbers as its texts show them, ordered by ascending X
// (equal X keep table order): one point per data row, X shared by the series "Y", "Y out" and
// "Chyba".
struct CHART_POINT {
  double X, Y, YOut, Error;
};
using CHART_SERIES = std::vector<CHART_POINT>;
CHART_SERIES ChartSeriesFromTable(const DATA_TABLE &grid);
// The same for the data rows `rows` only.
CHART_SERIES ChartSeriesFromTable(const DATA_TABLE &grid, const std::vector<int> &rows);
