// The training run by any method (on-line back-propagation, RPROP, Adam, Levenberg–Marquardt)
// over the table's normalised columns, cycle by cycle, watched from another thread. Texts are
// Windows-1250.
#pragma once

#include "Cancel.h"
#include "DataTable.h"
#include "Experiment.h"
#include "NiloMethods.h"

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
  // Read before every learning step (a batch method: before every chunk of rows, except while
  // a trial step stands, when only Stopping is read), as cheaply as a flag can be read across
  // threads; while it is set, KeepGoing runs there and ends the run when it returns false.
  std::atomic<bool> Attention = false;
  std::function<bool()> KeepGoing = {};
  // |"Y norm" - answer| summed over the steps made, the answer being the step's own forward
  // pass, and the number of those steps: the watcher takes and resets them.
  double ErrorSum = 0;
  double ErrorSteps = 0;
  // The learning steps the run has made so far, within a cycle too: read from any thread. A
  // batch method counts the rows it has worked through, one step each, as SampleCount does.
  std::atomic<long long> Steps = 0;
  // Set with Attention when the run is to stop: it ends the evaluation of a goal after a cycle
  // too, which on a large table and network would keep a stop waiting.
  const CANCEL *Stopping = nullptr;
};

// What a run takes beside the network and its data.
struct TRAINING_SETTINGS {
  double Goal = 0;                      // EXPERIMENT::Goal
  std::optional<uint32_t> Seed;         // a start-over first seeds the weight generator with it
  TRAINING_METHOD_SETTINGS Method = {}; // EXPERIMENT::Method
};
// ValidationStopped: the validation stop of a bench's run (Run, Bench.h) ended it.
enum class TRAINING_END { Done, Stopped, GoalReached, ValidationStopped };

// What a series of runs carries from one run to the next: the methods' memory and the generator
// of the shuffled orders, which the series' start-over seeds.
struct TRAINING_MEMORY {
  explicit TRAINING_MEMORY(int threads = 0) : Trainer(threads) {}
  NILO_TRAINER Trainer; // with `threads` worker threads, 0: one per core
  NILO_RANDOM Orders;
  bool OrdersSeeded = false;
};

// Why `method` cannot train `net`: Levenberg–Marquardt on a network of more weights than it
// takes (the message names the methods that suit it). Empty when it can.
std::string MethodProblem(const NILO_NETWORK &net, TRAINING_METHOD method);

// One training run of `cycles` cycles (cycles >= 0) by settings.Method over the data's "X norm" /
// "Y norm" columns, the held-out rows left out. `start` is the "Start" box: read before the first
// learning step, which it makes a start-over (the weights re-drawn by the network's
// Initialization, the methods' memory forgotten), and cleared then. `cycleDone(c + 1)` is called
// after every cycle; when it returns false, the run ends there. With a `watch`, the run can also
// end before any learning step (a batch method: between two chunks of rows, keeping the weights of
// its last whole update). With a goal, the training rows are evaluated after every cycle, and the
// run ends after the first cycle after which their mean normalised error (MeanNormalisedError, the
// "Chyba Y norm out" that the evaluation shows) is at most the goal. A shuffled order draws a new
// order every cycle from `memory`, seeded by a start-over from the seed (from the clock without
// one), so two series from the same start see the same orders, and a series in two runs sees the
// orders of one. A method that MethodProblem refuses ends the run at once, nothing changed, with
// TRAINING_END::Stopped.
TRAINING_END FitNetwork(NILO_NETWORK &net, TRAINING_MEMORY &memory, const TRAINING_DATA &data,
                        int cycles, bool &start, const std::function<bool(int)> &cycleDone,
                        TRAINING_WATCH *watch = nullptr, const TRAINING_SETTINGS &settings = {});
// FitNetwork with a memory of its own: a method's memory and the orders last this one run.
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
