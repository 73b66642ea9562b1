#include "Evaluation.h"

#include "Nilo.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

// Below this many rows a part of the evaluation is not worth a thread of its own.
constexpr int MinRowsPerThread = 4096;

// The network's answer to every data row's "X norm" (element 0, the header row, unused), each
// also passed to `answered(row, answer)`. Rows are independent, so a large table is split over
// the cores; each part runs on its own copy of the network, since a forward pass writes the
// neurons' outputs. `net` takes the last part, so that it ends with the last row's outputs as
// a pass in row order leaves them (the network file keeps them).
template <class Answered>
static std::vector<double> AnswerRows(NILO_NETWORK &net, const DATA_TABLE &grid, Answered answered)
{
  const int xNormCol = grid.FindHeader("X norm");
  const int rows = grid.RowCount();
  std::vector<double> answers(rows);
  const auto answerPart = [&](NILO_NETWORK &partNet, int first, int end) {
    NILO_DATA input(1), output(1);
    for (int row = first; row < end; ++row) {
      input.Set(0, grid.Number(xNormCol, row));
      partNet.Compute(input, output);
      answers[row] = output.Get(0);
      answered(row, answers[row]);
    }
  };

  const int dataRows = rows - 1;
  const int parts = std::clamp(dataRows / MinRowsPerThread, 1,
                               std::max(int(std::thread::hardware_concurrency()), 1));
  std::vector<NILO_NETWORK> copies(parts - 1);
  for (NILO_NETWORK &copy : copies)
    copy.CopyFrom(net);
  const auto partStart = [&](int part) { return 1 + int(int64_t(dataRows) * part / parts); };
  std::vector<std::jthread> threads;
  for (int part = 0; part < parts - 1; ++part)
    threads.emplace_back(answerPart, std::ref(copies[part]), partStart(part), partStart(part + 1));
  answerPart(net, partStart(parts - 1), rows);
  threads.clear(); // joins
  return answers;
}

// Whether a data row belongs to the test rows (`test`) or to the training rows (!`test`).
static bool IsOf(const TEST_ROWS &testRows, int row, bool test)
{
  return testRows.empty() ? !test : bool(testRows[row]) == test;
}

// The mean of `rowError(row)` over the test rows or over the training rows (every row when
// there are no test rows), added up in row order: the means do not depend on how the answers
// were split over the cores.
template <class RowError>
static double MeanOver(const DATA_TABLE &grid, const TEST_ROWS &testRows, bool test,
                       RowError rowError)
{
  double sum = 0.0;
  int rows = 0;
  for (int row = 1; row < grid.RowCount(); ++row)
    if (IsOf(testRows, row, test)) {
      sum += rowError(row);
      ++rows;
    }
  return sum / rows;
}

// The mean absolute difference between "Y norm" and the answers.
static double MeanDifference(const DATA_TABLE &grid, const std::vector<double> &answers,
                             const TEST_ROWS &testRows, bool test)
{
  const int yNormCol = grid.FindHeader("Y norm");
  return MeanOver(grid, testRows, test,
                  [&](int row) { return std::fabs(grid.Number(yNormCol, row) - answers[row]); });
}

// The "Y" cells are not written by the evaluation, so they are read once.
ANSWER_COLUMNS::ANSWER_COLUMNS(const DATA_TABLE &grid)
    : Y(ColumnNumbers(grid, "Y")), YNormOut(grid.FindHeader("Y norm out")),
      YOut(grid.FindHeader("Y out")), Chyba(grid.FindHeader("Chyba"))
{
}

double WriteAnswer(DATA_TABLE &grid, const ANSWER_COLUMNS &columns, int row, double t)
{
  grid.SetNumber(columns.YNormOut, row, t);
  const double yOut = Denormalize(t, columns.Y.Min, columns.Y.Max);
  grid.SetNumber(columns.YOut, row, yOut);
  const double error = yOut - columns.Y.Values[row]; // signed: above the data is positive
  grid.SetNumber(columns.Chyba, row, error);
  return error;
}

EVALUATION_RESULT EvaluateTable(NILO_NETWORK &net, DATA_TABLE &grid, const TEST_ROWS &testRows)
{
  const ANSWER_COLUMNS columns(grid);
  // Each part writes its own rows' cells.
  const std::vector<double> answers =
      AnswerRows(net, grid, [&](int row, double t) { WriteAnswer(grid, columns, row, t); });

  // The mean absolute difference between "Y out" and "Y".
  const auto meanError = [&](bool test) {
    return MeanOver(grid, testRows, test, [&](int row) {
      return std::fabs(Denormalize(answers[row], columns.Y.Min, columns.Y.Max) -
                       columns.Y.Values[row]);
    });
  };
  const double normalisedError = MeanDifference(grid, answers, testRows, false);
  EVALUATION_RESULT result{"Chyba Y out " + FormatReal(meanError(false)),
                           "Chyba Y norm out " + FormatReal(normalisedError), normalisedError, "",
                           0};
  if (!testRows.empty()) {
    result.TestNormalisedError = MeanDifference(grid, answers, testRows, true);
    result.LabelTest = "Test: Chyba Y out " + FormatReal(meanError(true)) + ", Chyba Y norm out " +
                       FormatReal(result.TestNormalisedError);
  }
  return result;
}

double MeanNormalisedError(NILO_NETWORK &net, const DATA_TABLE &grid, const TEST_ROWS &testRows,
                           double *testError)
{
  const std::vector<double> answers = AnswerRows(net, grid, [](int, double) {});
  if (testError && !testRows.empty())
    *testError = MeanDifference(grid, answers, testRows, true);
  return MeanDifference(grid, answers, testRows, false);
}

// The points of `count` data rows, the i-th being row `rowAt(i)`.
template <class RowAt>
static CHART_SERIES SeriesOfRows(const DATA_TABLE &grid, size_t count, RowAt rowAt)
{
  const int xCol = grid.FindHeader("X");
  const int yCol = grid.FindHeader("Y");
  const int yOutCol = grid.FindHeader("Y out");
  const int errorCol = grid.FindHeader("Chyba");

  CHART_SERIES series;
  series.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const int row = rowAt(i);
    series.push_back({grid.Number(xCol, row), grid.Number(yCol, row), grid.Number(yOutCol, row),
                      grid.Number(errorCol, row)});
  }
  // Each point goes in after any point of equal X: a stable order by X over table order.
  const auto byX = [](const CHART_POINT &a, const CHART_POINT &b) { return a.X < b.X; };
  if (!std::is_sorted(series.begin(), series.end(), byX))
    std::stable_sort(series.begin(), series.end(), byX);
  return series;
}

CHART_SERIES ChartSeriesFromTable(const DATA_TABLE &grid)
{
  return SeriesOfRows(grid, size_t(std::max(grid.RowCount() - 1, 0)),
                      [](size_t i) { return int(i) + 1; });
}

CHART_SERIES ChartSeriesFromTable(const DATA_TABLE &grid, const std::vector<int> &rows)
{
  return SeriesOfRows(grid, rows.size(), [&rows](size_t i) { return rows[i]; });
}
