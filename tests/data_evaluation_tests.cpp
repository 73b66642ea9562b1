// Evaluating the network on the table, the chart's series and the training run.
#include "Evaluation.h"
#include "Experiment.h"
#include "Generation.h"
#include "NeuronCurves.h"
#include "Nilo.h"
#include "Numbers.h"
#include "Training.h"

#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <utility>

namespace
{
using Texts = std::vector<std::string>;

Texts Column(const DATA_TABLE &grid, const std::string &header)
{
  Texts cells;
  for (int row = 1; row < grid.RowCount(); ++row)
    cells.push_back(grid.Cells(grid.FindHeader(header), row));
  return cells;
}

// A generated and normalised table.
DATA_TABLE Table(const std::string &formula, const std::string &from, const std::string &to,
                 const std::string &step)
{
  DATA_TABLE grid;
  EXPECT_EQ(GenerateData(grid, {formula, from, to, step}).Message, "");
  NormalizeTable(grid);
  return grid;
}

// The empty data set, normalised: one data row whose cells are empty.
DATA_TABLE EmptyTable()
{
  DATA_TABLE grid;
  NormalizeTable(grid);
  return grid;
}

// A 1-8-1 network whose weights do not depend on the clock.
void BuildSeeded(NILO_NETWORK &net, uint64_t seed)
{
  ASSERT_TRUE(net.Build("1-8-1"));
  SeedRandomWeights(seed);
  net.RandomizeWeights();
}
} // namespace

TEST(EvaluateTable, OneLayerNetworkAnswersWithItsInput)
{
  // x 0, 0.5, 1; y 1, 1.5, 3; a one-layer network gives back X norm: 0, 0.5, 1.
  DATA_TABLE grid = Table("y=2*x*x+1", "0", "1", "0.5");
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1"));
  const EVALUATION_RESULT result = EvaluateTable(net, grid);
  EXPECT_EQ(Column(grid, "Y norm out"), (Texts{"0", "0.5", "1"}));
  EXPECT_EQ(Column(grid, "Y out"), (Texts{"1", "2", "3"}));
  EXPECT_EQ(Column(grid, "Chyba"), (Texts{"0", "0.5", "0"})); // above the data: positive
  // Means over the three data rows, not the four rows of the grid.
  EXPECT_EQ(result.LabelChyba, "Chyba Y out 0.1666666667");
  EXPECT_EQ(result.LabelChybaNW, "Chyba Y norm out 0.08333333333");
  // The input columns are left as they were.
  EXPECT_EQ(Column(grid, "Y"), (Texts{"1", "1.5", "3"}));
  EXPECT_EQ(Column(grid, "Y norm"), (Texts{"0", "0.25", "1"}));
}

TEST(EvaluateTable, NetworkWithoutLayersAnswersZero)
{
  DATA_TABLE grid = Table("y=2*x*x+1", "0", "1", "0.5");
  NILO_NETWORK net;
  const EVALUATION_RESULT result = EvaluateTable(net, grid);
  EXPECT_EQ(Column(grid, "Y norm out"), (Texts{"0", "0", "0"}));
  EXPECT_EQ(Column(grid, "Y out"), (Texts{"1", "1", "1"}));
  EXPECT_EQ(Column(grid, "Chyba"), (Texts{"0", "-0.5", "-2"}));
  EXPECT_EQ(result.LabelChyba, "Chyba Y out 0.8333333333");
  EXPECT_EQ(result.LabelChybaNW, "Chyba Y norm out 0.4166666667");
}

TEST(EvaluateTable, DataWithoutSpreadInY)
{
  DATA_TABLE grid = Table("y=1", "0", "6.3", "0.1");
  NILO_NETWORK net;
  BuildSeeded(net, 11);
  const EVALUATION_RESULT result = EvaluateTable(net, grid);
  EXPECT_EQ(Column(grid, "Y norm"), Texts(64, "0"));
  EXPECT_EQ(Column(grid, "Y out"), Texts(64, "1"));
  EXPECT_EQ(Column(grid, "Chyba"), Texts(64, "0"));
  EXPECT_EQ(result.LabelChyba, "Chyba Y out 0");
  EXPECT_NE(result.LabelChybaNW, "Chyba Y norm out 0");
}

// The empty data set that a generation without a point leaves is not evaluated as data: its
// labels show a dash where a number would read as the network's error (the empty cells read 0,
// so "Chyba Y out" would say 0 and "Chyba Y norm out" whatever the network answers at 0).
TEST(EvaluateTable, TableWithoutDataHasNoError)
{
  DATA_TABLE grid = EmptyTable();
  NILO_NETWORK net;
  BuildSeeded(net, 5);
  const EVALUATION_RESULT result = EvaluateTable(net, grid, ChooseTestRows(2, 50));
  EXPECT_EQ(result.LabelChyba, "Chyba Y out \x96");
  EXPECT_EQ(result.LabelChybaNW, "Chyba Y norm out \x96");
  EXPECT_EQ(result.LabelTest, "");
  EXPECT_TRUE(std::isnan(result.NormalisedError));
  // A table of one row has data: its errors are numbers.
  grid = Table("y=x", "1", "1", "1");
  EXPECT_EQ(EvaluateTable(net, grid).LabelChyba, "Chyba Y out 0");
}

TEST(EvaluateTable, SingleEmptyRowAndRepeatedEvaluation)
{
  DATA_TABLE grid = EmptyTable();
  NILO_NETWORK net;
  BuildSeeded(net, 5);
  const EVALUATION_RESULT first = EvaluateTable(net, grid);
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cells(grid.FindHeader("X"), 1), "");
  EXPECT_EQ(Column(grid, "Y out"), Texts{"0"}); // no spread: every answer maps to 0
  const DATA_TABLE before = grid;
  const EVALUATION_RESULT second = EvaluateTable(net, grid);
  EXPECT_EQ(second.LabelChyba, first.LabelChyba);
  EXPECT_EQ(second.LabelChybaNW, first.LabelChybaNW);
  for (int col = 0; col < grid.ColCount(); ++col)
    EXPECT_EQ(grid.Cells(col, 1), before.Cells(col, 1));

  grid = Table("y=sin(x)", "0", "6.3", "0.1");
  const EVALUATION_RESULT a = EvaluateTable(net, grid);
  const Texts outA = Column(grid, "Y norm out"), errorA = Column(grid, "Chyba");
  const EVALUATION_RESULT b = EvaluateTable(net, grid);
  EXPECT_EQ(a.LabelChyba, b.LabelChyba);
  EXPECT_EQ(a.LabelChybaNW, b.LabelChybaNW);
  EXPECT_EQ(Column(grid, "Y norm out"), outA);
  EXPECT_EQ(Column(grid, "Chyba"), errorA);
}

