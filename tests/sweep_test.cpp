// Sweeps: a grid of series that gives, on any number of threads, what the same series give one
// by one through the bench's steps; a stop that keeps the finished series; the best of several
// starts; the job file run by nilofce-train --jobs and by a shell, read back; the refused job
// lines; and the log of runs kept in its file.
#include "Bench.h"
#include "JobFile.h"
#include "NetFileBytes.h"
#include "NetworkBytes.h"
#include "Numbers.h"
#include "RunLog.h"
#include "Sweep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <map>
#include <numeric>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The environment as NAME=value strings, ended by a null pointer. RunProgram builds a changed copy
// of the list; the signal test passes it on as it is.
extern char **environ;

namespace
{
namespace fs = std::filesystem;

const DATA_SOURCE Sine{"y=sin(x)", "0", "6.3", "0.1"};
// Rate 0.1, momentum 0.5, test share 0 and no goal, as the texts a user would type. An axis of a
// sweep replaces one of these.
const SERIES_TEXTS Defaults{"1-8-1", {"0.1", "0.5", "0", ""}};

// Looks a setting up by its option and records a failure naming the option when there is none, so
// a misspelt one is reported here and not only where an axis uses the null pointer.
const SWEEP_SETTING *Setting(const char *option)
{
  const SWEEP_SETTING *setting = SweepSetting(option);
  EXPECT_NE(setting, nullptr) << option;
  return setting;
}

// Equal to the last bit, NaN equal to NaN.
bool Same(double a, double b)
{
  // Comparing bytes tells -0.0 from 0.0, which == would not. NaNs need the second test because
  // their bits may differ.
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// The first difference between two curves, or "".
std::string CurveDifference(const std::vector<CURVE_POINT> &a, const std::vector<CURVE_POINT> &b)
{
  // The sizes are compared first, since the loop indexes both curves by the length of `a`.
  if (a.size() != b.size())
    return "points " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  // The message shows only the Error of the two points, in FormatReal's ten digits. The two
  // numbers can therefore look equal when the difference is in Samples, in TestError or in the
  // last bits.
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i].Samples, b[i].Samples) || !Same(a[i].Error, b[i].Error) ||
        !Same(a[i].TestError, b[i].TestError))
      return "point " + std::to_string(i) + ": " + FormatReal(a[i].Error) + " and " +
             FormatReal(b[i].Error);
  return {};
}

// The first difference between two log lines, every field but the time, or "".
std::string LineDifference(const RUN_LOG_LINE &a, const RUN_LOG_LINE &b)
{
  // Seconds is left out on purpose: it depends on the machine and its load. A test that needs it
  // compares it separately.
  if (a.Shape != b.Shape || !(a.Source == b.Source) || a.Seed != b.Seed ||
      a.Continued != b.Continued)
    return "texts, seed or continuation";
  if (!Same(a.Rate, b.Rate) || !Same(a.Momentum, b.Momentum) || !Same(a.TestShare, b.TestShare))
    return "settings";
  if (!Same(a.Samples, b.Samples) || !Same(a.Error, b.Error) || !Same(a.TestError, b.TestError))
    return "results";
  return CurveDifference(a.Curve, b.Curve);
}

// What nilofce-train makes of a series: the bench built from the seed, the settings read as the
// boxes give them, the data made, then runs planned and taken, each evaluated.
struct ONE_BY_ONE {
  std::vector<CURVE_POINT> Curve;
  std::string Network;
  bool GoalReached = false;
};
// The reference for the sweeps: it takes one series through NILO_BENCH step by step and never uses
// NILO_SWEEP, so agreement between the two is not a matter of shared sweep code. The curve gets
// one point for the start and one per run, so three runs give 4 points unless the goal ends them
// sooner.
ONE_BY_ONE OneByOne(const SERIES_TEXTS &texts, uint32_t seed, int cycles, int runs)
{
  // A new bench for each call, so nothing of an earlier series, neither its weights nor its sample
  // count, reaches this one.
  NILO_BENCH bench;
  EXPECT_EQ(bench.Build(texts.Shape, seed), "");
  EXPECT_EQ(ReadExperiment(texts.Settings, bench.Net, bench.Experiment), "");
  bench.MakeDataNow(Sine);
  ONE_BY_ONE series;
  // Asks the first plan to begin from the start. Later plans take over what the previous run
  // reported in StartLeft.
  bool start = true;
  for (int run = 0; run < runs && !series.GoalReached; ++run) {
    const RUN_PLAN plan = bench.PlanRun({std::to_string(cycles), texts.Settings, start, true});
    EXPECT_EQ(plan.Refusal, "");
    const RUN_JOB job = bench.RunJob(plan);
    if (run == 0) // the window's curve begins with the network the first step starts from
      series.Curve.push_back(*StartPoint(job));
    RUN_DONE done = ::Run(job);
    // These two fields are read before `done` is moved into TakeRun; afterwards its contents can
    // no longer be relied on.
    start = done.StartLeft;
    series.GoalReached = done.End == TRAINING_END::GoalReached;
    bench.TakeRun(std::move(done));
    // TakeRun has to come first, so that the evaluation, and with it the point added below,
    // belongs to the network as this run left it.
    bench.EvaluateNow();
    series.Curve.push_back({bench.Net.SampleCount, bench.Evaluation.NormalisedError,
                            bench.TestRows.empty() ? NAN : bench.Evaluation.TestNormalisedError});
  }
  series.Network = NetworkBytes(bench.Net);
  return series;
}

