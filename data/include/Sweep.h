// A sweep: series of training runs over a grid of settings, each from several starts, on every
// core at once; and the best of several starts of one setting. Each series is what nilofce-train
// makes of one command line: a network of the series' shape, its weights drawn from the start's
// seed, then runs of the sweep's cycles, each ending in an evaluation that is a point of its
// learning curve. The series run on a pool of threads, each on a network of its own; the table
// is copied once and only read. Their results do not depend on the number of threads to the last
// bit. Texts are Windows-1250 bytes.
#pragma once

#include "Bench.h"
#include "Cancel.h"
#include "DataSource.h"
#include "Experiment.h"
#include "RunLog.h"
#include "Training.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The cores this process may run on (its CPU affinity, as a job runner sets it), at least 1.
int CoreCount();

// The texts a series is made from, as the window's boxes hold them: the shape and the settings.
struct SERIES_TEXTS {
  std::string Shape;
  EXPERIMENT_TEXTS Settings;
};

// A setting a sweep can vary: the nilofce-train option that takes it, and the text of a series
// that it sets. A setting of the run's boxes that nilofce-train takes has a row here, and the
// sweeps and the job files take it from there.
struct SWEEP_SETTING {
  const char *Option; // "--rate"
  std::string &(*Text)(SERIES_TEXTS &texts);
};
// Every such setting, in the order a job line gives them: the shape, "Rychlost učení",
// "Moment", "Testovací data %", "Cílová chyba".
const std::vector<SWEEP_SETTING> &SweepSettings();
// The row of `option`; null when there is none.
const SWEEP_SETTING *SweepSetting(const std::string &option);

// A setting's values in a sweep, each as its box would hold it.
struct SWEEP_AXIS {
  const SWEEP_SETTING *Setting;
  std::vector<std::string> Values;
};

struct SWEEP {
  SERIES_TEXTS Texts; // the settings that no axis varies
  // The grid: every combination of one value of each axis, in the order of counting with the
  // last axis fastest; each combination is run from Starts starts (the starts fastest of all).
  std::vector<SWEEP_AXIS> Axes;
  int Starts = 1;    // at least 1
  uint32_t Seed = 0; // the seeds of the starts are drawn from it (StartSeeds)
  int Cycles = 1000; // cycles of a run ("Provést cyklů", nilofce-train --cycles), at least 0
  int Runs = 1;      // runs of a series (nilofce-train --runs), at least 1
  bool KeepNetworks = false; // each result keeps its trained network (the best of N starts)
};

// The number of series: the grid's size times the starts (more than MaxSweepSeries: one more).
int64_t SweepSize(const SWEEP &sweep);
inline constexpr int64_t MaxSweepSeries = 1'000'000;
// Why the sweep cannot run on the bench's table: no series or too many, a value that its box
// refuses (the box's message), a table without data. Empty when it can.
std::string SweepProblem(const SWEEP &sweep, const NILO_BENCH &bench);
// The texts of series `series` (0 <= series < SweepSize).
SERIES_TEXTS SeriesTexts(const SWEEP &sweep, int64_t series);
// The seeds of the starts: the first `starts` numbers of std::mt19937 seeded with `seed`, the
// same on every platform.
std::vector<uint32_t> StartSeeds(uint32_t seed, int starts);
// A seed for a new sweep, from the system's source of randomness.
uint32_t NewSweepSeed();
// The values of an axis as the user lists them in one text: separated by ";" or white space, the
// empty ones dropped; a text of none gives the one empty value (an empty goal box: no goal).
std::vector<std::string> SweepValues(const std::string &list);

// What a finished series gives.
struct SERIES_RESULT {
  int64_t Series = 0; // its place in the grid's order
  SERIES_TEXTS Texts;
  RUN_LOG_LINE Line; // the "Pokusy" line: settings, seed, results, curve, time
  bool GoalReached = false;
  std::shared_ptr<NILO_NETWORK> Net; // with SWEEP::KeepNetworks
};

