/*
 * Trains a network for every combination of a grid of settings and every starting seed, on several
 * threads, and picks the best by error. One series number stands for both the grid point and the
 * start, so SeriesTexts rebuilds a series' settings from its number alone. SweepProblem checks
 * what the later code relies on, such as at least one start and a value on each axis. The workers
 * share a counter that hands out series, a lock over the finished results and a stop flag, while
 * Progress reads their step counters. The last functions choose among finished series or logged
 * lines and put a winner into the bench.
 */
#include "Sweep.h"

#include "Evaluation.h"
#include "Generation.h"
#include "Nilo.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <random>
#include <sched.h>
#include <thread>
#include <tuple>
#include <utility>

namespace
{
const char *const SweepSizeMessage = "S\xE9rie pokus\xF9 mus\xED m\xEDt 1 a\x9E 1000000 pokus\xF9.";

int64_t Nanoseconds()
{
  // The steady clock does not jump when the system time is set, so differences of two readings are
  // true durations.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The grid's size: the product of the axes' sizes, past MaxSweepSeries counted as one more.
int64_t GridSize(const SWEEP &sweep)
{
  int64_t size = 1;
  // Capping after each axis, not once at the end, keeps a long list of axes from overflowing the
  // product. No axes give 1, an axis without values gives 0.
  for (const SWEEP_AXIS &axis : sweep.Axes)
    size = std::min(size * int64_t(axis.Values.size()), MaxSweepSeries + 1);
  return size;
}
} // namespace

int CoreCount()
{
  // The affinity mask counts the cores this process may run on, which can be fewer than the
  // machine has. The fallback may report 0 for unknown, hence the lower bound of 1.
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) == 0)
    return std::max(CPU_COUNT(&cores), 1);
  return std::max(int(std::thread::hardware_concurrency()), 1);
}

const std::vector<SWEEP_SETTING> &SweepSettings()
{
  // Built once and kept for the program's life, so pointers to its elements stay good. Each
  // function returns a reference into the texts it is given, which lets SeriesTexts write through
  // it.
  static const std::vector<SWEEP_SETTING> settings = {
      {"--shape", [](SERIES_TEXTS &texts) -> std::string & { return texts.Shape; }},
      {"--rate", [](SERIES_TEXTS &texts) -> std::string & { return texts.Settings.Rate; }},
      {"--momentum", [](SERIES_TEXTS &texts) -> std::string & { return texts.Settings.Momentum; }},
      {"--test-share",
       [](SERIES_TEXTS &texts) -> std::string & { return texts.Settings.TestShare; }},
      {"--goal", [](SERIES_TEXTS &texts) -> std::string & { return texts.Settings.Goal; }},
      {"--validation-share",
       [](SERIES_TEXTS &texts) -> std::string & { return texts.Settings.ValidationShare; }},
      {"--max-fails", [](SERIES_TEXTS &texts) -> std::string & { return texts.Settings.MaxFails; }},
      {"--method",
       [](SERIES_TEXTS &texts) -> std::string & {
         return ChoiceText(texts.Settings, CHOICE::Method);
       }},
      {"--hidden-activation",
       [](SERIES_TEXTS &texts) -> std::string & {
         return ChoiceText(texts.Settings, CHOICE::HiddenActivation);
       }},
      {"--output-activation",
       [](SERIES_TEXTS &texts) -> std::string & {
         return ChoiceText(texts.Settings, CHOICE::OutputActivation);
       }},
      {"--initial-weights",
       [](SERIES_TEXTS &texts) -> std::string & {
         return ChoiceText(texts.Settings, CHOICE::InitialWeights);
       }},
      {"--order",
       [](SERIES_TEXTS &texts) -> std::string & {
         return ChoiceText(texts.Settings, CHOICE::Order);
       }},
      {"--adam-batch",
       [](SERIES_TEXTS &texts) -> std::string & { return texts.Settings.AdamBatch; }},
  };
  return settings;
}

const SWEEP_SETTING *SweepSetting(const std::string &option)
{
  for (const SWEEP_SETTING &setting : SweepSettings())
    if (setting.Option == option)
      return &setting;
  return nullptr;
}

