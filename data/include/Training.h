// The training run: on-line back-propagation over the table's normalised columns, cycle by
// cycle, watched from another thread.
#pragma once

#include "Cancel.h"
#include "DataTable.h"
#include "Experiment.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class NILO_NETWORK;

// What a run trains on: the "X norm" and "Y norm" of every data row ([row], element 0, the header
// row, unused) and the rows held out of training, test and validation rows (empty when none).
struct TRAINING_DATA {
  std::vector<double> X, Y;
  TEST_ROWS TestRows;
};
TRAINING_DATA TrainingData(const DATA_TABLE &grid, const TEST_ROWS &testRows);

// What a training run on another thread shows the one who watches it, between learning steps.
struct TRAINING_WATCH {
  // Read before every learning step, as cheaply as a flag can be read across threads; while it
  // is set, KeepGoing runs there and ends the run when it returns false.
  std::atomic<bool> Attention = false;
  std::function<bool()> KeepGoing = {};
  // |"Y norm" - answer| summed over the steps made, the answer being the step's own forward
  // pass, and the number of those steps: the watcher takes and resets them.
  double ErrorSum = 0;
  double ErrorSteps = 0;
  // The learning steps the run has made so far, within a cycle too: read from any thread.
  std::atomic<long long> Steps = 0;
  // Set with Attention when the run is to stop: it ends the evaluation of a goal after a cycle
  // too, which on a large table and network would keep a stop waiting.
  const CANCEL *Stopping = nullptr;
};

// What a run takes beside the network and its data.
struct TRAINING_SETTINGS {
  double Goal = 0;              // EXPERIMENT::Goal
  std::optional<uint32_t> Seed; // a start-over first seeds the weight generator with it
};
// ValidationStopped: the validation stop of a bench's run (Run, Bench.h) ended it.
enum class TRAINING_END { Done, Stopped, GoalReached, ValidationStopped };

// One training run of `cycles` cycles (cycles >= 0) over the data's "X norm" / "Y norm"
// columns, the held-out rows left out. `start` is the "Start" box: read before each learning step
// and cleared after it. `cycleDone(c + 1)` is called after every cycle; when it returns false,
// the run ends there. With a `watch`, the run can also end before any learning step. With a
// goal, the training rows are evaluated after every cycle, and the run ends after the first
// cycle after which their mean normalised error (MeanNormalisedError, the "Chyba Y norm out"
// that the evaluation shows) is at most the goal.
TRAINING_END TrainNetwork(NILO_NETWORK &net, const TRAINING_DATA &data, int cycles, bool &start,
                          const std::function<bool(int)> &cycleDone,
                          TRAINING_WATCH *watch = nullptr, const TRAINING_SETTINGS &settings = {});

// The learning steps of a whole run of `cycles` cycles over `data`: one per training row (the
// held-out rows left out) and cycle.
double RunSteps(const TRAINING_DATA &data, int cycles);

// SampleCount as the label shows it: 15 significant digits, whole numbers as plain digits.
std::string FormatSampleCount(double sampleCount);

// The whole seconds that work is still to take at the pace so far: `done` (> 0) of `total`
// steps took `elapsed` seconds.
long long SecondsLeft(double elapsed, double done, double total);
