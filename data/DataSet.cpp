#include "DataSet.h"

#include "Calc.h"
#include "Fields.h"
#include "LineReader.h"
#include "Nilo.h"
#include "Numbers.h"
#include "Texts.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <ranges>
#include <thread>
#include <utility>
#include <vector>

namespace
{
const char *const StepMessage = "Krok X po mus\xED b\xFDt v\xECt\x9A\xED ne\x9E 0.";
const char *const StepTooSmallMessage = "Krok X po je p\xF8\xEDli\x9A mal\xFD pro rozsah X.";
const char *const TooManyPointsMessage = "P\xF8\xEDli\x9A mnoho bod\xF9 (nejv\xFD\x9A"
                                         "e 1000000).";
const char *const NoPointMessage = "Rozsah X neobsahuje \x9E\xE1"
                                   "dn\xFD bod: X od je v\xECt\x9A\xED ne\x9E X do.";

// The longest data-file line: an X TAB Y pair is far shorter, so a longer line is no such pair
// (and reading it whole could take all memory).
constexpr size_t MaxDataLineLength = 1 << 20;

// The row for the next sample: the empty data row of a cleared table first, then a new last row.
int NextSampleRow(StringGridData &grid)
{
  if (grid.RowCount() == 2 && grid.IsEmpty(0, 1))
    return 1;
  return grid.AddRow();
}

// An "X" or "Y" value as the table keeps it, whose ten digits must read back as a finite number
// elsewhere too: a value above the largest such text (1.797693135e+308 reads as infinite) gets
// that text's value.
double TableValue(double value)
{
  constexpr double LargestText = 1.797693134e308;
  if (std::fabs(value) > LargestText && std::isfinite(value))
    return std::copysign(LargestText, value);
  return value;
}

std::string CalcMessage(int code)
{
  return code >= 0 && code < int(std::size(CalcMessages)) ? CalcMessages[code] : "";
}

// Writes the sweep's points; returns the message to show (empty when none).
// `calculatorFailed` is set when the formula failed and the table must stay unnormalised.
std::string SweepFormula(StringGridData &grid, const std::string &formula, double from, double to,
                         double step, bool &calculatorFailed)
{
  calculatorFailed = false;
  if (!(from <= to))
    return NoPointMessage;
  if (!(step > 0))
    return StepMessage;
  // The points are counted with the amount the first addition really moves x by: a step near
  // x's precision moves it by a rounded amount, one below it by nothing. One point of slack
  // keeps a sweep of exactly MaxDataPoints from being refused over rounding; the loop enforces
  // the limit should later additions make more.
  const double firstStep = (from + step) - from;
  if (firstStep == 0 && from < to)
    return StepTooSmallMessage;
  if (firstStep > 0) {
    // Halves where the range itself overflows (from -1e308 to 1e308).
    const double span = to - from;
    const double intervals =
        std::isfinite(span) ? span / firstStep : (to / 2 - from / 2) / firstStep * 2;
    const double estimate = std::floor(intervals) + 1;
    if (!(estimate <= MaxDataPoints + 1))
      return TooManyPointsMessage;
    grid.ReserveRows((estimate < MaxDataPoints ? int(estimate) : MaxDataPoints) + 1);
  }

  const int xCol = grid.FindHeader("X");
  const int yCol = grid.FindHeader("Y");
  auto calc = std::make_unique<CALC>(); // large: its operand stacks stay off the stack
  const CALC_PROGRAM program = calc->Compile(formula); // the formula is run at every point
  int points = 0;
  for (double x = from; x <= to;) {
    if (points == MaxDataPoints)
      return TooManyPointsMessage;
    calc->Vars.SetValue("x", FormatReal(TableValue(x)));
    calc->ErrorCode = 0;
    calc->Execute(program);
    if (calc->ErrorCode > 0) {
      calculatorFailed = true;
      return "ERROR MAKRO " + std::to_string(calc->ErrorCode) + " - '" + formula + "' - " +
             CalcMessage(calc->ErrorCode);
    }
    const std::string &yText = calc->Vars.GetValue("y");
    if (calc->Vars.Error > 0) {
      calculatorFailed = true;
      return "ERROR MAKRO " + std::to_string(calc->Vars.Error) + " - 'get y' - " +
             CalcMessage(calc->Vars.Error);
    }
    // The number in y's text as a table cell reads it: above the double range, the largest
    // double (the calculator reads infinity there).
    const double y = std::clamp(CALC_VAR::TextToNumber(yText), -DBL_MAX, DBL_MAX);
    const int row = NextSampleRow(grid);
    grid.SetNumber(xCol, row, TableValue(x));
    grid.SetNumber(yCol, row, TableValue(y));
    ++points;

    const double next = x + step;
    if (next == x) // the step is lost below x's precision: the sweep would never end
      return x == to ? "" : StepTooSmallMessage;
    x = next;
  }
  return "";
}

// The X and Y of each non-empty line, from the first two TAB fields ("," read as "."). Returns the
// message to show; `readFailed` tells that the file could not be opened or broke off.
std::string ReadDataFile(const std::string &name,
                         const std::function<std::string(const std::string &)> &fileSystemName,
                         std::vector<std::pair<double, double>> &pairs, bool &readFailed)
{
  readFailed = false;
  BufferedFile file;
  if (!file.Open(fileSystemName ? fileSystemName(name) : name)) {
    readFailed = true;
    return "Nelze otev\xF8\xEDt soubor '" + name + "'.";
  }
  std::string line, field;
  for (;;) {
    const ptrdiff_t length = ReadLine(file, line, MaxDataLineLength);
    if (length == -1)
      return "";
    if (length == -2) {
      readFailed = true;
      return "Nelze na\xE8\xEDst soubor '" + name + "'.";
    }
    if (line.empty())
      continue;
    if (pairs.size() == MaxDataPoints)
      return TooManyPointsMessage;
    GetField(line, '\t', field, 0, '"');
    const double x = NumberIn(ReplaceAll(field, ",", "."));
    GetField(line, '\t', field, 1, '"');
    pairs.emplace_back(x, NumberIn(ReplaceAll(field, ",", ".")));
  }
}

} // namespace

