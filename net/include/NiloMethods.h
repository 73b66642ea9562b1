// The training methods beside on-line back-propagation (NILO_NETWORK::Learn): RPROP, Adam and
// Levenberg–Marquardt, over the network's own arrays, with the batch descent spread over the
// cores in fixed chunks of rows added in chunk order, so that a result never depends on the
// number of cores.
#pragma once

#include "Nilo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

enum class TRAINING_METHOD {
  Online,             // NILO_NETWORK::Learn on each row in turn (rate and momentum)
  Rprop,              // iRprop−: one update per cycle from the gradient over all rows
  Adam,               // one update per mini-batch of rows (the rate is its step size)
  LevenbergMarquardt, // one accepted step per cycle from the Jacobian over all rows
};
enum class TRAINING_ORDER {
  Table,    // the rows as the table holds them
  Shuffled, // a new order every cycle (on-line and Adam; the others sum over all rows anyway)
};

// How a run trains, beside the network's own rate, momentum, activations and initialisation.
struct TRAINING_METHOD_SETTINGS {
  TRAINING_METHOD Method = TRAINING_METHOD::Online;
  TRAINING_ORDER Order = TRAINING_ORDER::Table;
  int AdamBatch = 32; // rows per Adam update; a cycle's last batch may be smaller
  bool operator==(const TRAINING_METHOD_SETTINGS &) const = default;
};

// The training rows: row r has the inputs X[r × Inputs …] and the targets Y[r × Targets …]. As
// with NILO_DATA, network inputs beyond Inputs read 0.0 and outputs beyond Targets aim at 0.0.
struct NILO_ROWS {
  const double *X = nullptr;
  const double *Y = nullptr;
  int Count = 0;
  int Inputs = 1;
  int Targets = 1;
};

// What a cycle tells the caller, always on the caller's thread.
struct NILO_CYCLE_WATCH {
  // Asked before the cycle's first step (on-line: before every step) and then at least once per
  // NILO_TRAINER::RowsPerCheck rows that the calling thread works through; false ends the cycle
  // there. Until it has said yes once, no weight has been read.
  std::function<bool()> KeepGoing;
  // Asked in its place while the network holds weights that no update has made (a trial step
  // of Levenberg–Marquardt, which may be taken back): only whether to go on, as the network is
  // then in no state to be shown or copied. None: KeepGoing is asked then too.
  std::function<bool()> KeepGoingOnTrial;
  // |target - answer| of the first output summed over `rows` rows, the answers of the forward
  // passes the method made before changing the weights; in the order the rows were taken.
  std::function<void(double errorSum, int rows)> Errors;
};

enum class NILO_CYCLE_END {
  Done,    // every row taken; SampleCount grew by the rows
  Stopped, // KeepGoing said no: the weights are those after the last whole update
  Refused, // Levenberg–Marquardt on more than MaxLevenbergMarquardtWeights: nothing changed
};

// Runs the methods and keeps their memory (RPROP's steps, Adam's moments, Levenberg–Marquardt's
// damping) from one cycle to the next, and the worker threads.
class NILO_TRAINER
{
public:
  // Above this many weights (biases included) the linear solve of a Levenberg–Marquardt step,
  // which no stop can cut short, takes too long for a stop to take effect within 0.2 s on a
  // busy machine, and one step over a thousand rows takes about a second on one core
  // (engine_bench prints the step of a network near the limit).
  static constexpr int64_t MaxLevenbergMarquardtWeights = 1000;
  static constexpr int RowsPerCheck = 256;
  // The weights and biases of layers 1 up.
  static int64_t WeightCount(const NILO_NETWORK &net);

  explicit NILO_TRAINER(int threads = 0); // 0: one per core
  ~NILO_TRAINER();
  NILO_TRAINER(const NILO_TRAINER &) = delete;
  NILO_TRAINER &operator=(const NILO_TRAINER &) = delete;

  int Threads() const;
  // Forgets the methods' memory; the next cycle starts afresh (as after a start-over). Another
  // method or another shape of network than the last cycle's does the same by itself.
  void Reset();
  // One cycle of settings.Method over the rows, visited in `order` (row indices, each once) by
  // the on-line method and Adam; RPROP and Levenberg–Marquardt sum over the rows in row order.
  // A network of fewer than two layers is left as it is.
  NILO_CYCLE_END Cycle(NILO_NETWORK &net, const NILO_ROWS &rows, std::span<const int> order,
                       const TRAINING_METHOD_SETTINGS &settings, const NILO_CYCLE_WATCH &watch);

private:
  struct STATE;
  std::unique_ptr<STATE> State;
};
