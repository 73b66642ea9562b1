// The validation stop: a run by the bench (on-line back-propagation) and a run of another method
// each end at the cycle that a reference written out here predicts, with the best cycle's
// network put back; a stop asked for and a network gone to NaN are no new best.
#include "Bench.h"
#include "Generation.h"
#include "Validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
DATA_TABLE Table(const std::string &formula)
{
  DATA_TABLE grid;
  EXPECT_EQ(GenerateData(grid, {formula, "0", "6.3", "0.1"}).Message, "");
  NormalizeTable(grid);
  return grid;
}

// Everything a run writes into the network, and SampleCount.
std::vector<double> State(const NILO_NETWORK &net)
{
  std::vector<double> s{net.SampleCount};
  for (size_t L = 1; L < net.Layers.size(); ++L)
    for (const NILO_NEURON &n : net.Layers[L].Neurons) {
      s.insert(s.end(), {n.Bias, n.DeltaBias, n.Output});
      for (int k = 0; k < n.InputCount; ++k)
        s.insert(s.end(), {n.Weight[k], n.DeltaWeight[k]});
    }
  return s;
}

// The mean |"Y norm" - answer| over the validation rows, by hand.
double ValidationError(NILO_NETWORK &net, const TRAINING_DATA &data)
{
  NILO_DATA input(1), output(1);
  double sum = 0;
  int count = 0;
  for (size_t row = 1; row < data.X.size(); ++row)
    if (data.TestRows[row] == ValidationRow) {
      input.Set(0, data.X[row]);
      net.Compute(input, output);
      sum += std::fabs(data.Y[row] - output.Get(0));
      ++count;
    }
  return sum / count;
}

// Where a run ends by the rule, from a network trained one cycle at a time by `cycle`: after the
// first cycle whose best is `maxFails` cycles old (0: none within `cycles`), the best cycle, and
// the network after it.
struct EXPECTED_END {
  int StopCycle = 0, BestCycle = 0;
  std::vector<double> BestState;
};
EXPECTED_END ExpectedEnd(NILO_NETWORK &net, const TRAINING_DATA &data, int cycles, int maxFails,
                         const std::function<void()> &cycle)
{
  EXPECTED_END end;
  double best = std::numeric_limits<double>::infinity();
  for (int c = 1; c <= cycles; ++c) {
    cycle();
    const double error = ValidationError(net, data);
    if (error < best) {
      best = error;
      end.BestCycle = c;
      end.BestState = State(net);
    } else if (c - end.BestCycle >= maxFails) {
      end.StopCycle = c;
      break;
    }
  }
  return end;
}

TEST(ValidationStop, BenchsRunEndsWhereTheReferenceSaysWithTheBestCyclesNetwork)
{
  const struct {
    const char *name;
    double rate, momentum, testShare, validationShare;
    int maxFails;
    uint32_t seed;
  } cases[] = {
      {"sine", 0.5, 0.5, 0, 20, 6, 1},
      {"with test rows", 0.9, 0.5, 20, 20, 6, 2},
      {"one failure ends it", 0.9, 0.5, 0, 10, 1, 3},
      {"more failures than cycles", 0.5, 0.5, 0, 20, 500, 1},
  };
  constexpr int Cycles = 1000;
  const DATA_TABLE grid = Table("y=sin(x)");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const TRAINING_DATA data =
        TrainingData(grid, ChooseTestRows(grid.RowCount(), c.testShare, c.validationShare));
    NILO_NETWORK built;
    ASSERT_TRUE(built.Build("1-8-1"));
    built.LearningRate = c.rate;
    built.Momentum = c.momentum;
    TRAINING_SETTINGS settings;
    settings.Seed = c.seed;

    NILO_NETWORK reference;
    reference.CopyFrom(built);
    bool start = true;
    const EXPECTED_END expected = ExpectedEnd(reference, data, Cycles, c.maxFails, [&] {
      TrainNetwork(reference, data, 1, start, {}, nullptr, settings);
    });

    RUN_JOB job{std::make_shared<NILO_NETWORK>(), data, Cycles, true, settings, c.maxFails, {}};
    job.Net->CopyFrom(built);
    int cyclesRun = 0;
    const RUN_DONE done = ::Run(job, [&](int cycle) { return (cyclesRun = cycle), true; });
    if (expected.StopCycle == 0) {
      EXPECT_EQ(done.End, TRAINING_END::Done);
      EXPECT_EQ(State(*done.Net), State(reference));
      continue;
    }
    EXPECT_GT(expected.BestCycle, 1); // the case shows more than its first cycle
    EXPECT_EQ(done.End, TRAINING_END::ValidationStopped);
    EXPECT_EQ(cyclesRun, expected.StopCycle);
    EXPECT_EQ(done.BestCycle, expected.BestCycle);
    EXPECT_EQ(State(*done.Net), expected.BestState);
    EXPECT_EQ(done.Net->SampleCount, RunSteps(data, expected.BestCycle));
  }
}

