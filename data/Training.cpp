#include "Training.h"

#include "Evaluation.h"
#include "Nilo.h"

#include <algorithm>
#include <charconv>
#include <cmath>

TRAINING_DATA TrainingData(const DATA_TABLE &grid, const TEST_ROWS &testRows)
{
  return {ColumnNumbers(grid, "X norm").Values, ColumnNumbers(grid, "Y norm").Values, testRows};
}

TRAINING_END TrainNetwork(NILO_NETWORK &net, const TRAINING_DATA &data, int cycles, bool &start,
                          const std::function<bool(int)> &cycleDone, TRAINING_WATCH *watch,
                          const TRAINING_SETTINGS &settings)
{
  const std::vector<double> *xs = &data.X, *ys = &data.Y;
  std::vector<double> trainingX, trainingY;
  if (!data.TestRows.empty()) {
    // The training rows moved together, in table order: the loop below stays the plain one.
    trainingX.push_back(0);
    trainingY.push_back(0);
    for (size_t row = 1; row < data.X.size(); ++row)
      if (!data.TestRows[row]) {
        trainingX.push_back(data.X[row]);
        trainingY.push_back(data.Y[row]);
      }
    xs = &trainingX;
    ys = &trainingY;
  }
  const std::vector<double> &x = *xs, &y = *ys;
  const int rows = int(x.size());
  // The first output of the step's forward pass stays in the output layer after Learn.
  const bool answers = net.LayerCount >= 2 && net.Layers.back().NeuronCount > 0;
  const double *answer = answers ? net.Layers.back().Output.Data() : nullptr;

  long long steps = 0;
  if (watch)
    watch->Steps.store(0, std::memory_order_relaxed);
  NILO_DATA input(1), target(1);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    for (int row = 1; row < rows; ++row) {
      if (watch && watch->Attention.load(std::memory_order_relaxed) && !watch->KeepGoing())
        return TRAINING_END::Stopped;
      input.Set(0, x[row]);
      target.Set(0, y[row]);
      if (start && settings.Seed)
        SeedRandomWeights(*settings.Seed);
      net.Learn(input, target, start ? 0 : 1);
      start = false;
      if (watch) {
        watch->Steps.store(++steps, std::memory_order_relaxed);
        if (answer) {
          watch->ErrorSum += std::fabs(y[row] - *answer);
          watch->ErrorSteps += 1;
        }
      }
    }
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