// The first difference between two sweeps' results, or "".
std::string ResultsDifference(const std::vector<SERIES_RESULT> &a,
                              const std::vector<SERIES_RESULT> &b)
{
  if (a.size() != b.size())
    return "results " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string series = "series " + std::to_string(a[i].Series) + ": ";
    if (a[i].Series != b[i].Series)
      return series + "place";
    if (std::string difference = LineDifference(a[i].Line, b[i].Line); !difference.empty())
      return series + difference;
    // Whether each side has a network is compared before either pointer is followed. Two results
    // without networks count as equal here.
    if (bool(a[i].Net) != bool(b[i].Net) ||
        (a[i].Net && NetworkBytes(*a[i].Net) != NetworkBytes(*b[i].Net)))
      return series + "network";
  }
  return {};
}

// Holds the bench whose data the sweeps use and a folder for the job, result and log files. The
// bench has a network of its own from seed 3, which gives the best start something to replace.
class SweepTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string pattern = (fs::temp_directory_path() / "nilo_sweep_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    ASSERT_EQ(Bench.Build("1-8-1", 3), "");
    ASSERT_TRUE(Bench.MakeDataNow(Sine).Message.empty());
  }
  void TearDown() override { fs::remove_all(Folder); }

  // The sweep on `threads` threads, with the series in the order seriesDone had them.
  std::vector<SERIES_RESULT> Sweep(const SWEEP &sweep, int threads,
                                   std::vector<int64_t> *delivered = nullptr)
  {
    // A sweep that would be refused is reported here, before any thread starts. The checks at the
    // end expect every series to be done, so the test that stops its sweep uses NILO_SWEEP
    // directly.
    EXPECT_EQ(SweepProblem(sweep, Bench), "");
    NILO_SWEEP run(Bench, sweep, threads);
    std::vector<SERIES_RESULT> results = run.Run([&](const SERIES_RESULT &result) {
      if (delivered)
        delivered->push_back(result.Series);
    });
    const SWEEP_PROGRESS progress = run.Progress();
    EXPECT_EQ(progress.Done, progress.Count);
    EXPECT_EQ(progress.SecondsLeft, 0);
    return results;
  }

  fs::path Folder;
  NILO_BENCH Bench;
};

// 2 shapes x 2 rates x 2 test shares x 2 starts, three runs each.
SWEEP Grid()
{
  SWEEP sweep;
  sweep.Texts = Defaults;
  // 2 x 2 x 2 combinations with 2 starts each make 16 series. The shapes differ in the number of
  // layers, and the test shares 0 and 25 give series without and with test rows.
  sweep.Axes = {{Setting("--shape"), {"1-4-1", "1-3-2-1"}},
                {Setting("--rate"), {"0.1", "0.7"}},
                {Setting("--test-share"), {"0", "25"}}};
  sweep.Starts = 2;
  sweep.Seed = 2024;
  sweep.Cycles = 15;
  sweep.Runs = 3;
  // Keeps the trained network in each result, so that the weights can be compared too and not only
  // the errors.
  sweep.KeepNetworks = true;
  return sweep;
}

TEST_F(SweepTest, GridGivesTheSeriesOneByOneOnAnyNumberOfThreads)
{
  const SWEEP sweep = Grid();
  ASSERT_EQ(SweepSize(sweep), 16);
  std::vector<int64_t> delivered;
  // The run on one thread is the basis: it is checked in full against OneByOne, and the runs on
  // more threads are then only compared with it.
  const std::vector<SERIES_RESULT> alone = Sweep(sweep, 1, &delivered);
  ASSERT_EQ(alone.size(), 16u);
  std::vector<int64_t> inOrder(16);
  std::iota(inOrder.begin(), inOrder.end(), 0);
  EXPECT_EQ(delivered, inOrder);

  // The grid's order, counted by hand: the last axis fastest, the starts faster still.
  const std::vector<uint32_t> seeds = StartSeeds(2024, 2);
  EXPECT_NE(seeds[0], seeds[1]);
  // Counts along with the nested loops. For example, the second shape, the first rate, the second
  // share and the second seed are series 1*8 + 0*4 + 1*2 + 1 = 11.
  size_t series = 0;
  for (const char *shape : {"1-4-1", "1-3-2-1"})
    for (double rate : {0.1, 0.7})
      for (double share : {0.0, 25.0})
        for (uint32_t seed : seeds) {
          const SERIES_RESULT &result = alone[series];
          EXPECT_EQ(result.Series, int64_t(series));
          EXPECT_EQ(result.Line.Shape, shape) << series;
          EXPECT_EQ(result.Line.Rate, rate) << series;
          EXPECT_EQ(result.Line.Momentum, 0.5) << series;
          EXPECT_EQ(result.Line.TestShare, share) << series;
          EXPECT_EQ(result.Line.Seed, seed) << series;
          EXPECT_EQ(result.Line.Source, Sine) << series;
          EXPECT_EQ(result.Line.Curve.size(), 4u) << series; // the start and three runs
          // The test error is NaN exactly when no rows were set aside, that is for share 0.
          EXPECT_EQ(std::isnan(result.Line.TestError), share == 0) << series;
          const ONE_BY_ONE reference = OneByOne(result.Texts, seed, 15, 3);
          EXPECT_EQ(CurveDifference(result.Line.Curve, reference.Curve), "") << series;
          EXPECT_EQ(NetworkBytes(*result.Net), reference.Network) << series;
          ++series;
        }

  for (int threads : {4, 0}) {
    // The helper appends to the list, so it has to be emptied before each sweep.
    delivered.clear();
    EXPECT_EQ(ResultsDifference(Sweep(sweep, threads, &delivered), alone), "") << threads;
    // Threads may finish the series in any order, yet they are handed over by number, 0 to 15.
    EXPECT_EQ(delivered, inOrder) << threads;
  }
}

