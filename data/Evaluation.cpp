#include "Evaluation.h"

#include "Generation.h"
#include "Nilo.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>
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

  // The mean absolute difference between "Y out" and "Y".
  const auto meanError = [&](char set) {
    return MeanOver(rows, testRows, set, [&](int row) {
      return std::fabs(Denormalize(answers[row], columns.YRange.Min, columns.YRange.Max) -
                       grid.Number(columns.Y, row));
    });
  };
  // The empty data set that a generation without a point leaves has no error: its one row's
  // empty cells read 0, and a number beside them would read as the network's.
  if (!TableHasData(grid))
    return {"Chyba Y out \x96", "Chyba Y norm out \x96", NAN, "", 0};
  const auto yNorm = [&grid, col = grid.FindHeader("Y norm")](int row) {
    return grid.Number(col, row);
  };
  const double normalisedError = MeanDifference(yNorm, answers, testRows, TrainingRow);
  EVALUATION_RESULT result{"Chyba Y out " + FormatReal(meanError(TrainingRow)),
                           "Chyba Y norm out " + FormatReal(normalisedError), normalisedError, "",
                           0};
  if (HasRowsOf(testRows, TestRow)) {
    result.TestNormalisedError = MeanDifference(yNorm, answers, testRows, TestRow);
    result.LabelTest = "Test: Chyba Y out " + FormatReal(meanError(TestRow)) +
                       ", Chyba Y norm out " + FormatReal(result.TestNormalisedError);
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
