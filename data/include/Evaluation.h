// The evaluation: the network's answers and errors written into the table, their means, and
// the chart's series made from the table. Texts are Windows-1250 bytes.
#pragma once

#include "Cancel.h"
#include "DataTable.h"
#include "Experiment.h"
#include "Training.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

class NILO_NETWORK;

// The sets of data rows that the evaluation tells apart, in the order it lists them: the rows the
// network learns from, the validation rows that stop a run and the test rows, both held out of
// learning. Without held-out rows every data row is a training row.
enum class ROW_SET { Training, Validation, Test };
inline constexpr ROW_SET RowSets[] = {ROW_SET::Training, ROW_SET::Validation, ROW_SET::Test};
inline constexpr int RowSetCount = int(std::size(RowSets));
ROW_SET RowSetOf(const TEST_ROWS &testRows, int row);
// "trénovací řádky", "validační řádky", "testovací řádky" (Windows-1250): the set as a legend
// names it.
std::string RowSetName(ROW_SET set);

// How well the answers fit the data over one row set, in the data's units: "Y out" as the
// network's answer denormalised, before the table rounds it to ten digits, against the numbers
// of the "Y" column.
struct ROW_SET_FIT {
  ROW_SET Set = ROW_SET::Training;
  int Rows = 0;
  double MeanAbsoluteError = 0; // mean |Y out - Y|, the number of "Chyba Y out"
  double Rmse = 0;              // root of the mean (Y out - Y)^2, in the units of Y
  // The coefficient of determination 1 - sum (Y out - Y)^2 / sum (Y - mean Y)^2: the share of
  // Y's variance that the answers explain (below 0 when they do worse than the mean of Y). NaN
  // when Y is the same on every row of the set.
  double R2 = 0;
  // Pearson's correlation coefficient of Y out with Y, as a regression plot names it. NaN when
  // either is the same on every row of the set.
  double R = 0;
};
// "RMSE <rmse>, R^2 <r2>", after "Validace: " for the validation rows and "Test: " for the test
// rows (as the table file and the labels name them).
std::string FitText(const ROW_SET_FIT &fit);

struct EVALUATION_RESULT {
  std::string LabelChyba;   // "Chyba Y out <mean absolute error>"
  std::string LabelChybaNW; // "Chyba Y norm out <mean absolute normalised error>"
  double NormalisedError;   // that mean absolute normalised error, unrounded
  // With held-out rows the three above cover the training rows, and these the test rows:
  // "Test: Chyba Y out <e>, Chyba Y norm out <e>" (empty without test rows) and its second mean.
  std::string LabelTest;
  double TestNormalisedError = 0;
  double ValidationNormalisedError = NAN; // of the validation rows; NaN without any
  // The fit of each row set that has rows, in the order of ROW_SET; the training rows' FitText,
  // and the FitTexts of the held-out sets joined by "; " (empty without held-out rows).
  std::vector<ROW_SET_FIT> Fits;
  std::string LabelFit, LabelFitHeldOut;
};
// Where the evaluation writes the network's answers: the three output columns, and the "Y"
// column whose range and numbers "Y out" and "Chyba" are made from.
struct ANSWER_COLUMNS {
  explicit ANSWER_COLUMNS(const DATA_TABLE &grid);
  int Y, YNormOut, YOut, Chyba;
  COLUMN_RANGE YRange;
};
// Writes the network's answer t for one data row as the evaluation does; returns the signed
// error "Y out" - "Y".
double WriteAnswer(DATA_TABLE &grid, const ANSWER_COLUMNS &columns, int row, double t);

// The network's answer (its first output) to every "X norm" value of `xNorm` ([row], element 0
// unused). A large table is split over the cores, each part on its own copy of the network;
// `net` answers the last part, so that it ends with the last row's outputs as a pass in row order
// leaves them (the network file keeps them). The answers do not depend on the split to the last
// bit. None when `cancel` was set before the last row was answered; `net` is then as it was.
std::optional<std::vector<double>>
NetworkAnswers(NILO_NETWORK &net, const std::vector<double> &xNorm, const CANCEL *cancel = nullptr);
// Writes the answers ([row], as NetworkAnswers gives them for the table's "X norm") into
// "Y norm out", "Y out" and "Chyba", and gives the labels' texts and means; for a table without
// data (TableHasData) the labels carry a dash for a number, the mean is NaN and there is no
// fit.
EVALUATION_RESULT WriteAnswers(DATA_TABLE &grid, const std::vector<double> &answers,
                               const TEST_ROWS &testRows = {});
// NetworkAnswers on the table's "X norm", written by WriteAnswers.
EVALUATION_RESULT EvaluateTable(NILO_NETWORK &net, DATA_TABLE &grid,
                                const TEST_ROWS &testRows = {});
// The NormalisedError that EvaluateTable would give on the table the data was taken from,
// without a table; with test rows `testError`, when given, gets their TestNormalisedError, and
// with validation rows `validationError` their ValidationNormalisedError. NaN for all when
// `cancel` was set before the last row was answered.
double MeanNormalisedError(NILO_NETWORK &net, const TRAINING_DATA &data,
                           double *testError = nullptr, const CANCEL *cancel = nullptr,
                           double *validationError = nullptr);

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
// The data rows `rows` in the chart's order: ascending "X", rows of equal X in the order given.
std::vector<int> InChartOrder(const DATA_TABLE &grid, std::vector<int> rows);
