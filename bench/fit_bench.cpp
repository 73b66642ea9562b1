// How fast each training method fits a function: for three problems, every method of ours on
// this bench's default network (logistic hidden and output, weights ±1) and on tanh / linear /
// Nguyen–Widrow, and FANN's RPROP and incremental training (tanh / linear, FANN's own
// Nguyen–Widrow), 20 seeds each: how many runs reach a mean normalised error of 0.01 and of
// 0.002 within 2 s of training, and the median cycles and seconds to each (over the runs that
// reach it), with the median seconds per cycle. The error is measured outside the timed part
// (see Run). A target whose first five runs all miss it is reported on those five. Both columns
// are scaled to 0..1 as the data table does it. Two runs go side by side, so that the program
// ends within 5 minutes on two cores.
//
// Settings: on-line back-propagation at the defaults (rate 0.1, momentum 0.5; FANN's the same);
// Adam with a step size of 0.01 and mini-batches of 32 rows; RPROP and Levenberg–Marquardt have
// none. One thread for our methods, as FANN has one.
#include "Nilo.h"
#include "NiloMethods.h"
#include "Timing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <doublefann.h>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct PROBLEM {
  const char *Name;
  const char *Shape;
  double From, To, Step;
  double (*F)(double);
};

const PROBLEM Problems[] = {
    {"sin-1-8-1", "1-8-1", 0.0, 6.3, 0.1, [](double x) { return std::sin(x); }},
    {"xsinx-1-16-1", "1-16-1", -5.0, 5.0, 0.1, [](double x) { return x * std::sin(x); }},
    {"damped-1-32-1", "1-32-1", 0.0, 10.0, 0.01,
     [](double x) { return std::sin(x) * std::exp(-x / 3) + x / 10; }},
};

// The sweep's rows, both columns scaled to 0..1.
struct DATA {
  std::vector<double> X, Y;
};
DATA Sweep(const PROBLEM &p)
{
  DATA d;
  const int steps = static_cast<int>(std::lround((p.To - p.From) / p.Step));
  for (int i = 0; i <= steps; ++i) {
    const double x = p.From + i * p.Step;
    d.X.push_back(x);
    d.Y.push_back(p.F(x));
  }
  for (std::vector<double> *column : {&d.X, &d.Y}) {
    const auto [low, high] = std::minmax_element(column->begin(), column->end());
    const double from = *low, span = *high - *low;
    for (double &v : *column)
      v = (v - from) / span;
  }
  return d;
}

// One way to train: a start from a seed, one timed cycle, and the error outside the timing.
class FITTER
{
public:
  virtual ~FITTER() = default;
  virtual void Start(unsigned seed) = 0;
  virtual void Cycle() = 0;
  virtual double Error() = 0; // mean |y - answer| over the rows
};

class OURS : public FITTER
{
public:
  OURS(const PROBLEM &p, const DATA &d, TRAINING_METHOD method, bool tanhLinearNw) : Data(d)
  {
    Net.Build(p.Shape);
    if (tanhLinearNw) {
      Net.HiddenActivation = NILO_ACTIVATION::Tanh;
      Net.OutputActivation = NILO_ACTIVATION::Linear;
      Net.Initialization = NILO_INITIALIZATION::NguyenWidrow;
    }
    if (method == TRAINING_METHOD::Adam)
      Net.LearningRate = 0.01;
    Settings.Method = method;
    Order.resize(d.X.size());
    std::iota(Order.begin(), Order.end(), 0);
  }
  void Start(unsigned seed) override
  {
    SeedRandomWeights(seed);
    Net.RandomizeWeights();
    Net.SampleCount = 0;
    Trainer.Reset();
  }
  void Cycle() override
  {
    const NILO_ROWS rows{Data.X.data(), Data.Y.data(), static_cast<int>(Data.X.size()), 1, 1};
    Trainer.Cycle(Net, rows, Order, Settings, {});
  }
  double Error() override
  {
    NILO_DATA input(1), output;
    double sum = 0;
    for (size_t i = 0; i < Data.X.size(); ++i) {
      input.Set(0, Data.X[i]);
      Net.Compute(input, output);
      sum += std::fabs(Data.Y[i] - output.Get(0));
    }
    return sum / Data.X.size();
  }

private:
  const DATA &Data;
  NILO_NETWORK Net;
  NILO_TRAINER Trainer{1};
  TRAINING_METHOD_SETTINGS Settings;
  std::vector<int> Order;
};

