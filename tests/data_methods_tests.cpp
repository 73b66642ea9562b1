// The training run by any method: the defaults make the on-line steps of a plain loop, a seed
// makes every method's run again, orders, goals, stops, the steps counted and the refusal of
// Levenberg–Marquardt.
#include "Evaluation.h"
#include "Experiment.h"
#include "Generation.h"
#include "Nilo.h"
#include "Training.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The default table (y = sin(x) on 0 … 6.3 step 0.1), normalised.
DATA_TABLE DefaultTable()
{
  DATA_TABLE grid;
  EXPECT_EQ(GenerateData(grid, {"y=sin(x)", "0", "6.3", "0.1"}).Message, "");
  NormalizeTable(grid);
  return grid;
}

// Everything a run writes: weights, biases, their changes, error terms, sums, outputs and
// SampleCount (layer 0's weights come from the clock in Build and are never used).
std::vector<double> State(const NILO_NETWORK &net)
{
  std::vector<double> s{net.SampleCount};
  for (const NILO_NEURON &n : net.Layers[0].Neurons)
    s.insert(s.end(), {n.Sum, n.Output});
  for (size_t L = 1; L < net.Layers.size(); ++L)
    for (const NILO_NEURON &n : net.Layers[L].Neurons) {
      s.insert(s.end(), {n.Bias, n.DeltaBias, n.Delta, n.Sum, n.Output});
      for (int k = 0; k < n.InputCount; ++k)
        s.insert(s.end(), {n.Weight[k], n.DeltaWeight[k]});
    }
  return s;
}

constexpr TRAINING_METHOD AllMethods[] = {TRAINING_METHOD::Online, TRAINING_METHOD::Rprop,
                                          TRAINING_METHOD::Adam,
                                          TRAINING_METHOD::LevenbergMarquardt};

// What the defaults must do, written out plainly: on-line back-propagation on each training row
// in table order, the first step a start-over from the seed, the watch asked before every step
// and counting the steps, each step's own error summed, the goal judged on the evaluation after
// the cycle.
TRAINING_END ReferenceRun(NILO_NETWORK &net, const TRAINING_DATA &data, int cycles, bool &start,
                          std::vector<int> &cyclesDone, TRAINING_WATCH &watch,
                          const TRAINING_SETTINGS &settings)
{
  NILO_DATA input(1), target(1);
  long long steps = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    for (size_t row = 1; row < data.X.size(); ++row) {
      if (!data.TestRows.empty() && data.TestRows[row])
        continue;
      if (watch.Attention && !watch.KeepGoing())
        return TRAINING_END::Stopped;
      input.Set(0, data.X[row]);
      target.Set(0, data.Y[row]);
      if (start)
        SeedRandomWeights(*settings.Seed);
      net.Learn(input, target, start ? 0 : 1);
      start = false;
      watch.Steps = ++steps;
      watch.ErrorSum += std::fabs(data.Y[row] - net.Layers.back().Neurons[0].Output);
      watch.ErrorSteps += 1;
    }
    cyclesDone.push_back(cycle + 1);
    if (settings.Goal > 0 && MeanNormalisedError(net, data) <= settings.Goal)
      return TRAINING_END::GoalReached;
  }
  return TRAINING_END::Done;
}

TEST(FitNetwork, WithTheDefaultsMakesThePlainOnlineStepsToTheLastBit)
{
  const DATA_TABLE grid = DefaultTable();
  const TRAINING_DATA data = TrainingData(grid, ChooseTestRows(grid.RowCount(), 20));
  const struct {
    double goal;
    int stopAfter; // the watch says no at this check, 0: never
  } cases[] = {{0, 0}, {0.08, 0}, {0, 500}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "goal " << c.goal << " stop " << c.stopAfter);
    TRAINING_SETTINGS settings;
    settings.Goal = c.goal;
    settings.Seed = 17;

    NILO_NETWORK theirs, ours;
    ASSERT_TRUE(theirs.Build("1-8-1"));
    ASSERT_TRUE(ours.Build("1-8-1"));
    TRAINING_WATCH theirWatch, ourWatch;
    int theirChecks = 0, ourChecks = 0;
    std::vector<long long> ourStepsSeen;
    for (auto [watch, checks] : {std::pair{&theirWatch, &theirChecks}, {&ourWatch, &ourChecks}}) {
      watch->Attention = c.stopAfter > 0;
      watch->KeepGoing = [&c, checks] { return ++*checks < c.stopAfter; };
    }
    std::vector<int> theirCycles, ourCycles;
    bool theirStart = true, ourStart = true;
    const TRAINING_END theirEnd =
        ReferenceRun(theirs, data, 300, theirStart, theirCycles, theirWatch, settings);
    TRAINING_MEMORY trainer;
    const TRAINING_END ourEnd = FitNetwork(
        ours, trainer, data, 300, ourStart,
        [&](int cycle) { return ourCycles.push_back(cycle), true; }, &ourWatch, settings);

    EXPECT_EQ(ourEnd, theirEnd);
    EXPECT_EQ(ourCycles, theirCycles);
    EXPECT_EQ(ourStart, theirStart);
    EXPECT_EQ(ourChecks, theirChecks);
    EXPECT_EQ(ourWatch.Steps, theirWatch.Steps);
    EXPECT_EQ(ourWatch.ErrorSum, theirWatch.ErrorSum);
    EXPECT_EQ(ourWatch.ErrorSteps, theirWatch.ErrorSteps);
    EXPECT_EQ(State(ours), State(theirs));
  }
}

