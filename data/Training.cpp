#include "Training.h"

#include "Nilo.h"

#include <charconv>
#include <cmath>

TRAINING_END TrainNetwork(NILO_NETWORK &net, const DATA_TABLE &grid, int cycles, bool &start,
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
      if (watch && watch->Attention.load(std::memory_order_relaxed) && !watch->KeepGoing())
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

std::string FormatSampleCount(double sampleCount)
{
  char text[64];
  auto result =
      std::to_chars(text, text + sizeof text, sampleCount, std::chars_format::general, 15);
  return std::string(text, result.ptr);
}