// A table large enough to be split over the cores gives what one pass in row order gives, to
// the last bit: the cells, both means, and the outputs the network is left holding.
TEST(EvaluateTable, SplitOverTheCoresMatchesOnePassInRowOrder)
{
  DATA_TABLE grid = Table("y=sin(x)*x", "0", "2999.9", "0.1"); // 30,000 rows
  NILO_NETWORK net, reference;
  BuildSeeded(net, 7);
  BuildSeeded(reference, 7);
  const EVALUATION_RESULT result = EvaluateTable(net, grid);

  const COLUMN_NUMBERS y = ColumnNumbers(grid, "Y"), xNorm = ColumnNumbers(grid, "X norm"),
                       yNorm = ColumnNumbers(grid, "Y norm");
  const int yNormOutCol = grid.FindHeader("Y norm out"), yOutCol = grid.FindHeader("Y out"),
            errorCol = grid.FindHeader("Chyba");
  NILO_DATA input(1), output(1);
  double errorSum = 0.0, normalisedErrorSum = 0.0;
  for (int row = 1; row < grid.RowCount(); ++row) {
    input.Set(0, xNorm.Values[row]);
    reference.Compute(input, output);
    const double t = output.Get(0), yOut = Denormalize(t, y.Min, y.Max);
    normalisedErrorSum += std::fabs(yNorm.Values[row] - t);
    errorSum += std::fabs(yOut - y.Values[row]);
    ASSERT_EQ(grid.Cells(yNormOutCol, row), FormatReal(t)) << row;
    ASSERT_EQ(grid.Cells(yOutCol, row), FormatReal(yOut)) << row;
    ASSERT_EQ(grid.Cells(errorCol, row), FormatReal(yOut - y.Values[row])) << row;
  }
  const double rows = grid.RowCount() - 1;
  EXPECT_EQ(std::bit_cast<uint64_t>(result.NormalisedError),
            std::bit_cast<uint64_t>(normalisedErrorSum / rows));
  EXPECT_EQ(std::bit_cast<uint64_t>(MeanNormalisedError(net, TrainingData(grid, {}))),
            std::bit_cast<uint64_t>(normalisedErrorSum / rows));
  EXPECT_EQ(result.LabelChyba, "Chyba Y out " + FormatReal(errorSum / rows));
  for (int L = 0; L < net.LayerCount; ++L)
    for (int n = 0; n < net.Layers[L].NeuronCount; ++n)
      EXPECT_EQ(net.Layers[L].Neurons[n].Output, reference.Layers[L].Neurons[n].Output);
}

// One member of every chart point, in the series' order.
static std::vector<double> Series(const CHART_SERIES &series, double CHART_POINT::*member)
{
  std::vector<double> values;
  for (const CHART_POINT &point : series)
    values.push_back(point.*member);
  return values;
}

TEST(ChartSeriesFromTable, OrderedByXWithTiesInTableOrder)
{
  DATA_TABLE grid;
  const int xCol = grid.FindHeader("X"), yCol = grid.FindHeader("Y");
  const int yOutCol = grid.FindHeader("Y out"), errorCol = grid.FindHeader("Chyba");
  const double empty = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const double rows[][4] = {// X, Y, Y out, Chyba; NaN stands for an empty cell
                            {3, 30, 29, -1},
                            {1, 10, 10.5, 0.5},
                            {3, 31, 33, 2},
                            {2, 20, empty, -inf},
                            {1, 11, 18, 7}};
  for (int row = 1; row <= 5; ++row) {
    if (row > 1)
      grid.AddRow();
    const int cols[] = {xCol, yCol, yOutCol, errorCol};
    for (int i = 0; i < 4; ++i)
      if (!std::isnan(rows[row - 1][i]))
        grid.SetNumber(cols[i], row, rows[row - 1][i]);
  }

  const CHART_SERIES series = ChartSeriesFromTable(grid);
  EXPECT_EQ(Series(series, &CHART_POINT::X), (std::vector<double>{1, 1, 2, 3, 3}));
  EXPECT_EQ(Series(series, &CHART_POINT::Y), (std::vector<double>{10, 11, 20, 30, 31}));
  // The empty cell and "-inf" read 0.
  EXPECT_EQ(Series(series, &CHART_POINT::YOut), (std::vector<double>{10.5, 18, 0, 29, 33}));
  EXPECT_EQ(Series(series, &CHART_POINT::Error), (std::vector<double>{0.5, 7, 0, -1, 2}));
  EXPECT_EQ(grid.Cells(xCol, 1), "3"); // the table keeps its order
  EXPECT_EQ(grid.Cells(errorCol, 4), "-inf");
}

TEST(ChartSeriesFromTable, ValuesAreThoseTheCellsShow)
{
  DATA_TABLE grid = EmptyTable();
  NILO_NETWORK net;
  EvaluateTable(net, grid);
  CHART_SERIES series = ChartSeriesFromTable(grid);
  EXPECT_EQ(Series(series, &CHART_POINT::X), std::vector<double>{0}); // the one empty row
  EXPECT_EQ(Series(series, &CHART_POINT::Y), std::vector<double>{0});

  grid = Table("y=x/3", "1", "2", "1");
  EvaluateTable(net, grid);
  series = ChartSeriesFromTable(grid);
  EXPECT_EQ(Series(series, &CHART_POINT::X), (std::vector<double>{1, 2}));
  EXPECT_EQ(Series(series, &CHART_POINT::Y), (std::vector<double>{0.3333333333, 0.6666666667}));
  EXPECT_EQ(Series(series, &CHART_POINT::YOut), (std::vector<double>{0.3333333333, 0.3333333333}));
  EXPECT_EQ(Series(series, &CHART_POINT::Error), (std::vector<double>{0, -0.3333333334}));
}