// One run of `cycles` cycles from a start-over with the seed.
std::vector<double> SeededRun(const TRAINING_DATA &rows, TRAINING_METHOD_SETTINGS method,
                              uint32_t seed, NILO_INITIALIZATION initialization, int threads,
                              int cycles = 4)
{
  NILO_NETWORK net;
  EXPECT_TRUE(net.Build("1-6-1"));
  net.HiddenActivation = NILO_ACTIVATION::Tanh;
  net.OutputActivation = NILO_ACTIVATION::Linear;
  net.Initialization = initialization;
  net.LearningRate = method.Method == TRAINING_METHOD::Adam ? 0.01 : 0.1;
  TRAINING_MEMORY trainer(threads);
  TRAINING_SETTINGS settings;
  settings.Seed = seed;
  settings.Method = method;
  bool start = true;
  EXPECT_EQ(FitNetwork(net, trainer, rows, cycles, start, {}, nullptr, settings),
            TRAINING_END::Done);
  return State(net);
}

TEST(FitNetwork, TheSameSeedMakesTheSameRunForEveryMethodOrderAndStart)
{
  const TRAINING_DATA rows = TrainingData(DefaultTable(), {});
  for (const TRAINING_METHOD method : AllMethods)
    for (const TRAINING_ORDER order : {TRAINING_ORDER::Table, TRAINING_ORDER::Shuffled})
      for (const NILO_INITIALIZATION initialization :
           {NILO_INITIALIZATION::Random, NILO_INITIALIZATION::NguyenWidrow}) {
        SCOPED_TRACE(testing::Message()
                     << int(method) << " " << int(order) << " " << int(initialization));
        TRAINING_METHOD_SETTINGS settings;
        settings.Method = method;
        settings.Order = order;
        settings.AdamBatch = 10;
        const std::vector<double> first = SeededRun(rows, settings, 5, initialization, 1);
        EXPECT_EQ(SeededRun(rows, settings, 5, initialization, 1), first);
        EXPECT_EQ(SeededRun(rows, settings, 5, initialization, 4), first);
        EXPECT_NE(SeededRun(rows, settings, 6, initialization, 1), first);
      }
}

TEST(FitNetwork, AShuffledOrderChangesTheStepsOfTheMethodsThatFollowAnOrder)
{
  const TRAINING_DATA rows = TrainingData(DefaultTable(), {});
  for (const TRAINING_METHOD method : AllMethods) {
    TRAINING_METHOD_SETTINGS table, shuffled;
    table.Method = shuffled.Method = method;
    table.AdamBatch = shuffled.AdamBatch = 10;
    shuffled.Order = TRAINING_ORDER::Shuffled;
    const bool follows = method == TRAINING_METHOD::Online || method == TRAINING_METHOD::Adam;
    const NILO_INITIALIZATION random = NILO_INITIALIZATION::Random;
    EXPECT_EQ(SeededRun(rows, table, 5, random, 1) != SeededRun(rows, shuffled, 5, random, 1),
              follows)
        << int(method);
    // The orders go on from one run of a series to the next: a series of two runs of one cycle
    // makes the steps of one run of two, and a start-over from the seed draws the same orders
    // again.
    for (const TRAINING_METHOD_SETTINGS &settings : {table, shuffled}) {
      NILO_NETWORK once, twice;
      TRAINING_MEMORY onceMemory(1), twiceMemory(1);
      for (NILO_NETWORK *net : {&once, &twice}) {
        ASSERT_TRUE(net->Build("1-6-1"));
        net->LearningRate = 0.01;
      }
      TRAINING_SETTINGS seeded;
      seeded.Seed = 8;
      seeded.Method = settings;
      bool start = true;
      FitNetwork(once, onceMemory, rows, 2, start, {}, nullptr, seeded);
      for (bool startOver : {true, false}) {
        start = startOver;
        FitNetwork(
            twice, twiceMemory, rows, 1, start, {}, nullptr, startOver ? seeded : [&] {
              TRAINING_SETTINGS unseeded = seeded;
              unseeded.Seed.reset(); // as a plan without a start-over gives it
              return unseeded;
            }());
      }
      EXPECT_EQ(State(once), State(twice)) << int(method);
      start = true;
      FitNetwork(twice, twiceMemory, rows, 2, start, {}, nullptr, seeded);
      EXPECT_EQ(State(once), State(twice)) << int(method);
    }
  }
}