TEST_F(SweepTest, EachSeriesDrawsItsSeedsWeightsWhateverTheOthersDrawMeanwhile)
{
  // Large networks, so that their draws of weights overlap on the threads.
  SWEEP sweep;
  sweep.Texts = {"1-300-300-1", {"0.1", "0.5", "0", ""}};
  sweep.Starts = 24;
  // No training: the networks compared are the ones just drawn, so a difference can only come from
  // the drawing of weights.
  sweep.Cycles = 0;
  sweep.KeepNetworks = true;
  // 24 starts on 8 threads must give what one thread gives, where no two draws can overlap. If
  // threads shared one random sequence, the weights would get mixed up between networks.
  EXPECT_EQ(ResultsDifference(Sweep(sweep, 8), Sweep(sweep, 1)), "");
}

TEST_F(SweepTest, StopEndsTheSeriesInProgressAndKeepsTheFinished)
{
  // Series 0-2 reach their goal after one cycle (the mean error is never above 1); series 3-5
  // have none and would run for 2147483647 cycles.
  SWEEP sweep;
  sweep.Texts = Defaults;
  // Two goals with three starts each make six series. The goal is the only axis and the starts run
  // fastest, so the three with goal 1 come first.
  sweep.Axes = {{Setting("--goal"), {"1", ""}}};
  sweep.Starts = 3;
  sweep.Seed = 5;
  sweep.Cycles = 2147483647;
  sweep.Runs = 2;
  ASSERT_EQ(SweepProblem(sweep, Bench), "");
  NILO_SWEEP run(Bench, sweep, 2);
  std::vector<int64_t> delivered;
  // The stop comes from inside the callback, while the other thread may already be training a
  // series that would not end by itself. Run can return only if the stop also reaches a series in
  // progress.
  const std::vector<SERIES_RESULT> results = run.Run([&](const SERIES_RESULT &result) {
    delivered.push_back(result.Series);
    if (result.Series == 2)
      run.Stop();
  });
  // The interrupted series are not handed over, not even in part.
  EXPECT_EQ(delivered, (std::vector<int64_t>{0, 1, 2}));
  ASSERT_EQ(results.size(), 3u);
  const std::vector<uint32_t> seeds = StartSeeds(5, 3);
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_TRUE(results[i].GoalReached);
    // The reference gets the same huge cycle count and ends only because it reaches the goal as
    // well.
    const ONE_BY_ONE reference = OneByOne(results[i].Texts, seeds[i], 2147483647, 2);
    EXPECT_TRUE(reference.GoalReached);
    EXPECT_EQ(CurveDifference(results[i].Line.Curve, reference.Curve), "") << i;
    // The start, and the goal ends the series after its first run.
    EXPECT_EQ(results[i].Line.Curve.size(), 2u);
  }
  const SWEEP_PROGRESS progress = run.Progress();
  // Count stays the size of the whole sweep after a stop, so 3 of 6 tells how far it came.
  EXPECT_EQ(progress.Done, 3);
  EXPECT_EQ(progress.Count, 6);
}

TEST_F(SweepTest, BestOfStartsKeepsTheLowestErrorStartAndItsSeed)
{
  // Six starts from seed 99, each with one run of 30 cycles, and a fifth of the rows set aside as
  // test rows.
  const SWEEP sweep = BestOfStartsSweep({"1-3-1", {"0.4", "0.5", "20", ""}}, 6, 99, 30, 1);
  const std::vector<SERIES_RESULT> results = Sweep(sweep, 0);
  ASSERT_EQ(results.size(), 6u);
  std::vector<double> errors;
  for (const SERIES_RESULT &result : results)
    errors.push_back(result.Line.Error);
  // If all six errors were equal, any choice would pass as the best, so the test goes on only when
  // they differ.
  ASSERT_NE(*std::min_element(errors.begin(), errors.end()),
            *std::max_element(errors.begin(), errors.end()));
  const int best = BestStart(results);
  ASSERT_GE(best, 0);
  EXPECT_EQ(results[size_t(best)].Line.Error, *std::min_element(errors.begin(), errors.end()));
  const uint32_t seed = *results[size_t(best)].Line.Seed;
  // Without axes, a result's position is also the number of its start, so it leads straight to the
  // seed.
  EXPECT_EQ(seed, StartSeeds(99, 6)[size_t(best)]);

  TakeBestStart(Bench, results[size_t(best)]);
  EXPECT_EQ(Bench.LastSeed, seed);
  // Training anew from the stored seed gives the same bytes, so the seed alone is enough to get
  // the chosen network back.
  EXPECT_EQ(NetworkBytes(Bench.Net), OneByOne(sweep.Texts, seed, 30, 1).Network);
  EXPECT_TRUE(Bench.NetworkChanged);
  Bench.EvaluateNow();
  // Equal to the last bit: the bench evaluates the network it took over on the same training rows
  // as the sweep did.
  EXPECT_EQ(Bench.Evaluation.NormalisedError, results[size_t(best)].Line.Error);
  EXPECT_FALSE(Bench.TestRows.empty());
  // "Stejný start" starts it again.
  const RUN_PLAN again = Bench.PlanRun({"30", sweep.Texts.Settings, true, true});
  ASSERT_EQ(again.Refusal, "");
  EXPECT_EQ(again.Settings.Seed, seed);
}

TEST(BestStart, TakesTheLowestErrorTheFirstOfEqualOnesAndNaNLast)
{
  // Every comparison with NaN is false, so a plain search for a smaller value would never leave a
  // NaN in first place; the second case covers that. Of equal errors the first wins, NaNs alone
  // give 0, and an empty list gives -1.
  const struct {
    std::vector<double> Errors;
    int Best;
  } cases[] = {{{0.3, 0.1, 0.2}, 1}, {{NAN, 0.5, 0.4}, 2}, {{0.2, NAN, 0.2}, 0},
               {{NAN, NAN}, 0},      {{0.7}, 0},           {{}, -1}};
  for (const auto &test : cases) {
    std::vector<SERIES_RESULT> results(test.Errors.size());
    for (size_t i = 0; i < results.size(); ++i)
      results[i].Line.Error = test.Errors[i];
    EXPECT_EQ(BestStart(results), test.Best) << ::testing::PrintToString(test.Errors);
  }
}

