// Trains our network and FANN side by side on the default data set (y = sin(x) on 0 … 6.3 in
// steps of 0.1, both columns scaled to 0..1) with the same algorithm: on-line back-propagation,
// learning rate 0.1, momentum 0.5, logistic activation. Prints one line per shape with the
// median time per learning step of each and their ratio. Then one line per training method:
// its cycle over 10,000 rows on all cores, on two and on one, and the longest time between two
// of the cycle's questions whether to go on (what a stop may have to wait).
#include "Nilo.h"
#include "NiloMethods.h"
#include "Timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <doublefann.h>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Sample {
  double x, y;
};

// The 64 rows of the default sweep, normalised like the data table does it.
std::vector<Sample> DefaultData()
{
  std::vector<Sample> rows;
  for (double x = 0.0; x <= 6.3; x += 0.1)
    rows.push_back({x, std::sin(x)});
  auto [minX, maxX] =
      std::minmax_element(rows.begin(), rows.end(), [](auto &a, auto &b) { return a.x < b.x; });
  auto [minY, maxY] =
      std::minmax_element(rows.begin(), rows.end(), [](auto &a, auto &b) { return a.y < b.y; });
  const double x0 = minX->x, xSpan = maxX->x - x0, y0 = minY->y, ySpan = maxY->y - y0;
  for (Sample &s : rows)
    s = {(s.x - x0) / xSpan, (s.y - y0) / ySpan};
  return rows;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double TrainOurs(const std::string &shape, const std::vector<Sample> &rows, int cycles)
{
  NILO_NETWORK net;
  net.Build(shape);
  NILO_DATA input(1), target(1);
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < cycles; ++c)
    for (const Sample &s : rows) {
      input.Set(0, s.x);
      target.Set(0, s.y);
      net.Learn(input, target, 1);
    }
  return Seconds(start);
}

double TrainFann(const std::vector<unsigned> &sizes, const std::vector<Sample> &rows, int cycles)
{
  fann *ann = fann_create_standard_array(static_cast<unsigned>(sizes.size()), sizes.data());
  fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
  fann_set_learning_rate(ann, 0.1f);
  fann_set_learning_momentum(ann, 0.5f);
  // Steepness 0.5 makes FANN_SIGMOID the logistic function 1 / (1 + e^-x).
  fann_set_activation_function_hidden(ann, FANN_SIGMOID);
  fann_set_activation_function_output(ann, FANN_SIGMOID);
  fann_set_activation_steepness_hidden(ann, 0.5);
  fann_set_activation_steepness_output(ann, 0.5);
  fann_set_train_error_function(ann, FANN_ERRORFUNC_LINEAR);
  fann_type input[1], target[1];
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < cycles; ++c)
    for (const Sample &s : rows) {
      input[0] = s.x;
      target[0] = s.y;
      fann_train(ann, input, target);
    }
  const double seconds = Seconds(start);
  fann_destroy(ann);
  return seconds;
}

struct Workload {
  const char *shape;
  std::vector<unsigned> sizes;
  int cycles;
};

// The second cycle of `method` from a seeded start on `threads` threads: its seconds and the
// longest gap between two questions whether to go on (from the start of the cycle to the first,
// between two, and from the last to the end).
struct CYCLE_TIME {
  double Seconds, LongestGap;
};
CYCLE_TIME TimeCycle(const char *shape, TRAINING_METHOD method, int threads,
                     const std::vector<double> &x, const std::vector<double> &y)
{
  NILO_NETWORK net;
  net.Build(shape);
  net.HiddenActivation = NILO_ACTIVATION::Tanh;
  net.OutputActivation = NILO_ACTIVATION::Linear;
  net.Initialization = NILO_INITIALIZATION::NguyenWidrow;
  SeedRandomWeights(1);
  net.RandomizeWeights();
  NILO_TRAINER trainer(threads);
  TRAINING_METHOD_SETTINGS settings;
  settings.Method = method;
  settings.AdamBatch = 1000; // batches large enough to share out
  std::vector<int> order(x.size());
  std::iota(order.begin(), order.end(), 0);
  const NILO_ROWS rows{x.data(), y.data(), static_cast<int>(x.size()), 1, 1};
  auto last = std::chrono::steady_clock::now();
  double longest = 0;
  NILO_CYCLE_WATCH watch;
  watch.KeepGoing = [&] {
    longest = std::max(longest, Seconds(last));
    last = std::chrono::steady_clock::now();
    return true;
  };
  trainer.Cycle(net, rows, order, settings, {}); // the threads started, the memory in place
  last = std::chrono::steady_clock::now();
  const auto start = last;
  trainer.Cycle(net, rows, order, settings, watch);
  longest = std::max(longest, Seconds(last));
  return {Seconds(start), longest};
}