struct SWEEP_PROGRESS {
  int64_t Done = 0, Count = 0; // series finished, of all
  long long SecondsLeft = -1;  // at the pace so far (SecondsLeft); -1 before the first step,
                               // 0 once every series has finished
};

class NILO_SWEEP
{
public:
  // Takes a copy of the bench's normalised columns and data source, for a sweep that
  // SweepProblem lets run, on `threads` threads (0: CoreCount).
  NILO_SWEEP(const NILO_BENCH &bench, SWEEP sweep, int threads = 0);
  NILO_SWEEP(const NILO_SWEEP &) = delete;
  NILO_SWEEP &operator=(const NILO_SWEEP &) = delete;

  // Runs every series, returning once all have finished or the sweep was stopped: the finished
  // series in the grid's order. `seriesDone` gets each finished series in that order too, as soon
  // as those before it are done, on one of the pool's threads, one call at a time; after a stop,
  // the finished series it has not had yet. An exception of a series ends the sweep as a stop
  // does, and is thrown here once the threads have ended. Runs once.
  std::vector<SERIES_RESULT> Run(const std::function<void(const SERIES_RESULT &)> &seriesDone = {});
  // From any thread: every series in progress ends before its next learning step (or its
  // evaluation) and is dropped, no other begins; the finished ones are kept.
  void Stop();
  SWEEP_PROGRESS Progress() const;

private:
  // A cache line each: a run writes its watch at every learning step, and workers side by side
  // would slow each other down (sweep_bench task=sweep on two cores: 0.16 s against 0.28 s).
  struct alignas(64) WORKER {
    TRAINING_WATCH Watch;
    std::atomic<long long> StepsBefore = 0; // of the runs of its series made before this one
  };
  SWEEP Sweep;
  DATA_SOURCE Source;
  TRAINING_DATA Columns; // the table's "X norm" and "Y norm", no test rows
  std::vector<uint32_t> Seeds;
  int64_t Count;
  double TotalSteps = 0; // of every series run to its last cycle
  std::vector<WORKER> Workers;
  CANCEL Stopping = false;
  std::atomic<int64_t> Done = 0;
  std::atomic<long long> FinishedSteps = 0;
  std::atomic<int64_t> BeganAt = 0; // steady clock, nanoseconds; 0 until Run

  // Series `series` on worker `worker`: its result, or none when the sweep was stopped first.
  std::optional<SERIES_RESULT> RunSeries(int64_t series, WORKER &worker);
};

// ---- The best of N starts ("Nejlepší z N startů").

// The sweep of `starts` starts of the settings `texts`, keeping the networks.
SWEEP BestOfStartsSweep(const SERIES_TEXTS &texts, int starts, uint32_t seed, int cycles, int runs);
// The error by which the best start is chosen: that of the training rows after its last run.
double ChoiceError(const RUN_LOG_LINE &line);
double ChoiceError(const SERIES_RESULT &result);
// The place of the lowest of `errors` (the first of equal ones; a NaN only when all are NaN);
// -1 when there is none.
int LowestError(const std::vector<double> &errors);
// The place in `results` of the start of the lowest ChoiceError; -1 when there is none.
int BestStart(const std::vector<SERIES_RESULT> &results);
// For each line of a log, whether it is the best start of its setting: the line of the lowest
// ChoiceError among the lines of the same shape, data source, rate, momentum and test share,
// when the setting has more than one such line. A line that goes on from another series is
// no start and is never the best.
std::vector<char> BestOfEachSetting(const std::vector<RUN_LOG_LINE> &lines);
// Makes the start's network (kept by the sweep) the bench's, as a build and a run would have
// made it: its settings are the bench's, its seed the last seed, the test rows its; the table
// is to be evaluated by it next (AnswerJob, EvaluateNow).
void TakeBestStart(NILO_BENCH &bench, SERIES_RESULT best);