TEST(SweepValues, SplitAtSemicolonsAndWhiteSpace)
{
  // Separators in a row count as one, and those at the ends add nothing: ";; 0.5 ;" is one value.
  // The comma is not a separator, since it may be a decimal comma as in "0,4". A list with no
  // value gives one empty text, not an empty list.
  const struct {
    const char *List;
    std::vector<std::string> Values;
  } cases[] = {
      {"0.1", {"0.1"}},
      {"0.05 0.1;0.2 ; 0,4", {"0.05", "0.1", "0.2", "0,4"}},
      {"1-8-1\t1-16-1\n1-4-4-1", {"1-8-1", "1-16-1", "1-4-4-1"}},
      {";; 0.5 ;", {"0.5"}},
      {"", {""}},
      {" ; ", {""}},
  };
  for (const auto &test : cases)
    EXPECT_EQ(SweepValues(test.List), test.Values) << test.List;
}

TEST(BestOfEachSetting, MarksTheLowestErrorOfEachSettingOfSeveralStarts)
{
  const auto line = [](const char *shape, double rate, double error, bool continued = false) {
    RUN_LOG_LINE line;
    line.Shape = shape;
    line.Source = Sine;
    line.Rate = rate;
    line.Error = error;
    line.Continued = continued;
    return line;
  };
  // The lowest positive error in the table, but on data that end elsewhere. It must neither be
  // marked nor take the mark from the lines with the same shape and rate.
  RUN_LOG_LINE otherData = line("1-8-1", 0.1, 0.01);
  otherData.Source.To = "3";
  const std::vector<RUN_LOG_LINE> lines = {
      line("1-8-1", 0.1, 0.3),  line("1-8-1", 0.2, 0.1),       line("1-8-1", 0.1, 0.2),
      line("1-8-1", 0.1, 0.2),  line("1-4-1", 0.1, 0.05),      otherData,
      line("1-8-1", 0.2, NAN),  line("1-8-1", 0.1, 0.0, true), line("1-4-1", 0.1, NAN),
      line("1-16-1", 0.1, NAN), line("1-16-1", 0.1, NAN),
  };
  // 1-8-1 at 0.1: the first of the two lowest; at 0.2 and for 1-4-1 the one with an error; the
  // continued line and the setting of one start (the other data) unmarked; NaN only when all are.
  EXPECT_EQ(BestOfEachSetting(lines), (std::vector<char>{0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0}));
  EXPECT_TRUE(BestOfEachSetting({}).empty());
}

TEST_F(SweepTest, ProblemIsTheFirstRefusalOfAnyCombination)
{
  const auto with = [](std::vector<SWEEP_AXIS> axes, SERIES_TEXTS texts = Defaults) {
    SWEEP sweep;
    sweep.Texts = texts;
    sweep.Axes = std::move(axes);
    return sweep;
  };
  // An axis without values makes a sweep of no series. Its message is kept, because a sweep that
  // is too large and one without starts are expected to give the same text.
  const std::string sizeProblem = SweepProblem(with({{Setting("--rate"), {}}}), Bench);
  EXPECT_NE(sizeProblem, "");
  // The bad value stands after a good one, or in the second axis, so checking the first
  // combination alone would miss it. The expected texts come from the functions that own the rules
  // and are not copied here.
  const struct {
    SWEEP Sweep;
    std::string Problem;
  } cases[] = {
      {with({{Setting("--rate"), {"0.1", "0"}}}), SettingRule(SETTING::Rate)},
      {with({{Setting("--shape"), {"1-8-1", "1-0-1"}}}), ShapeProblem("1-0-1")},
      {with({{Setting("--momentum"), {"0.5"}}, {Setting("--test-share"), {"10", "100"}}}),
       SettingRule(SETTING::TestShare)},
      // The base's rate is what an axis of rates replaces.
      {with({{Setting("--rate"), {"0.1", "0.2"}}}, {"1-8-1", {"x", "0.5", "0", ""}}), ""},
      {with({}, {"1-8-1", {"x", "0.5", "0", ""}}), SettingRule(SETTING::Rate)},
      {with({{Setting("--goal"), {"", "0.01"}}}), ""},
  };
  for (const auto &test : cases)
    EXPECT_EQ(SweepProblem(test.Sweep, Bench), test.Problem);
  // 1001 x 1000 values make 1001000 series. Each value is valid by itself, so only the size can be
  // the reason for the refusal.
  SWEEP huge = with({{Setting("--rate"), std::vector<std::string>(1001, "0.1")},
                     {Setting("--momentum"), std::vector<std::string>(1000, "0.5")}});
  EXPECT_EQ(SweepProblem(huge, Bench), sizeProblem);
  huge.Starts = 0;
  EXPECT_EQ(SweepProblem(huge, Bench), sizeProblem);
  NILO_BENCH empty;
  EXPECT_EQ(SweepProblem(with({}), empty), NoDataMessage);
}

// ---- Job files.