void MethodCycles()
{
  // 10,000 rows of the default function; Levenberg–Marquardt on the largest network of this
  // kind within its limit (1-64-64-1 has 4,353 weights).
  std::vector<double> x, y;
  for (int i = 0; i < 10000; ++i) {
    x.push_back(i / 9999.0);
    y.push_back((std::sin(6.3 * i / 9999.0) + 1.0) / 2.0);
  }
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const struct {
    const char *name, *shape;
    TRAINING_METHOD method;
    int repeats;
  } methods[] = {{"online", "1-64-64-1", TRAINING_METHOD::Online, 5},
                 {"rprop", "1-64-64-1", TRAINING_METHOD::Rprop, 5},
                 {"adam", "1-64-64-1", TRAINING_METHOD::Adam, 5},
                 {"lm", "1-29-29-1", TRAINING_METHOD::LevenbergMarquardt, 3}};
  for (const auto &m : methods) {
    std::vector<double> all, two, one, gaps;
    for (int r = 0; r < m.repeats; ++r) { // alternating, as above
      for (auto [threads, times] : {std::pair{cores, &all}, {2, &two}, {1, &one}}) {
        const CYCLE_TIME t = TimeCycle(m.shape, m.method, threads, x, y);
        times->push_back(t.Seconds);
        gaps.push_back(t.LongestGap);
      }
    }
    std::printf("engine method=%s shape=%s rows=%zu cores=%d cycle_ms_all_cores=%.1f "
                "cycle_ms_two_cores=%.1f cycle_ms_one_core=%.1f speedup_all_cores=%.2f "
                "speedup_two_cores=%.2f longest_check_gap_ms=%.1f\n",
                m.name, m.shape, x.size(), cores, Median(all) * 1e3, Median(two) * 1e3,
                Median(one) * 1e3, Median(one) / Median(all), Median(one) / Median(two),
                *std::max_element(gaps.begin(), gaps.end()) * 1e3);
    std::fflush(stdout);
  }
}

} // namespace

int main()
{
  const std::vector<Sample> rows = DefaultData();
  const Workload workloads[] = {{"1-8-1", {1, 8, 1}, 1000},
                                {"1-64-64-1", {1, 64, 64, 1}, 100},
                                {"1-256-256-1", {1, 256, 256, 1}, 20}};
  constexpr int Repeats = 7; // alternating runs; the medians damp the noise of a shared machine
  for (const Workload &w : workloads) {
    const double steps = static_cast<double>(w.cycles) * rows.size();
    std::vector<double> ours, fann;
    TrainOurs(w.shape, rows, 1); // warm-up
    TrainFann(w.sizes, rows, 1);
    for (int r = 0; r < Repeats; ++r) {
      ours.push_back(TrainOurs(w.shape, rows, w.cycles) / steps * 1e9);
      fann.push_back(TrainFann(w.sizes, rows, w.cycles) / steps * 1e9);
    }
    const double oursNs = Median(ours), fannNs = Median(fann);
    std::printf("engine shape=%s steps=%.0f ours_ns_per_step=%.1f fann_ns_per_step=%.1f "
                "speedup=%.2f\n",
                w.shape, steps, oursNs, fannNs, fannNs / oursNs);
    std::fflush(stdout);
  }
  MethodCycles();
  return 0;
}