// Starts multiply the grid: axes of 3 and 2 values with 4 starts make 24 series. A negative number
// of starts counts as 0, which SweepProblem then refuses.
int64_t SweepSize(const SWEEP &sweep)
{
  return std::min(GridSize(sweep) * std::max(sweep.Starts, 0), MaxSweepSeries + 1);
}

// Reads the number as mixed digits, the start changing fastest, then the last axis. With 2 starts
// and axes of 2 and 3 values, series 9 is point 4: the last axis takes value 4 % 3 = 1, the first
// takes value 4 / 3 = 1. Starts must not be 0, nor any axis empty.
SERIES_TEXTS SeriesTexts(const SWEEP &sweep, int64_t series)
{
  SERIES_TEXTS texts = sweep.Texts;
  int64_t point = series / sweep.Starts;
  for (auto axis = sweep.Axes.rbegin(); axis != sweep.Axes.rend(); ++axis) {
    const auto size = int64_t(axis->Values.size());
    axis->Setting->Text(texts) = axis->Values[size_t(point % size)];
    point /= size;
  }
  return texts;
}

std::string SweepProblem(const SWEEP &sweep, const NILO_BENCH &bench)
{
  const int64_t size = SweepSize(sweep);
  // This comes before the loop below because a size of at least 1 proves that Starts is positive
  // and no axis is empty, as SeriesTexts needs.
  if (size < 1 || size > MaxSweepSeries || sweep.Runs < 1)
    return SweepSizeMessage;
  if (sweep.Cycles < 0)
    return BadCycleCountMessage;
  // Every combination, as a run of it would be refused: a setting's rule may hang on another's.
  for (int64_t series = 0; series < size; series += sweep.Starts) {
    // One series for each grid point is enough, since the starts of a point differ only in their
    // seed.
    const SERIES_TEXTS texts = SeriesTexts(sweep, series);
    if (std::string problem = ShapeProblem(texts.Shape); !problem.empty())
      return problem;
    // New for each combination, so that nothing read for the one before can affect the verdict.
    NILO_NETWORK net;
    EXPERIMENT experiment;
    if (std::string problem = ReadExperiment(texts.Settings, net, experiment); !problem.empty())
      return problem;
  }
  if (!TableHasData(bench.Table))
    return NoDataMessage;
  return {};
}

// The same seed gives the same list, and a longer list begins with the shorter one: raising the
// number of starts keeps the earlier ones.
std::vector<uint32_t> StartSeeds(uint32_t seed, int starts)
{
  std::mt19937 generator(seed);
  std::vector<uint32_t> seeds;
  for (int start = 0; start < starts; ++start)
    seeds.push_back(uint32_t(generator()));
  return seeds;
}

uint32_t NewSweepSeed()
{
  return std::random_device()();
}

std::vector<std::string> SweepValues(const std::string &list)
{
  std::vector<std::string> values;
  std::string value;
  // The added space ends the last value, so the loop needs no extra step after it. "0,1; 0,2"
  // gives two values, as a comma does not separate.
  for (const char c : list + ' ') {
    // The cast matters for accented bytes: isspace is undefined for a negative char.
    if (c == ';' || std::isspace(static_cast<unsigned char>(c))) {
      if (!value.empty())
        values.push_back(std::exchange(value, {}));
    } else {
      value += c;
    }
  }
  // A blank list is one empty value, not none, so the axis still has a point and the setting's own
  // check judges the empty text.
  if (values.empty())
    values.emplace_back();
  return values;
}