class FANN : public FITTER
{
public:
  FANN(const PROBLEM &p, const DATA &d, fann_train_enum algorithm) : Algorithm(algorithm)
  {
    NILO_NETWORK shape;
    shape.Build(p.Shape);
    for (const NILO_LAYER &layer : shape.Layers)
      Sizes.push_back(static_cast<unsigned>(layer.NeuronCount));
    Train = fann_create_train(static_cast<unsigned>(d.X.size()), 1, 1);
    for (size_t i = 0; i < d.X.size(); ++i) {
      Train->input[i][0] = d.X[i];
      Train->output[i][0] = d.Y[i];
    }
  }
  ~FANN() override
  {
    if (Ann)
      fann_destroy(Ann);
    fann_destroy_train(Train);
  }
  void Start(unsigned seed) override
  {
    if (Ann)
      fann_destroy(Ann);
    std::srand(seed); // FANN draws its weights from rand()
    Ann = fann_create_standard_array(static_cast<unsigned>(Sizes.size()), Sizes.data());
    fann_set_training_algorithm(Ann, Algorithm);
    fann_set_learning_rate(Ann, 0.1f);
    fann_set_learning_momentum(Ann, 0.5f);
    // Steepness 1 makes FANN_SIGMOID_SYMMETRIC tanh(x) and FANN_LINEAR x itself.
    fann_set_activation_function_hidden(Ann, FANN_SIGMOID_SYMMETRIC);
    fann_set_activation_function_output(Ann, FANN_LINEAR);
    fann_set_activation_steepness_hidden(Ann, 1.0);
    fann_set_activation_steepness_output(Ann, 1.0);
    fann_set_train_error_function(Ann, FANN_ERRORFUNC_LINEAR);
    fann_init_weights(Ann, Train); // FANN's Nguyen–Widrow
  }
  void Cycle() override { fann_train_epoch(Ann, Train); }
  double Error() override
  {
    double sum = 0;
    for (unsigned i = 0; i < Train->num_data; ++i)
      sum += std::fabs(Train->output[i][0] - fann_run(Ann, Train->input[i])[0]);
    return sum / Train->num_data;
  }

private:
  fann_train_enum Algorithm;
  std::vector<unsigned> Sizes;
  fann_train_data *Train = nullptr;
  fann *Ann = nullptr;
};

constexpr double Targets[] = {0.01, 0.002};
constexpr int TargetCount = std::size(Targets);
constexpr int Seeds = 20;
constexpr int SeedsBeforeGivingUp = 5;
constexpr double SecondsPerRun = 2.0;
constexpr int Cores = 2; // runs side by side, each on one thread

// The weight generator and FANN's rand() are program-wide: starts take turns.
std::mutex Starting;