struct PROGRAM_RUN {
  // Stays -1 when the program could not be started. Otherwise it is the exit code, or 128 plus the
  // number of the signal that ended it, as a shell reports it.
  int Status = -1;
  std::string Out, Err;
};
// Runs `arguments` (the program first) in `folder`, its standard output and error into files,
// in the C locale: nilofce-train's Windows-1250 messages pass unchanged.
PROGRAM_RUN RunProgram(const std::vector<std::string> &arguments, const fs::path &folder)
{
  // An inherited LC_ALL is left out before the new one is added, so the list does not hold the
  // name twice. The entries are pointers into environ and a literal, not copies, and are valid
  // during the spawn.
  std::vector<char *> environment;
  for (char **variable = environ; *variable; ++variable)
    if (!std::string_view(*variable).starts_with("LC_ALL="))
      environment.push_back(*variable);
  environment.push_back(const_cast<char *>("LC_ALL=C"));
  environment.push_back(nullptr);
  const fs::path out = folder / "stdout.txt", err = folder / "stderr.txt";
  // These point into `arguments`, which has to outlive the spawn. The closing null pointer is
  // required by posix_spawn.
  std::vector<char *> argv;
  for (const std::string &argument : arguments)
    argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The output goes to files because the parent only waits and does not read meanwhile; a child
  // writing much to a pipe would block once it was full.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  PROGRAM_RUN run;
  pid_t child;
  // posix_spawn takes argv[0] as a path and does not search PATH, so callers give a full path such
  // as /bin/sh.
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.data()) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.Out = ReadBytes(out);
  run.Err = ReadBytes(err);
  // Removed once they are read, so that a test looking into the folder finds only what the program
  // itself left there.
  fs::remove(out);
  fs::remove(err);
  return run;
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> FilesOf(const fs::path &folder)
{
  // The map is ordered by name, so two folders compare equal exactly when they hold the same names
  // with the same bytes, whatever order the directory lists them in.
  std::map<std::string, std::string> files;
  for (const auto &entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadBytes(entry.path());
  return files;
}

TEST_F(SweepTest, ShellWordsAreTheWordsAShellReadsAndQuotedWordsComeBack)
{
  const std::vector<std::string> tricky = {"",
                                           "plain-1.5,a=b:c/d@e%f+g",
                                           "a b",
                                           "it's",
                                           "$HOME",
                                           "`id`",
                                           "back\\slash",
                                           "\"quoted\"",
                                           "*",
                                           "~user",
                                           "#hash",
                                           "a;b&c",
                                           "(x)",
                                           "{a,b}",
                                           "tab\there",
                                           "\xC5\xBEluv",
                                           "!",
                                           "''"};
  // The shell's printf repeats its format for each argument and so ends every word with a zero
  // byte. No argument can contain one, so the ends of the words stay clear even with spaces, tabs
  // or empty words among them.
  std::string line = "printf '%s\\0'";
  for (const std::string &word : tricky) {
    line += ' ';
    line += ShellQuoted(word);
  }
  std::vector<std::string> words;
  ASSERT_TRUE(ShellWords(line, words));
  // The two extra words are printf and its format.
  ASSERT_EQ(words.size(), tricky.size() + 2);
  EXPECT_EQ(std::vector<std::string>(words.begin() + 2, words.end()), tricky);

  // A POSIX shell reads the same words.
  const PROGRAM_RUN shell = RunProgram({"/bin/sh", "-c", line}, Folder);
  ASSERT_EQ(shell.Status, 0) << shell.Err;
  std::string expected;
  for (const std::string &word : tricky)
    expected += word + '\0';
  EXPECT_EQ(shell.Out, expected);

  // Quotes as users write them.
  const struct {
    const char *Line;
    std::vector<std::string> Words;
  } written[] = {
      {"a\\ b \"c d\" 'e'\"f\"", {"a b", "c d", "ef"}},
      {"\"a\\\"b\\\\c\\x\"", {"a\"b\\c\\x"}},
      {"  x\t\ty  ", {"x", "y"}},
      {"''", {""}},
      {"", {}},
  };
  // Pieces that touch make one word: 'e'"f" is ef. Inside double quotes the backslash goes only
  // where it stands before a quote or another backslash; before x it stays. Two quotes alone are
  // one empty word, while an empty line has none.
  for (const auto &test : written) {
    EXPECT_TRUE(ShellWords(test.Line, words)) << test.Line;
    EXPECT_EQ(words, test.Words) << test.Line;
  }
}

TEST(ShellWords, RefuseWhatOnlyAShellCouldRun)
{
  // Operators, substitutions, expansions, patterns, comments and unfinished quotes are refused and
  // not taken literally, since a shell would read the line in another way. Double quotes do not
  // hide $ and `. The same characters pass when ShellQuoted has quoted them.
  for (const char *line :
       {"a; b",      "a && b",   "a | b",  "a > out",    "a < in", "$(id)", "`id`",
        "\"$HOME\"", "\"`id`\"", "$HOME",  "*.txt",      "~/x",    "(a)",   "{a,b}",
        "# note",    "'open",    "\"open", "trailing\\", "a!b",    "x=[y]"}) {
    std::vector<std::string> words;
    EXPECT_FALSE(ShellWords(line, words)) << line;
  }
}

TEST(JobLineWords, TakeOneRunOfNilofceTrainOnly)
{
  std::vector<std::string> words;
  EXPECT_TRUE(JobLineWords("nilofce-train --cycles 5", words));
  EXPECT_EQ(words, (std::vector<std::string>{"nilofce-train", "--cycles", "5"}));
  EXPECT_TRUE(JobLineWords("'/opt/my tools/nilofce-train' --seed 1", words));
  EXPECT_EQ(words.front(), "/opt/my tools/nilofce-train");
  // The name after the last slash must match exactly, so neither a longer nor a prefixed name will
  // do. --jobs is refused in both spellings, so a job file cannot start another one.
  for (const char *line :
       {"ls -l", "nilofce-train-old --cycles 5", "xnilofce-train", "nilofce-train --jobs other.txt",
        "nilofce-train --jobs=other.txt", "nilofce-train --cycles 5; rm -rf x", "", "   "})
    EXPECT_FALSE(JobLineWords(line, words)) << line;
}

TEST(CurveOfText, ReadsNilofceTrainCurvesAndRefusesOthers)
{
  std::vector<CURVE_POINT> curve;
  ASSERT_TRUE(CurveOfText("640\t0.25\n1280\t0.125\t0.5\n", curve));
  ASSERT_EQ(curve.size(), 2u);
  EXPECT_EQ(curve[0].Samples, 640);
  EXPECT_EQ(curve[0].Error, 0.25);
  EXPECT_TRUE(std::isnan(curve[0].TestError));
  EXPECT_EQ(curve[1].TestError, 0.5);
  // The empty text is a valid curve of no points, and the two points of the previous call are
  // gone.
  ASSERT_TRUE(CurveOfText("", curve));
  EXPECT_TRUE(curve.empty());
  // Refused are one column, an empty or a fourth one, a number with letters in or after it, an
  // empty line, and a space in place of the tab.
  for (const char *text :
       {"640\n", "640\t\n", "640\t0.1\t0.2\t0.3\n", "a\t0.1\n", "640\t0.1x\n", "\n", "640 0.1\n"})
    EXPECT_FALSE(CurveOfText(text, curve)) << text;
}

TEST_F(SweepTest, JobFileRunByNilofceTrainAndByAShellReadsBackAsTheSweep)
{
  SWEEP sweep;
  sweep.Texts = {"1-8-1", {"0.1", "0.5", "20", ""}};
  sweep.Axes = {{Setting("--shape"), {"1-3-1", "1-5-1"}}, {Setting("--rate"), {"0.2", "0.4"}}};
  sweep.Starts = 2;
  sweep.Seed = 77;
  sweep.Cycles = 20;
  sweep.Runs = 3;
  // The sweep inside this process gives the expected results; the job file is then run by other
  // processes and compared with it.
  const std::vector<SERIES_RESULT> expected = Sweep(sweep, 0);
  ASSERT_EQ(expected.size(), 8u);

  // A results folder whose name a shell would split and expand.
  const fs::path results = Folder / "v\xC3\xBDsledky 'a' $HOME";
  fs::create_directory(results);
  std::string text;
  ASSERT_EQ(JobFileText(sweep, Bench.Source, results.string(), NILOFCE_TRAIN, {}, text), "");
  WriteBytes(Folder / "jobs.txt", text);
  // One line for each of the 8 series, each ending in a line break.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
  // The path is quoted as a whole, so the spaces, quotes and $HOME in the folder's name reach
  // nilofce-train unchanged. With only 8 series the numbers need no leading zero.
  EXPECT_NE(text.find(" --curve " + ShellQuoted((results / "1.curve").string()) + "\n"),
            std::string::npos)
      << text;

  const PROGRAM_RUN jobs = RunProgram({NILOFCE_TRAIN, "--jobs", "jobs.txt"}, Folder);
  ASSERT_EQ(jobs.Status, 0) << jobs.Err;
  EXPECT_EQ(jobs.Err, "");
  const RESULTS_READ read = ReadResultsFolder(results.string());
  EXPECT_EQ(read.Message, "");
  ASSERT_EQ(read.Results.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const RUN_LOG_LINE &a = expected[i].Line, &b = read.Results[i].Line;
    EXPECT_EQ(read.Results[i].Series, int64_t(i));
    EXPECT_EQ(read.Results[i].Texts.Shape, expected[i].Texts.Shape) << i;
    EXPECT_EQ(read.Results[i].Texts.Settings.Rate, expected[i].Texts.Settings.Rate) << i;
    EXPECT_EQ(read.Results[i].Texts.Settings.TestShare, "20") << i;
    EXPECT_EQ(b.Shape, a.Shape) << i;
    EXPECT_EQ(b.Source, a.Source) << i;
    EXPECT_EQ(b.Rate, a.Rate) << i;
    EXPECT_EQ(b.Momentum, a.Momentum) << i;
    EXPECT_EQ(b.TestShare, a.TestShare) << i;
    EXPECT_EQ(b.Seed, a.Seed) << i;
    // The result files do not hold the time a series took, so it comes back as NaN.
    EXPECT_TRUE(std::isnan(b.Seconds)) << i;
    // nilofce-train writes the errors with FormatReal's ten digits.
    EXPECT_EQ(b.Samples, a.Samples) << i;
    EXPECT_EQ(FormatReal(b.Error), FormatReal(a.Error)) << i;
    EXPECT_EQ(FormatReal(b.TestError), FormatReal(a.TestError)) << i;
    // nilofce-train's curve has a point per run; the sweep's begins with the start.
    ASSERT_EQ(b.Curve.size() + 1, a.Curve.size()) << i;
    // The file lacks the starting point, so its point p belongs to the sweep's point p + 1: three
    // points stand against four.
    for (size_t p = 0; p < b.Curve.size(); ++p) {
      EXPECT_EQ(b.Curve[p].Samples, a.Curve[p + 1].Samples) << i << " " << p;
      EXPECT_EQ(FormatReal(b.Curve[p].Error), FormatReal(a.Curve[p + 1].Error)) << i << " " << p;
      EXPECT_EQ(FormatReal(b.Curve[p].TestError), FormatReal(a.Curve[p + 1].TestError));
    }
  }

  // Each line run alone, one after the other, by a shell: the same files and the same output.
  const std::map<std::string, std::string> byJobs = FilesOf(results);
  // Each of the 8 series leaves a network file and a curve.
  EXPECT_EQ(byJobs.size(), 16u);
  // The folder is emptied first, so that files left by the run with --jobs cannot pass for the
  // shell's.
  fs::remove_all(results);
  fs::create_directory(results);
  const PROGRAM_RUN shell = RunProgram({"/bin/sh", "jobs.txt"}, Folder);
  ASSERT_EQ(shell.Status, 0) << shell.Err;
  EXPECT_EQ(FilesOf(results), byJobs);
  // A shell runs the lines strictly in order, so equality means that --jobs also prints its runs
  // in the order of the lines, even if they ran side by side.
  EXPECT_EQ(jobs.Out, shell.Out);
  // And GNU parallel, where there is one, runs the file as it is.
  if (fs::exists("/usr/bin/parallel")) {
    fs::remove_all(results);
    fs::create_directory(results);
    const PROGRAM_RUN parallel = RunProgram({"/bin/sh", "-c", "parallel < jobs.txt"}, Folder);
    EXPECT_EQ(parallel.Status, 0) << parallel.Err;
    // Only the files are compared here: parallel prints the outputs as the jobs finish, so their
    // order may change.
    EXPECT_EQ(FilesOf(results), byJobs);
  }
  // Three labels, the steps and the fit of the training and the test rows.
  EXPECT_EQ(std::count(jobs.Out.begin(), jobs.Out.end(), '\n'), 8 * 6);
}

TEST_F(SweepTest, JobFileWithALineThatIsNotOneRunRunsNothing)
{
  // A valid run that would leave ran.ini. It stands before and after the bad line, so the missing
  // file shows that the whole job file is checked before the first run starts.
  const std::string good = std::string(NILOFCE_TRAIN) + " --runs 0 --save ran.ini";
  for (const std::string bad :
       {"ls -l", "nilofce-train --runs 0; touch hacked", "nilofce-train $(touch hacked)",
        "nilofce-train --save `touch hacked`", "nilofce-train > hacked", "nilofce-train 'open",
        "nilofce-train --jobs jobs.txt", "nilofce-trainer --runs 0"}) {
    // The empty line in between is allowed but counted, which puts the bad line at number 3, as
    // the message below says.
    WriteBytes(Folder / "jobs.txt", good + "\n\n" + bad + "\n" + good + "\n");
    const PROGRAM_RUN run = RunProgram({NILOFCE_TRAIN, "--jobs", "jobs.txt"}, Folder);
    EXPECT_EQ(run.Status, 1) << bad;
    EXPECT_EQ(run.Err, "\xD8\xE1"
                       "dek 3 souboru \xFAloh 'jobs.txt' nen\xED jeden b\xECh nilofce-train: " +
                           bad + "\n")
        << bad;
    EXPECT_EQ(run.Out, "");
    EXPECT_FALSE(fs::exists(Folder / "ran.ini")) << bad;
    // The commands in the bad lines would create this file in the folder the program runs in. Its
    // absence shows that none of them was carried out.
    EXPECT_FALSE(fs::exists(Folder / "hacked")) << bad;
  }
  // The lines carry their options: none goes beside --jobs.
  const PROGRAM_RUN beside =
      RunProgram({NILOFCE_TRAIN, "--jobs", "jobs.txt", "--cycles", "5"}, Folder);
  // Options that do not go together end with status 2, while a job file that cannot be used ends
  // with 1.
  EXPECT_EQ(beside.Status, 2);
  EXPECT_NE(beside.Err.find("--jobs a --cycles"), std::string::npos) << beside.Err;
  const PROGRAM_RUN missing = RunProgram({NILOFCE_TRAIN, "--jobs", "none.txt"}, Folder);
  EXPECT_EQ(missing.Status, 1);
  EXPECT_EQ(missing.Err, "Nelze otev\xF8\xEDt soubor 'none.txt'.\n");
}

TEST_F(SweepTest, JobFileStoppedByASignalStopsItsRunsAndStartsNoOther)
{
  // Runs that would go on for 2147483647 cycles, on one core: one at a time.
  std::string lines;
  for (const char *name : {"a", "b", "c"})
    lines += std::string(NILOFCE_TRAIN) + " --cycles 2147483647 --save " + name + ".ini\n";
  WriteBytes(Folder / "jobs.txt", lines);
  const std::string jobs = (Folder / "jobs.txt").string(), out = (Folder / "out.txt").string();
  // RunProgram waits for its program to end, so it cannot serve here: the signal has to be sent
  // while the child is still running.
  const char *arguments[] = {NILOFCE_TRAIN, "--jobs", jobs.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, Folder.c_str());
  cpu_set_t all, one;
  // The present set of cores is kept in `all`, to find a core this process may use and to restore
  // the set after the spawn.
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&one);
  // Takes the first allowed core; core 0 need not be among them, for example in a container.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  sched_setaffinity(0, sizeof one, &one); // the child inherits it
  pid_t child;
  const int spawned = posix_spawn(&child, NILOFCE_TRAIN, &actions, nullptr,
                                  const_cast<char **>(arguments), environ);
  // Put back before the result of the spawn is checked, because a failed ASSERT leaves the
  // function and would keep the later tests on one core.
  sched_setaffinity(0, sizeof all, &all);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0);
  // Long enough for the first run to be training (a signal before that ends it writing nothing).
  std::this_thread::sleep_for(std::chrono::seconds(1));
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child has to end by itself after handling the signal. If the signal had killed it,
  // WIFEXITED would be false.
  ASSERT_TRUE(WIFEXITED(status));
  // 128 + 15, the number of SIGTERM.
  EXPECT_EQ(WEXITSTATUS(status), 143);
  // The run that was stopped still saves its network; the two waiting ones were never started, so
  // they have no files.
  EXPECT_TRUE(fs::exists(Folder / "a.ini"));
  EXPECT_FALSE(fs::exists(Folder / "b.ini"));
  EXPECT_FALSE(fs::exists(Folder / "c.ini"));
  const std::string printed = ReadBytes(out);
  // The first's labels, its steps and its fit.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 4) << printed;
}