NILO_SWEEP::NILO_SWEEP(const NILO_BENCH &bench, SWEEP sweep, int threads)
    : Sweep(std::move(sweep)), Source(bench.Source), Columns(TrainingData(bench.Table, {})),
      Seeds(StartSeeds(Sweep.Seed, Sweep.Starts)), Count(SweepSize(Sweep)),
      Workers(size_t(
          std::clamp<int64_t>(threads > 0 ? threads : CoreCount(), 1, std::max<int64_t>(Count, 1))))
{
  for (WORKER &worker : Workers) {
    // The callback holds `this`, and the watch points at a member, so the object must stay where
    // it is while workers run.
    worker.Watch.KeepGoing = [this] { return !Cancelled(&Stopping); };
    worker.Watch.Stopping = &Stopping;
  }
  // The steps of every series, those of the series of one test share counted once.
  std::map<double, double> stepsOfShare;
  for (int64_t series = 0; series < Count; series += Sweep.Starts) {
    double share = 0;
    SettingIn(SETTING::TestShare, SeriesTexts(Sweep, series).Settings.TestShare, share);
    auto [steps, added] = stepsOfShare.try_emplace(share, 0.0);
    if (added) {
      const TRAINING_DATA data{Columns.X, {}, ChooseTestRows(int(Columns.X.size()), share)};
      // Steps are training rows times cycles times runs: 100 rows with 20 held out, 50 cycles and
      // 3 runs give 12000. A series that ends early is still counted in full.
      steps->second = RunSteps(data, Sweep.Cycles) * Sweep.Runs;
    }
    TotalSteps += steps->second * Sweep.Starts;
  }
}

// Results come back in series order, without those a stop cut short. While workers run, seriesDone
// is called under the lock, on whichever thread filled the gap, so calls never overlap but must
// not be slow.
std::vector<SERIES_RESULT>
NILO_SWEEP::Run(const std::function<void(const SERIES_RESULT &)> &seriesDone)
{
  BeganAt = Nanoseconds();
  std::vector<std::optional<SERIES_RESULT>> finished(static_cast<size_t>(Count));
  std::atomic<int64_t> next = 0;
  std::mutex delivering; // over `finished`, `delivered` and the calls of seriesDone
  int64_t delivered = 0;
  std::exception_ptr failure;
  const auto work = [&](WORKER &worker) {
    try {
      // The stop is checked before a number is taken; each number goes to one worker only.
      for (int64_t series; !Cancelled(&Stopping) && (series = next++) < Count;) {
        std::optional<SERIES_RESULT> result = RunSeries(series, worker);
        if (!result)
          continue;
        const std::lock_guard lock(delivering);
        finished[size_t(series)] = std::move(result);
        ++Done;
        // Delivers the unbroken front of finished series. If they finish as 0, 2, 1, then 2 waits
        // and is delivered right after 1.
        for (; delivered < Count && finished[size_t(delivered)]; ++delivered)
          if (seriesDone)
            seriesDone(*finished[size_t(delivered)]);
      }
    } catch (...) {
      // An exception leaving a thread would end the program, so the first is kept for the caller
      // and the others are stopped. Unwinding has already released the lock if seriesDone threw.
      const std::lock_guard lock(delivering);
      if (!failure)
        failure = std::current_exception();
      Stop();
    }
  };
  {
    // The calling thread is worker 0, so one worker starts no thread. Leaving this block joins the
    // pool, after which `finished` and `failure` are read without the lock.
    std::vector<std::jthread> pool;
    for (size_t w = 1; w < Workers.size(); ++w)
      pool.emplace_back(work, std::ref(Workers[w]));
    work(Workers[0]);
  }
  if (failure)
    std::rethrow_exception(failure);

  std::vector<SERIES_RESULT> results;
  for (int64_t series = 0; series < Count; ++series) {
    std::optional<SERIES_RESULT> &result = finished[size_t(series)];
    if (!result)
      continue;
    if (series >= delivered && seriesDone) // after a stop: beyond a series that it cut short
      seriesDone(*result);
    results.push_back(std::move(*result));
  }
  return results;
}

void NILO_SWEEP::Stop()
{
  // Set before Attention: training calls KeepGoing only once it sees Attention, and KeepGoing then
  // looks at this flag. Run does not clear it.
  Stopping = true;
  for (WORKER &worker : Workers)
    worker.Watch.Attention = true;
}

SWEEP_PROGRESS NILO_SWEEP::Progress() const
{
  // -1 means that no estimate is possible yet: Run has not begun or no step is counted.
  SWEEP_PROGRESS progress{Done, Count, -1};
  double steps = double(FinishedSteps);
  // A worker's part is its series' earlier runs plus the run in progress. After 10 s with 2000 of
  // 12000 steps, 50 s are left.
  for (const WORKER &worker : Workers)
    steps += double(worker.StepsBefore) + double(worker.Watch.Steps);
  if (progress.Done == progress.Count)
    progress.SecondsLeft = 0;
  else if (const int64_t began = BeganAt; began != 0 && steps > 0)
    progress.SecondsLeft =
        std::max(SecondsLeft(double(Nanoseconds() - began) * 1e-9, steps, TotalSteps), 0LL);
  return progress;
}