// Stopped part way through the rows (a large network over two million of them, a second's work on
// every core), the answers are none and the network holds the outputs it held before.
TEST(NetworkAnswers, CancelledPartWayLeavesTheNetworkAsItWas)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-128-128-1"));
  NILO_DATA input(1), output(1);
  input.Set(0, 0.25);
  net.Compute(input, output);
  const auto outputs = [&net] {
    std::vector<double> values;
    for (const NILO_LAYER &layer : net.Layers)
      for (const NILO_NEURON &neuron : layer.Neurons)
        values.insert(values.end(), {neuron.Sum, neuron.Output});
    return values;
  };
  const std::vector<double> before = outputs();
  const std::vector<double> xNorm(2'000'000, 0.75);
  CANCEL cancel = false;
  std::optional<std::vector<double>> answers;
  {
    std::jthread canceller([&cancel] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      cancel = true;
    });
    answers = NetworkAnswers(net, xNorm, &cancel);
  }
  EXPECT_FALSE(answers);
  EXPECT_EQ(outputs(), before);
  cancel = false;
  answers = NetworkAnswers(net, {0, 0.75}, &cancel);
  ASSERT_TRUE(answers);
  EXPECT_NE(outputs(), before);
}

class TrainNetworkTest : public ::testing::Test
{
protected:
  void SetUp() override { BuildSeeded(Net, 42); }

  // Trains and returns the cycle numbers reported.
  std::vector<int> Train(int cycles)
  {
    std::vector<int> reported;
    TrainNetwork(Net, Data, cycles, Start, [&](int cycle) {
      reported.push_back(cycle);
      return true;
    });
    return reported;
  }

  DATA_TABLE Grid = Table("y=sin(x)", "0", "6.3", "0.1"); // 64 data rows
  TRAINING_DATA Data = TrainingData(Grid, {});
  NILO_NETWORK Net;
  bool Start = true;
};