// RPROP's run by FitNetwork, the same watcher in its cycleDone.
TEST(ValidationStop, WatchesARunOfAnotherMethodAlike)
{
  const DATA_TABLE grid = Table("y=sin(x)");
  const TRAINING_DATA data = TrainingData(grid, ChooseTestRows(grid.RowCount(), 20, 20));
  TRAINING_SETTINGS settings;
  settings.Seed = 2;
  settings.Method.Method = TRAINING_METHOD::Rprop;
  constexpr int Cycles = 500, MaxFails = 6;
  NILO_NETWORK built;
  ASSERT_TRUE(built.Build("1-8-1"));

  NILO_NETWORK reference;
  reference.CopyFrom(built);
  TRAINING_MEMORY referenceMemory(1);
  bool start = true;
  const EXPECTED_END expected = ExpectedEnd(reference, data, Cycles, MaxFails, [&] {
    FitNetwork(reference, referenceMemory, data, 1, start, {}, nullptr, settings);
  });
  ASSERT_GT(expected.StopCycle, 0);
  EXPECT_GT(expected.BestCycle, 1);

  NILO_NETWORK net;
  net.CopyFrom(built);
  TRAINING_MEMORY memory(1);
  start = true;
  VALIDATION_STOP stop(data, MaxFails);
  int cyclesRun = 0;
  EXPECT_EQ(FitNetwork(net, memory, data, Cycles, start,
                       stop.CycleDone(net, [&](int cycle) { return (cyclesRun = cycle), true; }),
                       nullptr, settings),
            TRAINING_END::Stopped);
  EXPECT_TRUE(stop.Stopped());
  EXPECT_EQ(cyclesRun, expected.StopCycle);
  EXPECT_EQ(stop.BestCycle(), expected.BestCycle);
  stop.PutBackBest(net);
  EXPECT_EQ(State(net), expected.BestState);
}

// A stop asked for during the evaluation judges nothing (the run's watch ends it), and the
// answers of a network gone to NaN are never a best: its runs end, nothing to put back.
TEST(ValidationStop, NoBestFromAStoppedEvaluationOrFromNaN)
{
  const DATA_TABLE grid = Table("y=x");
  const TRAINING_DATA data = TrainingData(grid, ChooseTestRows(grid.RowCount(), 0, 20));
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  CANCEL stopping = true;
  VALIDATION_STOP stopped(data, 1);
  const auto cycleDone = stopped.CycleDone(net, {}, &stopping);
  for (int cycle = 1; cycle <= 3; ++cycle)
    EXPECT_TRUE(cycleDone(cycle));
  EXPECT_FALSE(stopped.Stopped());
  EXPECT_EQ(stopped.BestCycle(), 0);

  net.Layers[1].Neurons[0].Bias = NAN;
  const std::vector<double> before = State(net);
  VALIDATION_STOP overflowed(data, 2);
  const auto judged = overflowed.CycleDone(net, {});
  EXPECT_TRUE(judged(1));
  EXPECT_FALSE(judged(2));
  EXPECT_TRUE(overflowed.Stopped());
  EXPECT_EQ(overflowed.BestCycle(), 0);
  overflowed.PutBackBest(net);
  EXPECT_EQ(State(net).size(), before.size());
  EXPECT_TRUE(std::isnan(net.Layers[1].Neurons[0].Bias));

  // Without validation rows the run's own cycleDone is the watcher's.
  VALIDATION_STOP none(TrainingData(grid, ChooseTestRows(grid.RowCount(), 20)), 1);
  EXPECT_FALSE(none.Watching());
  EXPECT_FALSE(none.CycleDone(net, {}));
}
} // namespace