std::optional<SERIES_RESULT> NILO_SWEEP::RunSeries(int64_t series, WORKER &worker)
{
  const int64_t began = Nanoseconds();
  SERIES_RESULT result;
  result.Series = series;
  result.Texts = SeriesTexts(Sweep, series);
  // Start k has the same seed at every grid point, so combinations are compared from equal seeds.
  const uint32_t seed = Seeds[size_t(series % Sweep.Starts)];
  auto net = std::make_shared<NILO_NETWORK>();
  // As NILO_BENCH::Build with a seed: a series of no step keeps its seed's weights too.
  net->Build(result.Texts.Shape);
  SeedRandomWeights(seed);
  net->RandomizeWeights();
  EXPERIMENT experiment;
  ReadExperiment(result.Texts.Settings, *net, experiment);
  // The first run starts over, as after "VytvoÅit sÃ­Å¥"; each run ends in an evaluation, as
  // a run in the window and in nilofce-train does.
  RUN_JOB job{
      net,
      {Columns.X, Columns.Y,
       ChooseTestRows(int(Columns.X.size()), experiment.TestShare, experiment.ValidationShare)},
      Sweep.Cycles,
      true,
      {experiment.Goal, seed, experiment.Method},
      experiment.MaxFails,
      std::make_shared<TRAINING_MEMORY>(1)};
  RUN_LOG_LINE &line = result.Line;
  // The curve begins with the network the first step starts from, as the window's does.
  if (const std::optional<CURVE_POINT> start = StartPoint(job, &Stopping))
    line.Curve.push_back(*start);
  else if (Cancelled(&Stopping))
    return std::nullopt;
  int cycles = 0, cyclesBefore = 0;
  const auto cycleDone = [&](int cycle) {
    // Training counts cycles from 1 in each run; the curve counts them over the series. After a
    // run of 50, cycle 10 of the next is 60.
    cycles = cyclesBefore + cycle;
    return true;
  };
  double trainingSeconds = 0;
  for (int run = 0; run < Sweep.Runs; ++run) {
    const int64_t runBegan = Nanoseconds();
    const RUN_DONE done = ::Run(job, cycleDone, &worker.Watch);
    // Only training time goes into the curve, while the line's Seconds below also cover setup and
    // evaluations.
    trainingSeconds += double(Nanoseconds() - runBegan) * 1e-9;
    cyclesBefore = cycles;
    if (done.End == TRAINING_END::Stopped)
      return std::nullopt;
    // Once a step has been made this is false, so the next run goes on from the trained weights
    // instead of drawing new ones.
    job.Start = done.StartLeft;
    job.Memory = done.Memory;
    // The next run sets Steps back to 0, so this run's steps move to StepsBefore first.
    const long long steps = worker.Watch.Steps.exchange(0);
    worker.StepsBefore += steps;
    CURVE_POINT point{
        .Samples = net->SampleCount, .Cycles = double(cycles), .Seconds = trainingSeconds};
    point.Error =
        MeanNormalisedError(*net, job.Data, &point.TestError, &Stopping, &point.ValidationError);
    // NaN alone may come from a network that has overflowed, which is a result to keep; only
    // together with a stop does it mean a cancelled evaluation.
    if (std::isnan(point.Error) && Cancelled(&Stopping))
      return std::nullopt;
    line.Curve.push_back(point);
    if (done.End == TRAINING_END::ValidationStopped)
      break;
    if (done.End == TRAINING_END::GoalReached) {
      result.GoalReached = true;
      break;
    }
  }
  worker.StepsBefore = 0;
  // Credits the planned steps even if the goal or validation ended the series early, so the
  // skipped ones do not stay in the time left.
  FinishedSteps += std::llround(RunSteps(job.Data, Sweep.Cycles) * Sweep.Runs);

  line.Shape = ShapeText(LayerSizes(*net));
  line.Source = Source;
  line.Rate = net->LearningRate;
  line.Momentum = net->Momentum;
  line.TestShare = experiment.TestShare;
  line.ValidationShare = experiment.ValidationShare;
  line.Learning = ExperimentTexts(*net, experiment);
  line.Seed = seed;
  line.Samples = line.Curve.back().Samples;
  line.Error = line.Curve.back().Error;
  line.TestError = line.Curve.back().TestError;
  line.Seconds = double(Nanoseconds() - began) * 1e-9;
  // Otherwise the network is freed on return, and a long sweep holds only texts and curves.
  if (Sweep.KeepNetworks)
    result.Net = std::move(net);
  return result;
}