TEST(JobFileText, RefusesALineBreakAndNamesResultsByNumber)
{
  SWEEP sweep;
  sweep.Texts = Defaults;
  sweep.Starts = 12;
  // A mark that must survive the refused call: the text is replaced only on success.
  std::string text = "kept";
  EXPECT_NE(JobFileText(sweep, {"y=x\ny=2", "0", "1", "0.1"}, "out", "nilofce-train", {}, text),
            "");
  EXPECT_EQ(text, "kept");
  // The folder is given with a slash at its end, and the paths below still have just one. Twelve
  // series make names of two digits, from 01 to 12.
  ASSERT_EQ(JobFileText(sweep, Sine, "out/", "nilofce-train", {}, text), "");
  EXPECT_NE(text.find("--save out/01.ini --curve out/01.curve\n"), std::string::npos) << text;
  EXPECT_NE(text.find("--save out/12.ini --curve out/12.curve\n"), std::string::npos) << text;
  // Series count from 0 and names from 1, filled with zeros to the width of the highest number:
  // series 6 is 7 among seven and 0007 among a thousand.
  EXPECT_EQ(ResultName(6, 7), "7");
  EXPECT_EQ(ResultName(6, 1000), "0007");
  EXPECT_EQ(ResultName(999, 1000), "1000");
}

