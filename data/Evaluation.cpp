#include "Evaluation.h"

#include "Generation.h"
#include "Nilo.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

// Below this many rows a part of the evaluation is not worth a thread of its own.
constexpr int MinRowsPerThread = 4096;

// How many parts the data rows of a table of `rows` rows are split into.
static int PartCount(int rows)
{
  return std::clamp((rows - 1) / MinRowsPerThread, 1,
                    std::max(int(std::thread::hardware_concurrency()), 1));
}

// Runs part(index, first, end) on the data rows first..end-1 of each of `parts` consecutive
// parts, the last on this thread and the others on threads of their own.
template <class Part> static void InParts(int rows, int parts, Part part)
{
  const int dataRows = rows - 1;
  const auto partStart = [&](int index) { return 1 + int(int64_t(dataRows) * index / parts); };
  std::vector<std::jthread> threads;
  for (int index = 0; index < parts - 1; ++index)
    threads.emplace_back(part, index, partStart(index), partStart(index + 1));
  part(parts - 1, partStart(parts - 1), rows);
}

// What a forward pass leaves in the network: every neuron's Sum and Output, in order.
static std::vector<double> PassValues(const NILO_NETWORK &net)
{
  std::vector<double> values;
  for (const NILO_LAYER &layer : net.Layers)
    for (const NILO_NEURON &neuron : layer.Neurons) {
      values.push_back(neuron.Sum);
      values.push_back(neuron.Output);
    }
  return values;
}

static void PutPassValues(NILO_NETWORK &net, const std::vector<double> &values)
{
  size_t i = 0;
  for (NILO_LAYER &layer : net.Layers)
    for (NILO_NEURON &neuron : layer.Neurons) {
      neuron.Sum = values[i++];
      neuron.Output = values[i++];
    }
}

std::optional<std::vector<double>>
NetworkAnswers(NILO_NETWORK &net, const std::vector<double> &xNorm, const CANCEL *cancel)
{
  // A pass that may be cancelled keeps what the network held, to put it back if it is.
  const std::vector<double> before = cancel ? PassValues(net) : std::vector<double>();
  const int rows = int(xNorm.size());
  std::vector<double> answers(rows);
  // A forward pass writes the neurons' outputs: each part but the last has a copy to write.
  const int parts = PartCount(rows);
  std::vector<NILO_NETWORK> copies(parts - 1);
  for (NILO_NETWORK &copy : copies)
    copy.CopyFrom(net);
  InParts(rows, parts, [&, cancel](int part, int first, int end) {
    NILO_NETWORK &partNet = part < parts - 1 ? copies[part] : net;
    NILO_DATA input(1), output(1);
    for (int row = first; row < end && !Cancelled(cancel); ++row) {
      input.Set(0, xNorm[row]);
      partNet.Compute(input, output);
      answers[row] = output.Get(0);
    }
  });
  if (Cancelled(cancel)) {
    PutPassValues(net, before);
    return std::nullopt;
  }
  return answers;
}

ROW_SET RowSetOf(const TEST_ROWS &testRows, int row)
{
  if (testRows.empty())
    return ROW_SET::Training;
  return testRows[row] == TestRow         ? ROW_SET::Test
         : testRows[row] == ValidationRow ? ROW_SET::Validation
                                          : ROW_SET::Training;
}

std::string RowSetName(ROW_SET set)
{
  switch (set) {
  case ROW_SET::Validation:
    return "valida\xE8n\xED \xF8\xE1"
           "dky";
  case ROW_SET::Test:
    return "testovac\xED \xF8\xE1"
           "dky";
  case ROW_SET::Training:
    break;
  }
  return "tr\xE9novac\xED \xF8\xE1"
         "dky";
}

// Whether a data row belongs to `set` (TrainingRow, TestRow or ValidationRow).
static bool IsOf(const TEST_ROWS &testRows, int row, char set)
{
  return (testRows.empty() ? TrainingRow : testRows[row]) == set;
}

// The mean of `rowError(row)` over the rows of `set` (the training rows: every row when none is
// held out) of a table of `rows` rows, added up in row order: the means do not depend on how the
// answers were split over the cores.
template <class RowError>
static double MeanOver(int rows, const TEST_ROWS &testRows, char set, RowError rowError)
{
  double sum = 0.0;
  int count = 0;
  for (int row = 1; row < rows; ++row)
    if (IsOf(testRows, row, set)) {
      sum += rowError(row);
      ++count;
    }
  return sum / count;
}