SWEEP BestOfStartsSweep(const SERIES_TEXTS &texts, int starts, uint32_t seed, int cycles, int runs)
{
  // Without axes the grid is a single point, so the series are just the starts. Networks are kept
  // because TakeBestStart moves the winner's into the bench.
  return {.Texts = texts,
          .Axes = {},
          .Starts = starts,
          .Seed = seed,
          .Cycles = cycles,
          .Runs = runs,
          .KeepNetworks = true};
}

double ChoiceError(const RUN_LOG_LINE &line)
{
  // The one place that sets the measure for choosing; TestError has no say in it.
  return line.Error;
}

double ChoiceError(const SERIES_RESULT &result)
{
  return ChoiceError(result.Line);
}

int LowestError(const std::vector<double> &errors)
{
  int best = -1;
  for (int i = 0; i < int(errors.size()); ++i) {
    const double error = errors[size_t(i)], bestError = best < 0 ? NAN : errors[size_t(best)];
    // Comparisons with NaN are false, so the last clause lets a number replace a NaN. {NaN, 0.3,
    // 0.2, 0.2} gives 2: ties keep the earlier index. All NaN gives 0, an empty list -1.
    if (best < 0 || error < bestError || (std::isnan(bestError) && !std::isnan(error)))
      best = i;
  }
  return best;
}

// The result is an index into `results`, not a series number; the two differ when a stop left
// gaps.
int BestStart(const std::vector<SERIES_RESULT> &results)
{
  std::vector<double> errors;
  for (const SERIES_RESULT &result : results)
    errors.push_back(ChoiceError(result));
  return LowestError(errors);
}

std::vector<char> BestOfEachSetting(const std::vector<RUN_LOG_LINE> &lines)
{
  using SETTING_KEY = std::tuple<std::string, std::string, std::string, std::string, std::string,
                                 double, double, double>;
  // The two vectors run in parallel, so the index LowestError finds in Errors leads through Lines
  // to the line's place in the log.
  struct STARTS {
    std::vector<size_t> Lines;
    std::vector<double> Errors;
  };
  std::map<SETTING_KEY, STARTS> settings;
  for (size_t i = 0; i < lines.size(); ++i) {
    const RUN_LOG_LINE &line = lines[i];
    if (line.Continued)
      continue;
    STARTS &starts = settings[{line.Shape, line.Source.Formula, line.Source.From, line.Source.To,
                               line.Source.Step, line.Rate, line.Momentum, line.TestShare}];
    starts.Lines.push_back(i);
    starts.Errors.push_back(ChoiceError(line));
  }
  // One flag for each line. A setting with a single start gets no mark, as there was nothing to
  // choose from.
  std::vector<char> best(lines.size(), 0);
  for (const auto &[setting, starts] : settings)
    if (starts.Lines.size() > 1)
      best[starts.Lines[size_t(LowestError(starts.Errors))]] = 1;
  return best;
}

void TakeBestStart(NILO_BENCH &bench, SERIES_RESULT best)
{
  // `best` must hold a network, so its sweep ran with KeepNetworks. The move comes first because
  // ReadExperiment works on the network now in the bench.
  bench.Net = std::move(*best.Net);
  ReadExperiment(best.Texts.Settings, bench.Net, bench.Experiment);
  bench.TestRows = ChooseTestRows(bench.Table.RowCount(), bench.Experiment.TestShare);
  // Seed and sizes together let a later start-over with the same start draw these weights again.
  bench.LastSeed = best.Line.Seed;
  bench.LastSeedSizes = LayerSizes(bench.Net);
  bench.NetworkFile.clear(); // a new network, as after a build
  bench.NetworkChanged = true;
  // With no series in progress, the next run begins one of its own in the log.
  bench.Series.reset();
}