TEST_F(TrainNetworkTest, CountsStepsAcrossRunsUntilStartOver)
{
  EXPECT_EQ(Train(3), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(Start);
  EXPECT_EQ(Net.SampleCount, 3 * 64);
  EXPECT_EQ(FormatSampleCount(Net.SampleCount), "192");

  EXPECT_EQ(Train(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(Net.SampleCount, 5 * 64);

  Start = true; // ticked by hand: the run starts over
  Train(1);
  EXPECT_EQ(Net.SampleCount, 64);
  EXPECT_FALSE(Start);
}

TEST_F(TrainNetworkTest, NoCyclesChangeNothing)
{
  Train(2);
  Start = true;
  for (int cycles : {0, -5}) {
    EXPECT_TRUE(Train(cycles).empty());
    EXPECT_TRUE(Start);
    EXPECT_EQ(Net.SampleCount, 2 * 64);
  }
}

TEST_F(TrainNetworkTest, CallbackThatSaysNoEndsTheRunAfterItsCycle)
{
  std::vector<int> reported;
  TrainNetwork(Net, Data, 10, Start, [&](int cycle) {
    reported.push_back(cycle);
    return cycle < 3;
  });
  EXPECT_EQ(reported, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Net.SampleCount, 3 * 64);
}

TEST_F(TrainNetworkTest, MeanNormalisedErrorIsTheEvaluationsWithoutWriting)
{
  Train(5);
  const DATA_TABLE before = Grid;
  const double error = MeanNormalisedError(Net, Data);
  EXPECT_EQ(Column(Grid, "Y norm out"), Column(before, "Y norm out"));
  const EVALUATION_RESULT evaluation = EvaluateTable(Net, Grid);
  EXPECT_EQ(error, evaluation.NormalisedError);
  EXPECT_EQ(evaluation.LabelChybaNW, "Chyba Y norm out " + FormatReal(error));
  EXPECT_GT(error, 0);
}

TEST_F(TrainNetworkTest, OneLayerNetworkOnlyStartsOver)
{
  ASSERT_TRUE(Net.Build("1"));
  Train(2);
  EXPECT_EQ(Net.SampleCount, 0);
  EXPECT_FALSE(Start);
}

TEST_F(TrainNetworkTest, LearnsTheNormalisedColumnsRowByRow)
{
  // The same seeded network trained by hand, step by step, on the normalised texts.
  NILO_NETWORK reference;
  BuildSeeded(reference, 42);
  const Texts x = Column(Grid, "X norm"), y = Column(Grid, "Y norm");
  NILO_DATA input(1), target(1);
  for (int cycle = 0; cycle < 2; ++cycle)
    for (size_t row = 0; row < x.size(); ++row) {
      input.Set(0, NumberIn(x[row]));
      target.Set(0, NumberIn(y[row]));
      reference.Learn(input, target, 1);
    }

  Start = false;
  Train(2);
  NILO_DATA output(1), expected(1);
  for (double probe : {0.0, 0.25, 0.8}) {
    input.Set(0, probe);
    Net.Compute(input, output);
    reference.Compute(input, expected);
    EXPECT_EQ(output.Get(0), expected.Get(0)) << probe;
  }
  EXPECT_EQ(Net.SampleCount, reference.SampleCount);
}

TEST_F(TrainNetworkTest, WatchEndsTheRunBetweenAnyTwoSteps)
{
  // A watcher that wants a say before every step and ends the run before step 100: a stop in
  // the middle of the second cycle, every step made counted.
  TRAINING_WATCH watch;
  watch.Attention = true;
  int asked = 0;
  watch.KeepGoing = [&] { return ++asked <= 100; };
  std::vector<int> cycles;
  TrainNetwork(
      Net, Data, 10, Start,
      [&](int cycle) {
        cycles.push_back(cycle);
        return true;
      },
      &watch);
  EXPECT_EQ(asked, 101);
  EXPECT_EQ(Net.SampleCount, 100);
  EXPECT_EQ(cycles, std::vector<int>{1});

  // Without its flag set the watcher is not asked.
  watch.Attention = false;
  asked = 0;
  Train(1);
  TrainNetwork(Net, Data, 1, Start, {}, &watch);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Net.SampleCount, 100 + 2 * 64);
}

TEST_F(TrainNetworkTest, WatchSumsEachStepsOwnError)
{
  // The same seeded network stepped by hand: each step's answer is its forward pass before
  // the weights change, as Compute gives it just before the step.
  NILO_NETWORK reference;
  BuildSeeded(reference, 42);
  const Texts x = Column(Grid, "X norm"), y = Column(Grid, "Y norm");
  NILO_DATA input(1), target(1), output(1);
  double sum = 0;
  for (int cycle = 0; cycle < 3; ++cycle)
    for (size_t row = 0; row < x.size(); ++row) {
      input.Set(0, NumberIn(x[row]));
      target.Set(0, NumberIn(y[row]));
      reference.Compute(input, output);
      sum += std::fabs(NumberIn(y[row]) - output.Get(0));
      reference.Learn(input, target, 1);
    }

  TRAINING_WATCH watch;
  Start = false;
  TrainNetwork(Net, Data, 3, Start, {}, &watch);
  EXPECT_EQ(watch.ErrorSteps, 3 * 64);
  EXPECT_NEAR(watch.ErrorSum, sum, 1e-12 * sum);
  EXPECT_GT(watch.ErrorSum, 0);

  // A network without an output layer has no answers to sum.
  ASSERT_TRUE(Net.Build("1"));
  TRAINING_WATCH none;
  TrainNetwork(Net, Data, 2, Start, {}, &none);
  EXPECT_EQ(none.ErrorSteps, 0);
}

TEST(ShapeProblem, OnlyShapesThatLearnPass)
{
  const std::string bad = "Neplatn\xFD tvar neuronov\xE9 s\xEDt\xEC '";
  const struct {
    const char *shape;
    std::string problem;
  } cases[] = {
      {"1-8-1", ""},
      {"3-4-1", ""}, // a first layer wider than 1: its other inputs read 0
      {" 2 - 3 ", ""},
      {"1-8-1-", ""},
      {"1-1000-1000-1", ""},
      {"abc", bad + "abc'."},
      {"1-0-1", bad + "1-0-1'."},
      {"1-x-1", bad + "1-x-1'."},
      {"1", bad + "1'."},
      {"", bad + "'."},
      {"1--8-1", bad + "1--8-1'."}, // counting stops at the empty field: one layer
      {"1-\"-3\"-1", bad + "1-\"-3\"-1'."},
      {"0-5-1", bad + "0-5-1'."},
      {"1-5000-5000-1", "S\xED\x9D je p\xF8\xEDli\x9A velk\xE1."},
      {"1-2000000000-1", "S\xED\x9D je p\xF8\xEDli\x9A velk\xE1."},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ShapeProblem(c.shape), c.problem) << c.shape;
}

TEST(CycleCountIn, WholeNumbersFrom0To2147483647Only)
{
  const struct {
    const char *text;
    bool valid;
    int cycles;
  } cases[] = {
      {"0", true, 0},           {"1000", true, 1000},
      {"007", true, 7},         {"2147483647", true, 2147483647},
      {"", false, 0},           {"abc", false, 0},
      {"1e3", false, 0},        {"10 000", false, 0},
      {"12abc", false, 0},      {" 12", false, 0},
      {"12 ", false, 0},        {"-5", false, 0},
      {"+5", false, 0},         {"1.5", false, 0},
      {"2147483648", false, 0}, {"99999999999999999999", false, 0},
  };
  for (const auto &c : cases) {
    int cycles = -1;
    EXPECT_EQ(CycleCountIn(c.text, cycles), c.valid) << c.text;
    EXPECT_EQ(cycles, c.valid ? c.cycles : -1) << c.text;
  }
}

TEST(FormatSampleCount, FifteenDigitsWholeNumbersPlain)
{
  struct Case {
    double value;
    const char *text;
  } cases[] = {
      {0, "0"},
      {64000, "64000"},
      {1234567, "1234567"},
      {999999999999999, "999999999999999"},
      {1e15, "1e+15"},
      {123456789012345678.0, "1.23456789012346e+17"},
      {0.5, "0.5"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FormatSampleCount(c.value), c.text);
}

// ---- Experiments: settings, test rows, goal, seed ----

TEST(ReadExperiment, RefusesEachBoxByNameAndChangesNothing)
{
  const struct {
    EXPERIMENT_TEXTS texts;
    const char *box; // the start of the message, "" when the texts are valid
  } cases[] = {
      {{"0.1", "0.5", "0", ""}, ""},
      {{" 0,25 ", "0", "99.5", "1e-3"}, ""},
      {{"\t0.1\r\n", "0.5", "0", " \t\n"}, ""}, // blanks as Trim counts them; a blank goal is none
      {{"abc", "0.5", "0", ""}, "Rychlost"},
      {{"", "0.5", "0", ""}, "Rychlost"},
      {{"0", "0.5", "0", ""}, "Rychlost"},
      {{"-0.1", "0.5", "0", ""}, "Rychlost"},
      {{"0.1x", "0.5", "0", ""}, "Rychlost"},
      {{"inf", "0.5", "0", ""}, "Rychlost"},
      {{"0.1", "1", "0", ""}, "Moment"},
      {{"0.1", "-0.01", "0", ""}, "Moment"},
      {{"0.1", "nan", "0", ""}, "Moment"},
      {{"0.1", "0.5", "100", ""}, "Testovac"},
      {{"0.1", "0.5", "-1", ""}, "Testovac"},
      {{"0.1", "0.5", "", ""}, "Testovac"},
      {{"0.1", "0.5", "0", "0"}, "C\xEDlov\xE1"},
      {{"0.1", "0.5", "0", "-1"}, "C\xEDlov\xE1"},
      {{"0.1", "0.5", "0", "x"}, "C\xEDlov\xE1"},
      {{"0.1", "0.5", "20", "", " 12,5 ", "007"}, ""},
      {{"0.1", "0.5", "0", "", "99.9", "2147483647"}, ""},
      {{"0.1", "0.5", "0", "", "100", "6"}, "Valida\xE8n\xED"},
      {{"0.1", "0.5", "0", "", "-1", "6"}, "Valida\xE8n\xED"},
      {{"0.1", "0.5", "0", "", "", "6"}, "Valida\xE8n\xED"},
      {{"0.1", "0.5", "0", "", "0", "0"}, "Max. selh\xE1n\xED"},
      {{"0.1", "0.5", "0", "", "0", "2.5"}, "Max. selh\xE1n\xED"},
      {{"0.1", "0.5", "0", "", "0", "2147483648"}, "Max. selh\xE1n\xED"},
      {{"0.1", "0.5", "0", "", "0", ""}, "Max. selh\xE1n\xED"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.texts.Rate + "|" + c.texts.Momentum + "|" + c.texts.TestShare + "|" +
                 c.texts.Goal + "|" + c.texts.ValidationShare + "|" + c.texts.MaxFails);
    NILO_NETWORK net;
    net.LearningRate = 9;
    EXPERIMENT experiment{7, 3, 11u};
    const std::string message = ReadExperiment(c.texts, net, experiment);
    if (*c.box == 0) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(ReadExperiment(ExperimentTexts(net, experiment), net, experiment), "");
      EXPECT_EQ(experiment.Seed, 11u); // the boxes do not hold the seed
      continue;
    }
    EXPECT_TRUE(message.starts_with(c.box)) << message;
    EXPECT_EQ(net.LearningRate, 9);
    EXPECT_EQ(experiment, (EXPERIMENT{7, 3, 11u}));
  }
  NILO_NETWORK net;
  const EXPERIMENT_TEXTS defaults = ExperimentTexts(net, {});
  EXPECT_EQ(defaults.Rate, "0.1");
  EXPECT_EQ(defaults.Momentum, "0.5");
  EXPECT_EQ(defaults.TestShare, "0");
  EXPECT_EQ(defaults.Goal, "");
  EXPECT_EQ(defaults.ValidationShare, "0");
  EXPECT_EQ(defaults.MaxFails, "6");
  EXPERIMENT experiment;
  ASSERT_EQ(ReadExperiment({"0.1", "0.5", "20", "", " 12,5 ", "007"}, net, experiment), "");
  EXPECT_EQ(experiment.ValidationShare, 12.5);
  EXPECT_EQ(experiment.MaxFails, 7);
}

// The choices and the batch: read by name into the network and the experiment, a wrong one
// refused by its box's name, changing nothing; the texts a front end leaves out are the
// defaults, which are what a default network and experiment show.
TEST(ReadExperiment, ChoicesByNameAndTheBatchAsAWholeNumber)
{
  const EXPERIMENT_TEXTS plain{"0.1", "0.5", "0", ""};
  EXPECT_EQ(ExperimentTexts(NILO_NETWORK(), EXPERIMENT()), plain);
  const auto with = [&](std::string EXPERIMENT_TEXTS::*field, const char *text) {
    EXPERIMENT_TEXTS texts = plain;
    texts.*field = text;
    return texts;
  };
  using T = EXPERIMENT_TEXTS;
  const struct {
    EXPERIMENT_TEXTS texts;
    const char *box; // the start of the message, "" when the texts are valid
  } cases[] = {
      {with(&T::Method, "rprop"), ""},
      {with(&T::Method, " ADAM\t"), ""},
      {with(&T::Method, "lm"), ""},
      {with(&T::HiddenActivation, "relu"), ""},
      {with(&T::OutputActivation, "Linear"), ""},
      {with(&T::InitialWeights, "nguyen-widrow"), ""},
      {with(&T::Order, "shuffled"), ""},
      {with(&T::AdamBatch, " 1 "), ""},
      {with(&T::Method, ""), "Metoda u\xE8"},
      {with(&T::Method, "levenberg"), "Metoda u\xE8"},
      {with(&T::HiddenActivation, "linear"), "Aktivace skryt"},
      {with(&T::OutputActivation, "tanh"), "Aktivace v\xFDstupn"},
      {with(&T::InitialWeights, "nw"), "Po\xE8\xE1te\xE8n"},
      {with(&T::Order, "reversed"), "Po\xF8"},
      {with(&T::AdamBatch, "0"), "D\xE1vka"},
      {with(&T::AdamBatch, "1e3"), "D\xE1vka"},
      {with(&T::AdamBatch, "+4"), "D\xE1vka"},
      {with(&T::AdamBatch, "2147483648"), "D\xE1vka"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.texts.Method + "|" + c.texts.HiddenActivation + "|" + c.texts.OutputActivation +
                 "|" + c.texts.InitialWeights + "|" + c.texts.Order + "|" + c.texts.AdamBatch);
    NILO_NETWORK net;
    net.HiddenActivation = NILO_ACTIVATION::Tanh;
    EXPERIMENT experiment;
    experiment.Method.AdamBatch = 5;
    const std::string message = ReadExperiment(c.texts, net, experiment);
    if (*c.box == 0) {
      EXPECT_EQ(message, "");
      // The texts of what was read are the names read.
      EXPERIMENT_TEXTS read = ExperimentTexts(net, experiment), named;
      EXPECT_EQ(ReadExperiment(read, net, experiment), "");
      for (const CHOICE choice : AllChoices) {
        int index = -1;
        ASSERT_TRUE(ChoiceIn(choice, ChoiceText(c.texts, choice), index));
        EXPECT_EQ(ChoiceText(read, choice), ChoiceValues(choice)[index].Name);
      }
      EXPECT_EQ(read.AdamBatch, std::to_string(std::stoi(c.texts.AdamBatch)));
      continue;
    }
    EXPECT_TRUE(message.starts_with(c.box)) << message;
    EXPECT_EQ(net.HiddenActivation, NILO_ACTIVATION::Tanh);
    EXPECT_EQ(experiment.Method.AdamBatch, 5);
  }
  // What each name sets.
  NILO_NETWORK net;
  EXPERIMENT experiment;
  ASSERT_EQ(ReadExperiment({"0.1", "0.5", "0", "", "0", "6", "adam", "relu", "linear",
                            "nguyen-widrow", "shuffled", "64"},
                           net, experiment),
            "");
  EXPECT_EQ(net.HiddenActivation, NILO_ACTIVATION::ReLU);
  EXPECT_EQ(net.OutputActivation, NILO_ACTIVATION::Linear);
  EXPECT_EQ(net.Initialization, NILO_INITIALIZATION::NguyenWidrow);
  EXPECT_EQ(experiment.Method,
            (TRAINING_METHOD_SETTINGS{TRAINING_METHOD::Adam, TRAINING_ORDER::Shuffled, 64}));
  EXPECT_EQ(ChoiceRule(CHOICE::HiddenActivation),
            "Aktivace skryt\xFD"
            "ch vrstev mus\xED b\xFDt logistic, tanh nebo relu.");
}

TEST(ApplyPreset, FunctionApproximationAndBackToTheDefaults)
{
  EXPERIMENT_TEXTS texts{"0.01", "0.9",      "20",       "0.002",  "0",        "6",
                         "adam", "logistic", "logistic", "random", "shuffled", "8"};
  ApplyPreset(PRESET::FunctionApproximation, texts);
  EXPECT_EQ(texts, (EXPERIMENT_TEXTS{"0.01", "0.9", "20", "0.002", "0", "6", "lm", "tanh", "linear",
                                     "nguyen-widrow", "shuffled", "8"}));
  ApplyPreset(PRESET::Defaults, texts);
  // The test share and the goal are the experiment's, not learning settings: they stay.
  EXPERIMENT_TEXTS expected = ExperimentTexts(NILO_NETWORK(), EXPERIMENT());
  expected.TestShare = "20";
  expected.Goal = "0.002";
  EXPECT_EQ(texts, expected);
}

TEST(ChooseTestRows, KeptForTheSameTableAndShareNestedAsTheShareGrows)
{
  EXPECT_TRUE(ChooseTestRows(65, 0).empty());
  EXPECT_TRUE(ChooseTestRows(2, 50).empty()); // one data row: nothing to hold out
  const auto count = [](const TEST_ROWS &rows) { return std::count(rows.begin(), rows.end(), 1); };
  const struct {
    int rowCount;
    double share;
    long expected;
  } cases[] = {{65, 25, 16}, {65, 0.1, 1}, {65, 99.9, 63}, {3, 50, 1}, {1001, 10, 100}};
  for (const auto &c : cases) {
    const TEST_ROWS rows = ChooseTestRows(c.rowCount, c.share);
    ASSERT_EQ(int(rows.size()), c.rowCount);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(count(rows), c.expected) << c.rowCount << " " << c.share;
    EXPECT_EQ(rows, ChooseTestRows(c.rowCount, c.share));
  }
  const TEST_ROWS small = ChooseTestRows(1001, 10), large = ChooseTestRows(1001, 30);
  for (int row = 1; row < 1001; ++row)
    EXPECT_TRUE(!small[row] || large[row]) << row;
  // Spread over the table, not a block at its start.
  EXPECT_GT(count(TEST_ROWS(small.begin() + 501, small.end())), 20);
}

// The validation rows come from the rows the test rows leave: the test rows stay those of the
// test share alone, a larger validation share keeps a smaller one's rows, and a row is always
// left to train on.
TEST(ChooseTestRows, ValidationRowsComeFromTheRowsLeftAndChangeNoTestRow)
{
  EXPECT_TRUE(ChooseTestRows(65, 0, 0).empty());
  EXPECT_TRUE(ChooseTestRows(2, 0, 50).empty());
  const auto count = [](const TEST_ROWS &rows, char set) {
    return std::count(rows.begin(), rows.end(), set);
  };
  const struct {
    int rowCount;
    double share, validationShare;
    long tests, validations;
  } cases[] = {{65, 25, 10, 16, 6},     {65, 0, 20, 0, 13}, {65, 60, 60, 38, 25},
               {65, 99.9, 50, 63, 0},   {3, 50, 50, 1, 0},  {3, 0, 50, 0, 1},
               {1001, 10, 0.01, 100, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rowCount << " " << c.share << " " << c.validationShare);
    const TEST_ROWS rows = ChooseTestRows(c.rowCount, c.share, c.validationShare);
    ASSERT_EQ(int(rows.size()), c.rowCount);
    EXPECT_EQ(rows[0], TrainingRow);
    EXPECT_EQ(count(rows, TestRow), c.tests);
    EXPECT_EQ(count(rows, ValidationRow), c.validations);
    EXPECT_GE(count(rows, TrainingRow), 2); // the header row and one to train on
    EXPECT_EQ(HasRowsOf(rows, TestRow), c.tests > 0);
    EXPECT_EQ(HasRowsOf(rows, ValidationRow), c.validations > 0);
    EXPECT_EQ(rows, ChooseTestRows(c.rowCount, c.share, c.validationShare));
    const TEST_ROWS testOnly = ChooseTestRows(c.rowCount, c.share);
    for (int row = 1; row < c.rowCount; ++row)
      EXPECT_EQ(rows[row] == TestRow, !testOnly.empty() && testOnly[row] == TestRow) << row;
  }
  EXPECT_EQ(ChooseTestRows(65, 25, 0), ChooseTestRows(65, 25));
  const TEST_ROWS small = ChooseTestRows(1001, 10, 10), large = ChooseTestRows(1001, 10, 30);
  for (int row = 1; row < 1001; ++row)
    EXPECT_TRUE(small[row] != ValidationRow || large[row] == ValidationRow) << row;
}

TEST(EvaluateTable, TestRowsGetTheirOwnMeansAndTheLabelsCoverTheTrainingRows)
{
  NILO_NETWORK net;
  BuildSeeded(net, 5);
  DATA_TABLE grid = Table("y=x*x", "0", "1", "0.1");
  const EVALUATION_RESULT all = EvaluateTable(net, grid);
  EXPECT_EQ(all.LabelTest, "");
  const TEST_ROWS test = ChooseTestRows(grid.RowCount(), 30);
  const EVALUATION_RESULT split = EvaluateTable(net, grid, test);

  // The means by hand from the cells the evaluation wrote (the same for both).
  double sums[2][2] = {}, counts[2] = {};
  for (int row = 1; row < grid.RowCount(); ++row) {
    const int t = test[row];
    sums[t][0] += std::fabs(grid.Number(grid.FindHeader("Chyba"), row));
    sums[t][1] += std::fabs(grid.Number(grid.FindHeader("Y norm"), row) -
                            grid.Number(grid.FindHeader("Y norm out"), row));
    ++counts[t];
  }
  EXPECT_EQ(counts[1], 3);
  EXPECT_NEAR(split.NormalisedError, sums[0][1] / counts[0], 1e-9);
  EXPECT_NEAR(split.TestNormalisedError, sums[1][1] / counts[1], 1e-9);
  EXPECT_EQ(split.LabelChybaNW, "Chyba Y norm out " + FormatReal(split.NormalisedError));
  EXPECT_EQ(split.LabelTest.substr(0, 18), "Test: Chyba Y out ");
  EXPECT_NE(split.LabelTest.find(", Chyba Y norm out " + FormatReal(split.TestNormalisedError)),
            std::string::npos);
  const double meanTest = NumberIn(split.LabelTest.substr(18));
  EXPECT_NEAR(meanTest, sums[1][0] / counts[1], 1e-9);
  double testError = -1;
  EXPECT_EQ(MeanNormalisedError(net, TrainingData(grid, test), &testError), split.NormalisedError);
  EXPECT_EQ(testError, split.TestNormalisedError);
}

// Validation rows are neither training nor test rows: each set has its own mean, and the labels
// of the training and the test rows stay theirs.
TEST(EvaluateTable, ValidationRowsHaveAMeanOfTheirOwn)
{
  NILO_NETWORK net;
  BuildSeeded(net, 5);
  DATA_TABLE grid = Table("y=x*x", "0", "1", "0.1");
  for (const double share : {30.0, 0.0}) {
    SCOPED_TRACE(share);
    const TEST_ROWS rows = ChooseTestRows(grid.RowCount(), share, 30);
    const EVALUATION_RESULT result = EvaluateTable(net, grid, rows);
    // The means by hand from the cells the evaluation wrote, of ten digits.
    double sums[3] = {}, counts[3] = {};
    for (int row = 1; row < grid.RowCount(); ++row) {
      sums[int(rows[row])] += std::fabs(grid.Number(grid.FindHeader("Y norm"), row) -
                                        grid.Number(grid.FindHeader("Y norm out"), row));
      ++counts[int(rows[row])];
    }
    EXPECT_EQ(counts[int(ValidationRow)], 3);
    EXPECT_NEAR(result.NormalisedError, sums[0] / counts[0], 1e-9);
    EXPECT_NEAR(result.ValidationNormalisedError, sums[2] / counts[2], 1e-9);
    EXPECT_EQ(result.LabelTest.empty(), share == 0);
    if (share > 0) {
      EXPECT_NEAR(result.TestNormalisedError, sums[1] / counts[1], 1e-9);
    }
    double testError = -1, validationError = -1;
    EXPECT_EQ(
        MeanNormalisedError(net, TrainingData(grid, rows), &testError, nullptr, &validationError),
        result.NormalisedError);
    EXPECT_EQ(testError, share > 0 ? result.TestNormalisedError : -1);
    EXPECT_EQ(validationError, result.ValidationNormalisedError);
  }
  EXPECT_TRUE(std::isnan(
      EvaluateTable(net, grid, ChooseTestRows(grid.RowCount(), 30)).ValidationNormalisedError));
}

TEST_F(TrainNetworkTest, HeldOutRowsAreNeverTrainedOn)
{
  // Training on the table with test and validation rows is training on the table without them.
  const struct {
    double share, validationShare;
    int trainingRows;
  } cases[] = {{25, 0, 48}, {0, 25, 48}, {20, 20, 38}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.share << " " << c.validationShare);
    const TEST_ROWS test = ChooseTestRows(Grid.RowCount(), c.share, c.validationShare);
    DATA_TABLE trainingOnly;
    const int xCol = Grid.FindHeader("X"), yCol = Grid.FindHeader("Y");
    for (int row = 1; row < Grid.RowCount(); ++row)
      if (test[row] == TrainingRow) {
        const int to =
            trainingOnly.IsEmpty(0, 1) && trainingOnly.RowCount() == 2 ? 1 : trainingOnly.AddRow();
        for (const char *header : {"X norm", "Y norm"})
          trainingOnly.SetNumber(trainingOnly.FindHeader(header), to,
                                 Grid.Number(Grid.FindHeader(header), row));
        trainingOnly.SetNumber(xCol, to, Grid.Number(xCol, row));
        trainingOnly.SetNumber(yCol, to, Grid.Number(yCol, row));
      }
    BuildSeeded(Net, 42);
    NILO_NETWORK other;
    other.CopyFrom(Net);
    bool otherStart = false;
    Start = false;
    const TRAINING_DATA data = TrainingData(Grid, test);
    TrainNetwork(Net, data, 5, Start, {});
    TrainNetwork(other, TrainingData(trainingOnly, {}), 5, otherStart, {});
    EXPECT_EQ(Net.SampleCount, 5 * c.trainingRows);
    EXPECT_EQ(RunSteps(data, 5), 5 * c.trainingRows);
    for (int L = 1; L < Net.LayerCount; ++L)
      for (int n = 0; n < Net.Layers[L].NeuronCount; ++n)
        EXPECT_EQ(Net.Layers[L].Neurons[n].Bias, other.Layers[L].Neurons[n].Bias);
  }
}

// A goal is judged on the evaluation of the training rows after the cycle (what "Chyba Y norm
// out" then shows), never on the steps' own errors: on rows in X order those are far below it.
TEST(TrainNetworkGoal, EndsAfterTheFirstCycleWhoseEvaluationReachesIt)
{
  const struct {
    const char *name, *shape, *formula, *to, *step;
    double testShare;
    int reachingCycle; // the goal is the evaluation after this cycle; 0: the goal below
    double goal;
  } cases[] = {
      {"sine", "1-8-1", "y=sin(x)", "6.3", "0.1", 0, 13, 0},
      {"sine with test rows", "1-8-1", "y=sin(x)", "6.3", "0.1", 25, 9, 0},
      // nilofce-train --shape 1-32-1 --formula 'y=sin(x)*exp(-x/3)+x/10' --from 0 --to 10
      // --step 0.01 --seed 1 --goal 0.05 once said the goal was reached after the first cycle,
      // with "Chyba Y norm out 0.3281534239".
      {"damped sine in X order", "1-32-1", "y=sin(x)*exp(-x/3)+x/10", "10", "0.01", 0, 0, 0.05},
  };
  constexpr int Cycles = 20;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DATA_TABLE grid = Table(c.formula, "0", c.to, c.step);
    const TRAINING_DATA data = TrainingData(grid, ChooseTestRows(grid.RowCount(), c.testShare));
    NILO_NETWORK built;
    ASSERT_TRUE(built.Build(c.shape));
    TRAINING_SETTINGS settings;
    settings.Seed = 1;

    // The evaluations after each cycle, and the steps' mean error in the first, from one cycle
    // at a time without a goal.
    NILO_NETWORK reference;
    reference.CopyFrom(built);
    bool start = true;
    std::vector<double> evaluations;
    TRAINING_WATCH watch;
    for (int cycle = 0; cycle < Cycles; ++cycle) {
      TrainNetwork(reference, data, 1, start, {}, cycle == 0 ? &watch : nullptr, settings);
      evaluations.push_back(MeanNormalisedError(reference, data));
    }
    const double goal = c.reachingCycle > 0 ? evaluations[c.reachingCycle - 1] : c.goal;
    const auto reached = std::find_if(evaluations.begin(), evaluations.end(),
                                      [&](double error) { return error <= goal; });
    const int reaching = reached == evaluations.end() ? 0 : int(reached - evaluations.begin()) + 1;
    if (c.reachingCycle == 0) {
      ASSERT_EQ(reaching, 0);
      ASSERT_LE(watch.ErrorSum / watch.ErrorSteps, goal); // the steps saw the goal at once
    }

    NILO_NETWORK net;
    net.CopyFrom(built);
    start = true;
    settings.Goal = goal;
    int cycles = 0;
    const TRAINING_END end = TrainNetwork(
        net, data, Cycles, start, [&](int cycle) { return (cycles = cycle), true; }, nullptr,
        settings);
    EXPECT_EQ(end, reaching > 0 ? TRAINING_END::GoalReached : TRAINING_END::Done);
    EXPECT_EQ(cycles, reaching > 0 ? reaching : Cycles);
    EXPECT_EQ(net.SampleCount, RunSteps(data, cycles));
    if (end == TRAINING_END::GoalReached) {
      EXPECT_LE(MeanNormalisedError(net, data), goal);
    }
  }
}

