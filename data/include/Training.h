// The training run: on-line back-propagation over the table's normalised columns, cycle by
// cycle, watched from another thread.
#pragma once

#include "DataTable.h"
#include "Experiment.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class NILO_NETWORK;

// What a training run on another thread shows the one who watches it, between learning steps.
struct TRAINING_WATCH {
  // Read before every learning step, as cheaply as a flag can be read across threads; while it
  // is set, KeepGoing runs there and ends the run when it returns false.
  std::atomic<bool> Attention = false;
  std::function<bool()> KeepGoing;
  // |"Y norm" - answer| summed over the steps made, the answer being the step's own forward
  // pass, and the number of those steps: the watcher takes and resets them.
  double ErrorSum = 0;
  double ErrorSteps = 0;
};

// What a run takes beside the network and the table.
struct TRAINING_SETTINGS {
  const TEST_ROWS *TestRows = nullptr; // rows never trained on
  double Goal = 0;                     // EXPERIMENT::Goal
  std::optional<uint32_t> Seed;        // a start-over first seeds the weight generator with it
};
enum class TRAINING_END { Done, Stopped, GoalReached };

// One training run of `cycles` cycles (cycles >= 0) over the table's "X norm" / "Y norm"
// columns, the test rows left out. `start` is the "Start" box: read before each learning step
// and cleared after it. `cycleDone(c + 1)` is called after every cycle; when it returns false,
// the run ends there. With a `watch`, the run can also end before any learning step. With a
// goal, the run ends after the cycle in which the mean of |"Y norm" - answer| over the training
// rows, each answer from its step's own forward pass, was at most the goal.
TRAINING_END TrainNetwork(NILO_NETWORK &net, const DATA_TABLE &grid, int cycles, bool &start,
                          const std::function<bool(int)> &cycleDone,
                          TRAINING_WATCH *watch = nullptr, const TRAINING_SETTINGS &settings = {});

// SampleCount as the label shows it: 15 significant digits, whole numbers as plain digits.
std::string FormatSampleCount(double sampleCount);