double Seconds(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One run from one seed: training cycles until every target asked for is reached or the time
// is up, with the cycles and seconds at which each target was first reached (-1: not reached).
// The error is checked after each of the first 1,000 cycles; after that, as often as costs a
// tenth of the training time (a check can cost as much as a cycle), so that a count above 1,000
// may be a few cycles high.
struct RUN {
  int Cycles = 0;
  double Seconds = 0;
  int TargetCycles[TargetCount];
  double TargetSeconds[TargetCount];
};
RUN Run(FITTER &fitter, unsigned seed, const bool (&wanted)[TargetCount])
{
  constexpr int EveryCycle = 1000;
  {
    std::lock_guard<std::mutex> lock(Starting);
    fitter.Start(seed);
  }
  RUN run;
  std::fill(std::begin(run.TargetCycles), std::end(run.TargetCycles), -1);
  double checking = 0; // seconds spent on checks
  int checks = 0, unchecked = 0;
  while (run.Seconds < SecondsPerRun) {
    const auto start = std::chrono::steady_clock::now();
    fitter.Cycle();
    run.Seconds += Seconds(start);
    ++run.Cycles;
    if (run.Cycles > EveryCycle &&
        ++unchecked < checking / checks / (0.1 * run.Seconds / run.Cycles))
      continue;
    unchecked = 0;
    const auto check = std::chrono::steady_clock::now();
    const double error = fitter.Error();
    checking += Seconds(check);
    ++checks;
    bool open = false;
    for (int t = 0; t < TargetCount; ++t) {
      if (wanted[t] && run.TargetCycles[t] < 0 && error <= Targets[t]) {
        run.TargetCycles[t] = run.Cycles;
        run.TargetSeconds[t] = run.Seconds;
      }
      open = open || (wanted[t] && run.TargetCycles[t] < 0);
    }
    if (!open)
      break;
  }
  return run;
}

// The runs of seeds first … last, Cores at a time, each core with a fitter of its own.
void RunSeeds(const std::function<std::unique_ptr<FITTER>()> &make, unsigned first, unsigned last,
              const bool (&wanted)[TargetCount], std::vector<RUN> &runs)
{
  std::atomic<unsigned> next = first;
  std::vector<std::thread> threads;
  for (int core = 0; core < Cores; ++core) {
    std::unique_ptr<FITTER> fitter;
    {
      std::lock_guard<std::mutex> lock(Starting);
      fitter = make();
    }
    threads.emplace_back([&, fitter = std::move(fitter)] {
      for (unsigned seed; (seed = next++) <= last;)
        runs[seed] = Run(*fitter, seed, wanted);
    });
  }
  for (std::thread &thread : threads)
    thread.join();
}

std::string MedianText(const std::vector<double> &values, const char *format)
{
  if (values.empty())
    return "-";
  char text[64];
  std::snprintf(text, sizeof text, format, Median(values));
  return text;
}

void Measure(const char *problem, const char *method, const char *network,
             const std::function<std::unique_ptr<FITTER>()> &make)
{
  std::vector<RUN> runs(Seeds + 1);
  bool wanted[TargetCount];
  std::fill(std::begin(wanted), std::end(wanted), true);
  // The first five runs decide which targets the others go for; a sixth keeps the second
  // core busy meanwhile, and counts only for the targets that stay.
  const unsigned firstRound = (SeedsBeforeGivingUp + Cores - 1) / Cores * Cores;
  RunSeeds(make, 1, firstRound, wanted, runs);
  int counted[TargetCount];
  bool any = false;
  for (int t = 0; t < TargetCount; ++t) {
    wanted[t] = std::any_of(runs.begin() + 1, runs.begin() + 1 + SeedsBeforeGivingUp,
                            [t](const RUN &run) { return run.TargetCycles[t] >= 0; });
    counted[t] = wanted[t] ? Seeds : SeedsBeforeGivingUp;
    any = any || wanted[t];
  }
  if (any)
    RunSeeds(make, firstRound + 1, Seeds, wanted, runs);

  std::vector<double> cycleSeconds;
  for (int seed = 1; seed <= (any ? Seeds : SeedsBeforeGivingUp); ++seed)
    cycleSeconds.push_back(runs[seed].Seconds / runs[seed].Cycles);
  for (int t = 0; t < TargetCount; ++t) {
    std::vector<double> cycles, seconds;
    for (int seed = 1; seed <= counted[t]; ++seed)
      if (runs[seed].TargetCycles[t] >= 0) {
        cycles.push_back(runs[seed].TargetCycles[t]);
        seconds.push_back(runs[seed].TargetSeconds[t]);
      }
    std::printf("fit problem=%s method=%s network=%s target=%g reached=%zu/%d median_cycles=%s "
                "median_seconds=%s cycle_seconds=%.3g\n",
                problem, method, network, Targets[t], cycles.size(), counted[t],
                MedianText(cycles, "%.0f").c_str(), MedianText(seconds, "%.3g").c_str(),
                Median(cycleSeconds));
  }
  std::fflush(stdout);
}

} // namespace

int main()
{
  const struct {
    const char *Name;
    TRAINING_METHOD Method;
  } methods[] = {{"online", TRAINING_METHOD::Online},
                 {"rprop", TRAINING_METHOD::Rprop},
                 {"adam", TRAINING_METHOD::Adam},
                 {"lm", TRAINING_METHOD::LevenbergMarquardt}};
  for (const PROBLEM &problem : Problems) {
    const DATA data = Sweep(problem);
    for (const auto &method : methods)
      for (const bool tanhLinearNw : {false, true})
        Measure(problem.Name, method.Name, tanhLinearNw ? "tanh-linear-nw" : "default",
                [&] { return std::make_unique<OURS>(problem, data, method.Method, tanhLinearNw); });
    for (const auto &[name, algorithm] : {std::pair{"fann-rprop", FANN_TRAIN_RPROP},
                                          std::pair{"fann-incremental", FANN_TRAIN_INCREMENTAL}})
      Measure(problem.Name, name, "tanh-linear-nw",
              [&] { return std::make_unique<FANN>(problem, data, algorithm); });
  }
  return 0;
}