// ---- The log of runs.

TEST_F(SweepTest, LogFileRoundTripsEveryField)
{
  std::vector<RUN_LOG_LINE> lines;
  for (SERIES_RESULT &result : Sweep(Grid(), 0))
    lines.push_back(std::move(result.Line));
  RUN_LOG_LINE odd;
  odd.Shape = "2-3-1";
  // Texts that would break a file of lines and tabs if written as they are. The backslash followed
  // by the letter t must come back as these two characters and not as a tab.
  odd.Source = {"file=C:\\data\\a\tb\nc\r\\t.txt", "", "\xE8\xED\x9Alo", "0,5"};
  odd.Rate = 1e-300;
  odd.Momentum = 0.99999999999999989;
  odd.TestShare = 33.333333333333336;
  odd.Continued = true;
  // 2^53 + 1 has no double of its own and is stored as 9007199254740992, which still needs all 16
  // digits to read back the same.
  odd.Samples = 9007199254740993.0;
  odd.Error = std::numeric_limits<double>::infinity();
  // The smallest positive double. It is lost if a reader or writer rounds such tiny numbers to
  // zero.
  odd.Seconds = 4.9e-324;
  odd.Curve = {{1, NAN, 0.5}, {2, -0.0, NAN}};
  lines.push_back(odd);
  lines.push_back(RUN_LOG_LINE{}); // nothing but defaults: no seed, no curve, NaN results

  const std::string file = (Folder / "pokusy.txt").string();
  ASSERT_EQ(SaveRunLog(file, "pokusy.txt", lines), "");
  std::vector<RUN_LOG_LINE> loaded;
  ASSERT_EQ(LoadRunLog(file, "pokusy.txt", loaded), "");
  ASSERT_EQ(loaded.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(LineDifference(loaded[i], lines[i]), "") << i;
    // LineDifference leaves the time out, so it is compared here.
    EXPECT_TRUE(Same(loaded[i].Seconds, lines[i].Seconds)) << i;
  }
  // The odd line is last but one. The sign of zero is checked by itself, since -0.0 == 0.0.
  EXPECT_TRUE(std::signbit(loaded[lines.size() - 2].Curve[1].Error));
  // Writing what was read gives the same bytes, so loading and saving a log again and again does
  // not change it.
  EXPECT_EQ(RunLogText(loaded), ReadBytes(file));
}