TEST(FitNetwork, EveryMethodStopsAtTheGoalAndAtTheWatch)
{
  const TRAINING_DATA rows = TrainingData(DefaultTable(), {});
  for (const TRAINING_METHOD method : AllMethods) {
    SCOPED_TRACE(int(method));
    TRAINING_METHOD_SETTINGS settings;
    settings.Method = method;
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-8-1"));
    net.HiddenActivation = NILO_ACTIVATION::Tanh;
    net.OutputActivation = NILO_ACTIVATION::Linear;
    net.Initialization = NILO_INITIALIZATION::NguyenWidrow;
    net.LearningRate = method == TRAINING_METHOD::Adam ? 0.01 : 0.1;
    TRAINING_SETTINGS goal;
    goal.Goal = 0.05;
    goal.Seed = 3;
    goal.Method = settings;
    TRAINING_MEMORY trainer(2);
    bool start = true;
    int cycles = 0;
    TRAINING_WATCH watch;
    EXPECT_EQ(FitNetwork(
                  net, trainer, rows, 100000, start,
                  [&](int cycle) { return cycles = cycle, true; }, &watch, goal),
              TRAINING_END::GoalReached);
    EXPECT_GT(cycles, 0);
    EXPECT_LT(cycles, 100000);
    EXPECT_EQ(watch.ErrorSteps, cycles * 64.0);
    // Every method counts its steps as SampleCount does: a row worked through is a step.
    EXPECT_EQ(watch.Steps, cycles * 64);
    EXPECT_EQ(net.SampleCount, cycles * 64.0);
    EXPECT_GT(watch.ErrorSum, 0);

    // A watch that says no at once: the run ends before any step, the start still ticked.
    start = true;
    const std::vector<double> before = State(net);
    watch.Attention = true;
    watch.KeepGoing = [] { return false; };
    EXPECT_EQ(FitNetwork(net, trainer, rows, 10, start, {}, &watch, goal), TRAINING_END::Stopped);
    EXPECT_TRUE(start);
    EXPECT_EQ(State(net), before);
  }
}

TEST(MethodProblem, RefusesLevenbergMarquardtAboveItsLimitByName)
{
  const TRAINING_DATA rows = TrainingData(DefaultTable(), {});
  for (const auto &[shape, weights] : {std::pair{"1-333-1", 1000}, std::pair{"1-334-1", 1003}}) {
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build(shape));
    ASSERT_EQ(NILO_TRAINER::WeightCount(net), weights);
    for (const TRAINING_METHOD method : AllMethods) {
      const bool refused = method == TRAINING_METHOD::LevenbergMarquardt && weights > 1000;
      EXPECT_EQ(MethodProblem(net, method),
                refused ? "Levenberg\x96Marquardt zvl\xE1"
                          "dne s\xED\x9D nejv\xFD\x9A"
                          "e s 1000 vahami, tato jich m\xE1 1003; pro v\xECt\x9A\xED s\xED\x9D "
                          "zvolte RPROP nebo Adam."
                        : "")
          << shape << " " << int(method);
      if (!refused)
        continue;
      TRAINING_MEMORY trainer(1);
      TRAINING_SETTINGS settings;
      settings.Method.Method = method;
      bool start = true;
      const std::vector<double> before = State(net);
      EXPECT_EQ(FitNetwork(net, trainer, rows, 3, start, {}, nullptr, settings),
                TRAINING_END::Stopped);
      EXPECT_TRUE(start);
      EXPECT_EQ(State(net), before);
    }
  }
}

} // namespace