GENERATION_RESULT
GenerateData(StringGridData &grid, const std::string &formula, const std::string &from,
             const std::string &to, const std::string &step,
             const std::function<std::string(const std::string &)> &fileSystemName)
{
  GENERATION_RESULT result{"", true, false};
  if (formula.starts_with("file=")) {
    // The file is read whole before the table changes, so that one that cannot be read keeps it.
    std::vector<std::pair<double, double>> pairs;
    bool readFailed;
    result.Message = ReadDataFile(formula.substr(5), fileSystemName, pairs, readFailed);
    if (readFailed) {
      result.Normalize = false;
      result.TableKept = true;
      return result;
    }
    grid.Clear();
    grid.ReserveRows(int(pairs.size()) + 1);
    const int xCol = grid.FindHeader("X");
    const int yCol = grid.FindHeader("Y");
    for (const auto &[x, y] : pairs) {
      const int row = NextSampleRow(grid);
      grid.SetNumber(xCol, row, TableValue(x));
      grid.SetNumber(yCol, row, TableValue(y));
    }
  } else {
    grid.Clear();
    bool calculatorFailed = false;
    result.Message =
        SweepFormula(grid, formula, NumberIn(from), NumberIn(to), NumberIn(step), calculatorFailed);
    result.Normalize = !calculatorFailed;
  }
  return result;
}

void NormalizeTable(StringGridData &grid)
{
  const COLUMN_NUMBERS x = ColumnNumbers(grid, "X");
  const COLUMN_NUMBERS y = ColumnNumbers(grid, "Y");
  const int xNormCol = grid.FindHeader("X norm");
  const int yNormCol = grid.FindHeader("Y norm");
  for (int row = 1; row < grid.RowCount(); ++row) {
    grid.SetNumber(xNormCol, row, Normalize(x.Values[row], x.Min, x.Max));
    grid.SetNumber(yNormCol, row, Normalize(y.Values[row], y.Min, y.Max));
  }
}

bool TableHasData(const StringGridData &grid)
{
  return grid.RowCount() > 2 || !grid.IsEmpty(grid.FindHeader("X"), 1) ||
         !grid.IsEmpty(grid.FindHeader("Y"), 1);
}

std::string ShapeProblem(const std::string &shape)
{
  std::vector<int> sizes;
  if (!NILO_NETWORK::ParseShape(shape, sizes))
    return NetworkTooLargeMessage;
  if (sizes.size() < 2 || std::any_of(sizes.begin(), sizes.end(), [](int n) { return n < 1; }))
    return "Neplatn\xFD tvar neuronov\xE9 s\xEDt\xEC '" + shape + "'.";
  return "";
}

bool CycleCountIn(const std::string &text, int &cycles)
{
  int count = 0;
  const char *end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, count);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || error != std::errc() ||
      next != end)
    return false;
  cycles = count;
  return true;
}

// Below this many rows a part of the evaluation is not worth a thread of its own.
constexpr int MinRowsPerThread = 4096;