TEST(RunLogText, IsReadByColumnNamesAndRefusesWhatItDoesNotWrite)
{
  RUN_LOG_LINE line;
  line.Shape = "1-8-1";
  line.Rate = 0.1;
  line.Seed = 7;
  line.Curve = {{64, 0.5, NAN}};
  // Three lines that the cases below damage one at a time: the header, the log line and its one
  // curve line.
  const std::string text = RunLogText({line});
  const std::string header = text.substr(0, text.find('\n') + 1);
  // A reader later than the writer: columns in another order, one more, one fewer.
  const std::string reordered = "Seed\tNew\tTvar\tBody\n7\tx\t1-4-1\t1\n\t64\t0.5\t\t\t0\t0\n";
  std::vector<RUN_LOG_LINE> lines;
  int badLine = 0;
  // Body is the number of curve lines that follow, here 1. The unknown column New is passed over,
  // and the Rate that is missing keeps its default.
  ASSERT_TRUE(ReadRunLogText(reordered, lines, badLine));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Shape, "1-4-1");
  EXPECT_EQ(lines[0].Seed, 7u);
  EXPECT_EQ(lines[0].Rate, 0);
  EXPECT_EQ(lines[0].Curve.size(), 1u);

  const struct {
    std::string Text;
    int BadLine;
  } cases[] = {
      {"", 1},
      {"Tvar\tSeed\n1-8-1\t7\n", 1}, // no count of curve lines
      {text.substr(0, text.rfind('\t')), 3},
      {header + text.substr(header.size(), text.size() - header.size() - 1) + "x\n", 3},
      {header + "1-8-1\t0.1x" + text.substr(text.find('\t', header.size() + 6)), 2},
      {text + "\t1\t2\t3\n", 4}, // a curve line with no log line
      {header + "\\q" + text.substr(header.size() + 5), 2},
  };
  for (const auto &test : cases) {
    // Set anew for each case, so that the size checked at the end shows that a refused text
    // neither adds to the caller's list nor empties it.
    lines = {line};
    EXPECT_FALSE(ReadRunLogText(test.Text, lines, badLine)) << test.Text;
    EXPECT_EQ(badLine, test.BadLine) << test.Text;
    EXPECT_EQ(lines.size(), 1u);
  }
}
} // namespace
