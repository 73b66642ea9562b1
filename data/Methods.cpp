/*
 * Trains a network on paired x and y values for up to a given number of cycles, after checking
 * that the chosen method can handle its weight count. Each cycle hands the trainer a row order and
 * a pair of callbacks: one decides whether a step may run and performs a pending start-over, the
 * other gathers errors. Between cycles the caller's callback is asked first, then the goal is
 * tested.
 */
#include "Methods.h"

#include "Nilo.h"

#include <chrono>
#include <numeric>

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

TRAINING_END FitNetwork(NILO_NETWORK &net, NILO_TRAINER &trainer, const std::vector<double> &x,
                        const std::vector<double> &y, int cycles, bool &start,
                        const std::function<bool(int)> &cycleDone, TRAINING_WATCH *watch,
                        const TRAINING_SETTINGS &settings, const TRAINING_METHOD_SETTINGS &method)
{
  // Refused before anything is touched, so the weights and a pending start stay as they were.
  if (!MethodProblem(net, method.Method).empty())
    return TRAINING_END::Stopped;
  // Surplus values in the longer vector are ignored.
  const int rows = static_cast<int>(std::min(x.size(), y.size()));
  const bool answers = net.LayerCount >= 2 && net.Layers.back().NeuronCount > 0;
  const bool goal = settings.Goal > 0 && answers;

  double cycleError = 0;
  NILO_CYCLE_WATCH cycleWatch;
  // As in TrainNetwork, the start-over opens the first learning step that the watch lets go.
  cycleWatch.KeepGoing = [&] {
    if (watch && watch->Attention.load(std::memory_order_relaxed) && !watch->KeepGoing())
      return false;
    // A stop before the first step keeps the old weights and leaves start set for the next call.
    if (start) {
      if (settings.Seed)
        SeedRandomWeights(*settings.Seed);
      net.RandomizeWeights();
      net.SampleCount = 0.0;
      trainer.Reset();
      start = false;
    }
    return true;
  };
  cycleWatch.Errors = [&cycleError, watch](double errorSum, int steps) {
    // Restarts with each cycle for the goal test, while the watch's sums run on across cycles.
    cycleError += errorSum;
    if (watch) {
      watch->ErrorSum += errorSum;
      watch->ErrorSteps += steps;
    }
  };
  const NILO_ROWS table{x.data(), y.data(), rows, 1, 1};

  // Orders of their own generator, so that shuffling draws nothing from the weights' one.
  NILO_RANDOM orders;
  orders.Seed(settings.Seed ? *settings.Seed ^ 0x9e3779b97f4a7c15ULL
                            : std::chrono::system_clock::now().time_since_epoch().count());
  std::vector<int> order(rows);

  for (int cycle = 0; cycle < cycles; ++cycle) {
    // Refilled each cycle, so a shuffle never builds on the previous one.
    std::iota(order.begin(), order.end(), 0);
    if (method.Order == TRAINING_ORDER::Shuffled)
      for (int i = rows - 1; i > 0; --i) // Fisher–Yates
        std::swap(order[i], order[orders.Below(static_cast<uint32_t>(i) + 1)]);
    cycleError = 0;
    if (trainer.Cycle(net, table, order, method, cycleWatch) != NILO_CYCLE_END::Done)
      return TRAINING_END::Stopped;
    if (cycleDone && !cycleDone(cycle + 1))
      return TRAINING_END::Stopped;
    // Mean error per row: a sum of 2 over 8 rows gives 0.25, which meets a goal of 0.25.
    if (goal && rows > 0 && cycleError / rows <= settings.Goal)
      return TRAINING_END::GoalReached;
  }
  return TRAINING_END::Done;
}