TEST_F(TrainNetworkTest, GoalsEvaluationGivesWayToAStop)
{
  // A goal the first evaluation reaches, and a stop already asked for: the evaluation gives
  // way, so no goal is reached; the watch ends the run at its next step.
  CANCEL stopping = true;
  TRAINING_WATCH watch{.KeepGoing = [] { return true; }, .Stopping = &stopping};
  TRAINING_SETTINGS settings;
  settings.Goal = 0.99;
  Start = false;
  EXPECT_EQ(TrainNetwork(Net, Data, 3, Start, {}, &watch, settings), TRAINING_END::Done);
  EXPECT_EQ(Net.SampleCount, 3 * 64);
  stopping = false;
  EXPECT_EQ(TrainNetwork(Net, Data, 3, Start, {}, &watch, settings), TRAINING_END::GoalReached);
}

TEST_F(TrainNetworkTest, WatchCountsTheStepsWithinACycle)
{
  // Asked before every step, the watch has seen every step before it counted, across cycles;
  // the count ends at the run's steps, the test rows left out.
  for (const double share : {0.0, 25.0}) {
    SCOPED_TRACE(share);
    const TRAINING_DATA data = TrainingData(Grid, ChooseTestRows(Grid.RowCount(), share));
    TRAINING_WATCH watch;
    watch.Steps = 12345; // a count left from another run
    std::vector<long long> seen;
    watch.KeepGoing = [&] {
      seen.push_back(watch.Steps);
      watch.Attention = true;
      return true;
    };
    watch.Attention = true;
    TrainNetwork(Net, data, 3, Start, {}, &watch);
    const long long steps = share > 0 ? 3 * 48 : 3 * 64;
    EXPECT_EQ(RunSteps(data, 3), double(steps));
    ASSERT_EQ(seen.size(), size_t(steps));
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_EQ(seen[i], (long long)i);
    EXPECT_EQ(watch.Steps, steps);
  }
  EXPECT_EQ(RunSteps(Data, 0), 0.0);
}

