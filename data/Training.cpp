#include "Training.h"

#include "Evaluation.h"
#include "Nilo.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <numeric>

TRAINING_DATA TrainingData(const DATA_TABLE &grid, const TEST_ROWS &testRows)
{
  return {ColumnNumbers(grid, "X norm").Values, ColumnNumbers(grid, "Y norm").Values, testRows};
}

std::string MethodProblem(const NILO_NETWORK &net, TRAINING_METHOD method)
{
  const int64_t weights = NILO_TRAINER::WeightCount(net);
  if (method != TRAINING_METHOD::LevenbergMarquardt ||
      weights <= NILO_TRAINER::MaxLevenbergMarquardtWeights)
    return "";
  return "Levenberg\x96Marquardt zvl\xE1"
         "dne s\xED\x9D nejv\xFD\x9A"
         "e s " +
         std::to_string(NILO_TRAINER::MaxLevenbergMarquardtWeights) + " vahami, tato jich m\xE1 " +
         std::to_string(weights) + "; pro v\xECt\x9A\xED s\xED\x9D zvolte RPROP nebo Adam.";
}

TRAINING_END FitNetwork(NILO_NETWORK &net, TRAINING_MEMORY &memory, const TRAINING_DATA &data,
                        int cycles, bool &start, const std::function<bool(int)> &cycleDone,
                        TRAINING_WATCH *watch, const TRAINING_SETTINGS &settings)
{
  if (!MethodProblem(net, settings.Method.Method).empty())
    return TRAINING_END::Stopped;
  // The training rows, element 0 (the header row) left out: the columns themselves, or with test
  // rows the training rows moved together in table order.
  const double *x = data.X.empty() ? nullptr : data.X.data() + 1;
  const double *y = data.Y.empty() ? nullptr : data.Y.data() + 1;
  int rows = static_cast<int>(std::min(data.X.size(), data.Y.size())) - 1;
  std::vector<double> trainingX, trainingY;
  if (!data.TestRows.empty()) {
    for (int row = 1; row <= rows; ++row)
      if (!data.TestRows[row]) {
        trainingX.push_back(data.X[row]);
        trainingY.push_back(data.Y[row]);
      }
    x = trainingX.data();
    y = trainingY.data();
    rows = static_cast<int>(trainingX.size());
  }
  rows = std::max(rows, 0);
  const NILO_ROWS table{x, y, rows, 1, 1};

  long long steps = 0;
  if (watch)
    watch->Steps.store(0, std::memory_order_relaxed);
  NILO_CYCLE_WATCH cycleWatch;
  // The start-over opens the first learning step that the watch lets go.
  cycleWatch.KeepGoing = [&] {
    if (watch && watch->Attention.load(std::memory_order_relaxed) && !watch->KeepGoing())
      return false;
    if (start) {
      if (settings.Seed)
        SeedRandomWeights(*settings.Seed);
      net.RandomizeWeights();
      net.SampleCount = 0.0;
      memory.Trainer.Reset();
      start = false;
    }
    return true;
  };
  // On a trial step only a stop is seen to: what else the watch does shows the network.
  cycleWatch.KeepGoingOnTrial = [watch] { return !(watch && Cancelled(watch->Stopping)); };
  // Every row a method works through is reported with the error of its answer: the steps.
  cycleWatch.Errors = [watch, &steps](double errorSum, int stepRows) {
    if (watch) {
      watch->ErrorSum += errorSum;
      watch->ErrorSteps += stepRows;
      steps += stepRows;
      watch->Steps.store(steps, std::memory_order_relaxed);
    }
  };

  // Orders of their own generator, so that shuffling draws nothing from the weights' one; the
  // start-over seeds it before the first cycle draws its order.
  if (start || !memory.OrdersSeeded) {
    memory.Orders.Seed(settings.Seed && start
                           ? *settings.Seed ^ 0x9e3779b97f4a7c15ULL
                           : std::chrono::system_clock::now().time_since_epoch().count());
    memory.OrdersSeeded = true;
  }
  std::vector<int> order(rows);

  for (int cycle = 0; cycle < cycles; ++cycle) {
    std::iota(order.begin(), order.end(), 0);
    if (settings.Method.Order == TRAINING_ORDER::Shuffled)
      for (int i = rows - 1; i > 0; --i) // Fisher–Yates
        std::swap(order[i], order[memory.Orders.Below(static_cast<uint32_t>(i) + 1)]);
    if (memory.Trainer.Cycle(net, table, order, settings.Method, cycleWatch) !=
        NILO_CYCLE_END::Done)
      return TRAINING_END::Stopped;
    if (cycleDone && !cycleDone(cycle + 1))
      return TRAINING_END::Stopped;
    // The goal is the network's error as the evaluation shows it: the steps' own errors, each
    // taken before its step, are on rows in X order far below it (the network has just learnt
    // the neighbouring rows and forgotten the distant ones). A cancelled evaluation gives NaN,
    // and the watch ends the run at the next step.
    if (settings.Goal > 0 &&
        MeanNormalisedError(net, data, nullptr, watch ? watch->Stopping : nullptr) <= settings.Goal)
      return TRAINING_END::GoalReached;
  }
  return TRAINING_END::Done;
}

TRAINING_END TrainNetwork(NILO_NETWORK &net, const TRAINING_DATA &data, int cycles, bool &start,
                          const std::function<bool(int)> &cycleDone, TRAINING_WATCH *watch,
                          const TRAINING_SETTINGS &settings)
{
  TRAINING_MEMORY memory;
  return FitNetwork(net, memory, data, cycles, start, cycleDone, watch, settings);
}

double RunSteps(const TRAINING_DATA &data, int cycles)
{
  const double rows = data.X.empty() ? 0 : double(data.X.size() - 1);
  const double heldOut = double(std::count_if(data.TestRows.begin(), data.TestRows.end(),
                                              [](char set) { return set != TrainingRow; }));
  return std::max(cycles, 0) * (rows - heldOut);
}

std::string FormatSampleCount(double sampleCount)
{
  char text[64];
  auto result =
      std::to_chars(text, text + sizeof text, sampleCount, std::chars_format::general, 15);
  return std::string(text, result.ptr);
}

long long SecondsLeft(double elapsed, double done, double total)
{
  return std::llround(elapsed / done * (total - done));
}