// The mean absolute difference between "Y norm", yNorm(row), and the answers.
template <class YNorm>
static double MeanDifference(YNorm yNorm, const std::vector<double> &answers,
                             const TEST_ROWS &testRows, char set)
{
  return MeanOver(int(answers.size()), testRows, set,
                  [&](int row) { return std::fabs(yNorm(row) - answers[row]); });
}

// The "Y" cells are not written by the evaluation, so their range is found once.
ANSWER_COLUMNS::ANSWER_COLUMNS(const DATA_TABLE &grid)
    : Y(grid.FindHeader("Y")), YNormOut(grid.FindHeader("Y norm out")),
      YOut(grid.FindHeader("Y out")), Chyba(grid.FindHeader("Chyba")), YRange(ColumnRange(grid, Y))
{
}

double WriteAnswer(DATA_TABLE &grid, const ANSWER_COLUMNS &columns, int row, double t)
{
  grid.SetNumber(columns.YNormOut, row, t);
  const double yOut = Denormalize(t, columns.YRange.Min, columns.YRange.Max);
  grid.SetNumber(columns.YOut, row, yOut);
  const double error = yOut - grid.Number(columns.Y, row); // signed: above the data is positive
  grid.SetNumber(columns.Chyba, row, error);
  return error;
}

namespace
{
// One row set's sums for its fit, gathered row by row in one pass, on the numbers less the set's
// first ones: sum y^2 - (sum y)^2 / n of the numbers themselves would lose a spread near a
// thousandth beside a mean near a million to cancellation, while about a number of the set the
// sums of squares exceed the squares about the mean at most n + 1 times. Plain sums, without a
// division per row, as a running mean would take: window_bench's evaluate-1M line takes about
// 5 ms longer with Welford's updates.
struct FIT_SUMS {
  int Rows = 0;
  double AbsoluteErrors = 0, SquaredErrors = 0;
  double FirstY = 0, FirstYOut = 0; // taken off every number
  double SumY = 0, SumYOut = 0;     // of the numbers less the first ones, d and e below
  double SquaresY = 0, SquaresYOut = 0, Products = 0; // sum d^2, sum e^2, sum d e

  void Add(double y, double yOut)
  {
    const double error = yOut - y;
    AbsoluteErrors += std::fabs(error);
    SquaredErrors += error * error;
    if (Rows++ == 0)
      FirstY = y, FirstYOut = yOut;
    const double d = y - FirstY, e = yOut - FirstYOut;
    SumY += d;
    SumYOut += e;
    SquaresY += d * d;
    SquaresYOut += e * e;
    Products += d * e;
  }

  ROW_SET_FIT Fit(ROW_SET set) const
  {
    constexpr double None = std::numeric_limits<double>::quiet_NaN();
    // About the means: sum (y - mean y)^2 = sum d^2 - (sum d)^2 / n, and so on.
    const double squaresY = SquaresY - SumY * SumY / Rows;
    const double squaresYOut = SquaresYOut - SumYOut * SumYOut / Rows;
    const double products = Products - SumY * SumYOut / Rows;
    ROW_SET_FIT fit;
    fit.Set = set;
    fit.Rows = Rows;
    fit.MeanAbsoluteError = AbsoluteErrors / Rows;
    fit.Rmse = std::sqrt(SquaredErrors / Rows);
    fit.R2 = squaresY > 0 ? 1 - SquaredErrors / squaresY : None;
    fit.R = squaresY > 0 && squaresYOut > 0
                ? products / (std::sqrt(squaresY) * std::sqrt(squaresYOut))
                : None;
    return fit;
  }
};
} // namespace

std::string FitText(const ROW_SET_FIT &fit)
{
  const char *prefix = fit.Set == ROW_SET::Test         ? "Test: "
                       : fit.Set == ROW_SET::Validation ? "Validace: "
                                                        : "";
  return prefix + ("RMSE " + FormatReal(fit.Rmse)) + ", R^2 " + FormatReal(fit.R2);
}