// The network's answer to every data row's "X norm" (element 0, the header row, unused), each
// also passed to `answered(row, answer)`. Rows are independent, so a large table is split over
// the cores; each part runs on its own copy of the network, since a forward pass writes the
// neurons' outputs. `net` takes the last part, so that it ends with the last row's outputs as
// a pass in row order leaves them (the network file keeps them).
template <class Answered>
static std::vector<double> AnswerRows(NILO_NETWORK &net, const StringGridData &grid,
                                      Answered answered)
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
static double MeanOver(const StringGridData &grid, const TEST_ROWS &testRows, bool test,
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
static double MeanDifference(const StringGridData &grid, const std::vector<double> &answers,
                             const TEST_ROWS &testRows, bool test)
{
  const int yNormCol = grid.FindHeader("Y norm");
  return MeanOver(grid, testRows, test,
                  [&](int row) { return std::fabs(grid.Number(yNormCol, row) - answers[row]); });
}

// The "Y" cells are not written by the evaluation, so they are read once.
ANSWER_COLUMNS::ANSWER_COLUMNS(const StringGridData &grid)
    : Y(ColumnNumbers(grid, "Y")), YNormOut(grid.FindHeader("Y norm out")),
      YOut(grid.FindHeader("Y out")), Chyba(grid.FindHeader("Chyba"))
{
}

double WriteAnswer(StringGridData &grid, const ANSWER_COLUMNS &columns, int row, double t)
{
  grid.SetNumber(columns.YNormOut, row, t);
  const double yOut = Denormalize(t, columns.Y.Min, columns.Y.Max);
  grid.SetNumber(columns.YOut, row, yOut);
  const double error = yOut - columns.Y.Values[row]; // signed: above the data is positive
  grid.SetNumber(columns.Chyba, row, error);
  return error;
}

EVALUATION_RESULT EvaluateTable(NILO_NETWORK &net, StringGridData &grid, const TEST_ROWS &testRows)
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

double MeanNormalisedError(NILO_NETWORK &net, const StringGridData &grid, const TEST_ROWS &testRows,
                           double *testError)
{
  const std::vector<double> answers = AnswerRows(net, grid, [](int, double) {});
  if (testError && !testRows.empty())
    *testError = MeanDifference(grid, answers, testRows, true);
  return MeanDifference(grid, answers, testRows, false);
}

template <class Rows> static CHART_SERIES SeriesOfRows(const StringGridData &grid, const Rows &rows)
{
  const int xCol = grid.FindHeader("X");
  const int yCol = grid.FindHeader("Y");
  const int yOutCol = grid.FindHeader("Y out");
  const int errorCol = grid.FindHeader("Chyba");

  CHART_SERIES series;
  series.reserve(std::ranges::size(rows));
  for (const int row : rows)
    series.push_back({grid.Number(xCol, row), grid.Number(yCol, row), grid.Number(yOutCol, row),
                      grid.Number(errorCol, row)});
  // Each point goes in after any point of equal X: a stable order by X over table order.
  const auto byX = [](const CHART_POINT &a, const CHART_POINT &b) { return a.X < b.X; };
  if (!std::is_sorted(series.begin(), series.end(), byX))
    std::stable_sort(series.begin(), series.end(), byX);
  return series;
}

CHART_SERIES ChartSeriesFromTable(const StringGridData &grid)
{
  return SeriesOfRows(grid, std::views::iota(1, std::max(grid.RowCount(), 1)));
}

CHART_SERIES ChartSeriesFromTable(const StringGridData &grid, const std::vector<int> &rows)
{
  return SeriesOfRows(grid, rows);
}

TRAINING_END TrainNetwork(NILO_NETWORK &net, const StringGridData &grid, int cycles, bool &start,
                          const std::function<bool(int)> &cycleDone, TRAINING_WATCH *watch,
                          const TRAINING_SETTINGS &settings)
{
  COLUMN_NUMBERS x = ColumnNumbers(grid, "X norm");
  COLUMN_NUMBERS y = ColumnNumbers(grid, "Y norm");
  if (settings.TestRows && !settings.TestRows->empty()) {
    // The training rows moved together, in table order: the loop below stays the plain one.
    const TEST_ROWS &test = *settings.TestRows;
    int kept = 1;
    for (int row = 1; row < grid.RowCount(); ++row)
      if (!test[row]) {
        x.Values[kept] = x.Values[row];
        y.Values[kept++] = y.Values[row];
      }
    x.Values.resize(kept);
    y.Values.resize(kept);
  }
  const int rows = int(x.Values.size());
  // The first output of the step's forward pass stays in the output layer after Learn.
  const bool answers = net.LayerCount >= 2 && net.Layers.back().NeuronCount > 0;
  const double *answer = answers ? net.Layers.back().Output.Data() : nullptr;
  const bool goal = settings.Goal > 0 && answer;

  NILO_DATA input(1), target(1);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    double cycleError = 0;
    for (int row = 1; row < rows; ++row) {
      if (watch && watch->Attention.load(std::memory_order_relaxed) && !watch->Interrupted())
        return TRAINING_END::Stopped;
      input.Set(0, x.Values[row]);
      target.Set(0, y.Values[row]);
      if (start && settings.Seed)
        SeedRandomWeights(*settings.Seed);
      net.Learn(input, target, start ? 0 : 1);
      start = false;
      if ((watch || goal) && answer) {
        const double error = std::fabs(y.Values[row] - *answer);
        cycleError += error;
        if (watch) {
          watch->ErrorSum += error;
          watch->ErrorSteps += 1;
        }
      }
    }
    if (cycleDone && !cycleDone(cycle + 1))
      return TRAINING_END::Stopped;
    if (goal && rows > 1 && cycleError / (rows - 1) <= settings.Goal)
      return TRAINING_END::GoalReached;
  }
  return TRAINING_END::Done;
}