TEST_F(TrainNetworkTest, ASeededStartOverDrawsTheSameWeightsEveryTime)
{
  TRAINING_SETTINGS settings;
  settings.Seed = 77;
  std::vector<std::vector<double>> firstBiases;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt == 2)
      settings.Seed = 78;
    Start = true;
    SeedRandomWeights(1000 + attempt); // whatever the generator did before
    TrainNetwork(Net, Data, 0, Start, {}, nullptr, settings);
    TrainNetwork(Net, Data, 1, Start, {}, nullptr, settings);
    std::vector<double> biases;
    for (const NILO_NEURON &n : Net.Layers[1].Neurons)
      biases.push_back(n.Bias);
    firstBiases.push_back(biases);
  }
  EXPECT_EQ(firstBiases[0], firstBiases[1]);
  EXPECT_NE(firstBiases[0], firstBiases[2]);
  // The start-over draws what RandomizeWeights draws after the seed.
  NILO_NETWORK reference;
  BuildSeeded(reference, 78);
  bool referenceStart = false;
  TrainNetwork(reference, Data, 1, referenceStart, {});
  for (int n = 0; n < 8; ++n)
    EXPECT_EQ(reference.Layers[1].Neurons[n].Bias, firstBiases[2][n]);
}

// The "Síť" tab's curves, worked out by hand. x 10, 20, 30 (X norm 0, 0.5, 1), y 5 .. 7 ("Y out"
// is 5 + 2 × answer). Hidden neuron n gives h_n = 1 / (1 + e^-(w_n × X norm - b_n)).
TEST(NeuronCurves, HiddenNeuronsOverTheXRange)
{
  DATA_TABLE grid = Table("y=5+(x=20)*2", "10", "30", "10");
  const auto logistic = [](double sum) { return 1 / (1 + std::exp(-sum)); };
  const auto h = [&](int n, double xNorm) {
    return logistic(n == 0 ? 2 * xNorm - 0.5 : -1 * xNorm);
  };
  for (const char *shape : {"1-2-1", "1-2-2-1"}) {
    SCOPED_TRACE(shape);
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build(shape));
    NILO_LAYER &hidden = net.Layers[1];
    hidden.Neurons[0].Weight[0] = 2;
    hidden.Neurons[0].Bias = 0.5;
    hidden.Neurons[1].Weight[0] = -1;
    hidden.Neurons[1].Bias = 0;
    // 1-2-2-1: the second hidden layer gives g_n = σ(h_0 - h_1) and σ(h_1), the output
    // σ(1.5 g_0 - 2 g_1 - 0.25); 1-2-1: the output σ(1.5 h_0 - 2 h_1 - 0.25).
    const bool deep = net.LayerCount == 4;
    if (deep) {
      NILO_LAYER &second = net.Layers[2];
      second.Neurons[0].Weight[0] = 1, second.Neurons[0].Weight[1] = -1, second.Neurons[0].Bias = 0;
      second.Neurons[1].Weight[0] = 0, second.Neurons[1].Weight[1] = 1, second.Neurons[1].Bias = 0;
    }
    NILO_NEURON &output = net.Layers.back().Neurons[0];
    output.Weight[0] = 1.5;
    output.Weight[1] = -2;
    output.Bias = 0.25;
    const auto inputs = [&](double xNorm) {
      if (!deep)
        return std::pair(h(0, xNorm), h(1, xNorm));
      return std::pair(logistic(h(0, xNorm) - h(1, xNorm)), logistic(h(1, xNorm)));
    };

    const NEURON_CURVES curves = NeuronCurves(net, grid, 1, {1, 0}, 3);
    EXPECT_EQ(curves.Inputs, !deep);
    EXPECT_EQ(curves.X, (std::vector<double>{10, 20, 30}));
    ASSERT_EQ(curves.Values.size(), 2u);
    for (int i = 0; i < 3; ++i) {
      const double xNorm = i / 2.0;
      const auto [a, b] = inputs(xNorm);
      EXPECT_NEAR(curves.Values[0][i], deep ? h(1, xNorm) : -2 * h(1, xNorm), 1e-15) << i;
      EXPECT_NEAR(curves.Values[1][i], deep ? h(0, xNorm) : 1.5 * h(0, xNorm), 1e-15) << i;
      EXPECT_NEAR(curves.YOut[i], 5 + 2 * logistic(1.5 * a - 2 * b - 0.25), 1e-14) << i;
    }
  }

  // One X: one sample.
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-3-1"));
  const NEURON_CURVES one = NeuronCurves(net, Table("y=x", "4", "4", "1"), 1, {2}, 100);
  EXPECT_EQ(one.X, std::vector<double>{4});
  EXPECT_EQ(one.Values.at(0).size(), 1u);
}