EVALUATION_RESULT WriteAnswers(DATA_TABLE &grid, const std::vector<double> &answers,
                               const TEST_ROWS &testRows)
{
  const ANSWER_COLUMNS columns(grid);
  const int rows = grid.RowCount();
  // Each part writes its own rows' cells.
  InParts(rows, PartCount(rows), [&](int, int first, int end) {
    for (int row = first; row < end; ++row)
      WriteAnswer(grid, columns, row, answers[row]);
  });

  // The empty data set that a generation without a point leaves has no error: its one row's
  // empty cells read 0, and a number beside them would read as the network's.
  if (!TableHasData(grid))
    return {"Chyba Y out \x96", "Chyba Y norm out \x96", NAN, "", 0, NAN, {}, "", ""};

  // Every row set's fit in one pass in row order: the figures do not depend on how the answers
  // were split over the cores.
  FIT_SUMS sums[RowSetCount];
  for (int row = 1; row < rows; ++row)
    sums[int(RowSetOf(testRows, row))].Add(
        grid.Number(columns.Y, row),
        Denormalize(answers[row], columns.YRange.Min, columns.YRange.Max));
  EVALUATION_RESULT result;
  for (const ROW_SET set : RowSets)
    if (sums[int(set)].Rows > 0) {
      result.Fits.push_back(sums[int(set)].Fit(set));
      std::string &label = set == ROW_SET::Training ? result.LabelFit : result.LabelFitHeldOut;
      label += (label.empty() ? "" : "; ") + FitText(result.Fits.back());
    }
  const auto meanError = [&](ROW_SET set) {
    return FormatReal(sums[int(set)].Fit(set).MeanAbsoluteError);
  };

  const auto yNorm = [&grid, col = grid.FindHeader("Y norm")](int row) {
    return grid.Number(col, row);
  };
  result.NormalisedError = MeanDifference(yNorm, answers, testRows, TrainingRow);
  result.LabelChyba = "Chyba Y out " + meanError(ROW_SET::Training);
  result.LabelChybaNW = "Chyba Y norm out " + FormatReal(result.NormalisedError);
  if (HasRowsOf(testRows, TestRow)) {
    result.TestNormalisedError = MeanDifference(yNorm, answers, testRows, TestRow);
    result.LabelTest = "Test: Chyba Y out " + meanError(ROW_SET::Test) + ", Chyba Y norm out " +
                       FormatReal(result.TestNormalisedError);
  }
  if (HasRowsOf(testRows, ValidationRow))
    result.ValidationNormalisedError = MeanDifference(yNorm, answers, testRows, ValidationRow);
  return result;
}

EVALUATION_RESULT EvaluateTable(NILO_NETWORK &net, DATA_TABLE &grid, const TEST_ROWS &testRows)
{
  return WriteAnswers(grid, *NetworkAnswers(net, ColumnNumbers(grid, "X norm").Values), testRows);
}

double MeanNormalisedError(NILO_NETWORK &net, const TRAINING_DATA &data, double *testError,
                           const CANCEL *cancel, double *validationError)
{
  const std::optional<std::vector<double>> answers = NetworkAnswers(net, data.X, cancel);
  const auto yNorm = [&data](int row) { return data.Y[row]; };
  // The mean of a held-out set into `error`: NaN when it has no row or the pass was cancelled.
  const auto heldOut = [&](double *error, char set) {
    if (error && (!answers || HasRowsOf(data.TestRows, set)))
      *error = answers ? MeanDifference(yNorm, *answers, data.TestRows, set) : NAN;
  };
  heldOut(testError, TestRow);
  heldOut(validationError, ValidationRow);
  return answers ? MeanDifference(yNorm, *answers, data.TestRows, TrainingRow) : NAN;
}

std::vector<int> InChartOrder(const DATA_TABLE &grid, std::vector<int> rows)
{
  // Each point goes in after any point of equal X.
  const int xCol = grid.FindHeader("X");
  const auto byX = [&](int a, int b) { return grid.Number(xCol, a) < grid.Number(xCol, b); };
  if (!std::is_sorted(rows.begin(), rows.end(), byX))
    std::stable_sort(rows.begin(), rows.end(), byX);
  return rows;
}

// The points of the data rows `rows`, which are in the chart's order.
static CHART_SERIES SeriesOfRows(const DATA_TABLE &grid, const std::vector<int> &rows)
{
  const int xCol = grid.FindHeader("X");
  const int yCol = grid.FindHeader("Y");
  const int yOutCol = grid.FindHeader("Y out");
  const int errorCol = grid.FindHeader("Chyba");

  CHART_SERIES series;
  series.reserve(rows.size());
  for (const int row : rows)
    series.push_back({grid.Number(xCol, row), grid.Number(yCol, row), grid.Number(yOutCol, row),
                      grid.Number(errorCol, row)});
  return series;
}

CHART_SERIES ChartSeriesFromTable(const DATA_TABLE &grid)
{
  std::vector<int> rows(size_t(std::max(grid.RowCount() - 1, 0)));
  std::iota(rows.begin(), rows.end(), 1);
  return SeriesOfRows(grid, InChartOrder(grid, std::move(rows)));
}

CHART_SERIES ChartSeriesFromTable(const DATA_TABLE &grid, const std::vector<int> &rows)
{
  return SeriesOfRows(grid, InChartOrder(grid, rows));
}