namespace
{
const char *const RateMessage = "Rychlost u\xE8"
                                "en\xED mus\xED b\xFDt \xE8\xEDslo v\xECt\x9A\xED ne\x9E 0.";
const char *const MomentumMessage = "Moment mus\xED b\xFDt \xE8\xEDslo od 0 do 1 (bez 1).";
const char *const TestShareMessage =
    "Testovac\xED data % mus\xED b\xFDt \xE8\xEDslo od 0 do 100 (bez 100).";
const char *const GoalMessage =
    "C\xEDlov\xE1 chyba mus\xED b\xFDt pr\xE1zdn\xE1 nebo kladn\xE9 \xE8\xEDslo.";

// The number a whole box text gives: blanks around it allowed, "," read as "."; false for any
// other text and for numbers that are not finite.
bool SettingNumber(const std::string &text, double &value)
{
  const std::string number = ReplaceAll(Trim(text), ",", ".");
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  return error == std::errc() && end == number.data() + number.size() && std::isfinite(value);
}

// The seed of the generator that draws the test rows: fixed, so that a table keeps its rows.
constexpr uint64_t TestRowSeed = 0x4E696C6F54657374; // "NiloTest"
} // namespace

std::string ReadExperiment(const EXPERIMENT_TEXTS &texts, NILO_NETWORK &net, EXPERIMENT &experiment)
{
  double rate, momentum, share, goal = 0;
  if (!SettingNumber(texts.Rate, rate) || !(rate > 0))
    return RateMessage;
  if (!SettingNumber(texts.Momentum, momentum) || !(momentum >= 0 && momentum < 1))
    return MomentumMessage;
  if (!SettingNumber(texts.TestShare, share) || !(share >= 0 && share < 100))
    return TestShareMessage;
  const bool noGoal = Trim(texts.Goal).empty();
  if (!noGoal && (!SettingNumber(texts.Goal, goal) || !(goal > 0)))
    return GoalMessage;
  net.LearningRate = rate;
  net.Momentum = momentum;
  experiment.TestShare = share;
  experiment.Goal = goal;
  return "";
}

EXPERIMENT_TEXTS ExperimentTexts(const NILO_NETWORK &net, const EXPERIMENT &experiment)
{
  return {FormatReal(net.LearningRate), FormatReal(net.Momentum), FormatReal(experiment.TestShare),
          experiment.Goal > 0 ? FormatReal(experiment.Goal) : std::string()};
}

TEST_ROWS ChooseTestRows(int rowCount, double share)
{
  const int dataRows = rowCount - 1;
  if (!(share > 0) || dataRows < 2)
    return {};
  const int count =
      std::clamp(int(std::llround(dataRows * std::min(share, 100.0) / 100)), 1, dataRows - 1);
  // The first `count` draws of a shuffle of the data rows (Fisher-Yates).
  std::vector<int> rows(dataRows);
  std::iota(rows.begin(), rows.end(), 1);
  std::mt19937_64 generator(TestRowSeed);
  TEST_ROWS test(rowCount, 0);
  for (int i = 0; i < count; ++i) {
    const int j = i + int(generator() % uint64_t(dataRows - i));
    std::swap(rows[i], rows[j]);
    test[rows[i]] = 1;
  }
  return test;
}

std::string FormatSampleCount(double sampleCount)
{
  char text[64];
  auto result =
      std::to_chars(text, text + sizeof text, sampleCount, std::chars_format::general, 15);
  return std::string(text, result.ptr);
}
