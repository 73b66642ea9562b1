// Trains our network and FANN side by side on the default data set (y = sin(x) on 0 … 6.3 in
// steps of 0.1, both columns scaled to 0..1) with the same algorithm: on-line back-propagation,
// learning rate 0.1, momentum 0.5, logistic activation. Prints one line per shape with the
// median time per learning step of each and their ratio.
#include "Nilo.h"
#include "Timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <doublefann.h>
#include <string>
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
  return 0;
}
