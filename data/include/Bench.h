// The bench that both front ends drive: the network, the data table with its source, the
// experiment's settings, the test and validation rows and the network file, and the workflow's
// steps over them (build, make data, evaluate, plan a run, run, save, load). A front end reads its
// inputs, calls a step and shows what it returns; every message is made here, once.
//
// The long steps come in halves: a job made of copies, which runs on any thread, touches nothing
// but its own values and can be cancelled (MakeData, AnswerJob, RunJob, LoadJob), and the bench's
// Take..., which puts the result in place on the thread that owns the bench. A cancelled or failed
// job leaves the bench as it was. Texts are Windows-1250 bytes; file names are the file system's.
#pragma once

#include "Cancel.h"
#include "DataSource.h"
#include "DataTable.h"
#include "Evaluation.h"
#include "Experiment.h"
#include "ExportCode.h"
#include "Generation.h"
#include "NetFile.h"
#include "Nilo.h"
#include "RunLog.h"
#include "Training.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// CANCEL (Cancel.h): set from anywhere, a signal handler included, to end a job at its next row,
// line or step. FILE_NAMER (DataSource.h): turns the Windows-1250 name of a data file into the
// name to open.

// ---- Make data: a new table from a source, normalised, its held-out rows chosen and the
// network's answers written (the work of "Nová data").
struct DATA_JOB {
  DATA_SOURCE Source;
  FILE_NAMER FileName;               // empty: the name's bytes are opened as they are
  double TestShare = 0;              // EXPERIMENT::TestShare of the new table
  std::shared_ptr<NILO_NETWORK> Net; // a copy, answering on the new table
  double ValidationShare = 0;        // EXPERIMENT::ValidationShare of the new table
};
struct DATA_MADE {
  std::string Message; // to show first (a sweep cut short, a calculator error, a data file
                       // that cannot be read); empty when none
  std::string Note;  // to say after it, no error: a data file's lines read as 0 (GENERATION_RESULT)
  bool Kept = false; // nothing to take: the data file could not be read, or cancelled
  bool Cancelled = false;
  DATA_SOURCE Source;
  DATA_TABLE Table; // after a calculator error: the rows made before it, as today
  double TestShare = 0, ValidationShare = 0;
  TEST_ROWS TestRows; // the test and validation rows
  EVALUATION_RESULT Evaluation;
  std::shared_ptr<NILO_NETWORK> Net; // the copy after answering (the last row's outputs stay in
                                     // it, as a pass in row order leaves them: the file keeps them)
};
DATA_MADE MakeData(const DATA_JOB &job, const CANCEL *cancel = nullptr);
// What NILO_BENCH::TakeData leaves the caller to do.
struct DATA_TAKEN {
  std::string Note;      // to say: the note of the data file taken, the first time only
  bool Evaluate = false; // the table kept is to be evaluated by the network (AnswerJob)
};

// ---- Evaluate ("Výpočet", and after a run): the network's answers to the table's "X norm".
struct ANSWER_JOB {
  std::shared_ptr<NILO_NETWORK> Net; // a copy
  std::vector<double> XNorm;         // [row] of the table, element 0 unused
};
struct ANSWERS {
  bool Cancelled = false;
  std::vector<double> Answers;       // [row], element 0 unused
  std::shared_ptr<NILO_NETWORK> Net; // the copy after answering
};
ANSWERS Answer(const ANSWER_JOB &job, const CANCEL *cancel = nullptr);

// ---- Load a network file ("Načíst", nilofce-train --load).
struct LOADED {
  bool Loaded = false;
  bool Cancelled = false;
  std::string Message;               // why it did not load (naming the file); empty when loaded
  std::string Warning;               // to show after the data is made: neurons whose weights lack
                                     // or that the shape lacks, refused settings, no data source
  std::shared_ptr<NILO_NETWORK> Net; // with the stored rate and momentum
  std::string Name, Type;            // the file's "Name" and "Type" values
  DATA_SOURCE Source;                // stored in "Name"
  bool SourceStored = false;         // "Name" names a formula or a data file; if not, the
                                     // source the front end has stands (Warning says so)
  EXPERIMENT Experiment;             // the stored settings
  std::string DataFolder;            // where the stored data file is, when only beside the file
  std::string FileName;              // the file loaded
};
// `displayName` is the file's name as the user sees it, for the messages. A shape that the shape
// box refuses (ShapeProblem) is refused here too, with its message.
LOADED LoadJob(const std::string &fileName, const std::string &displayName,
               const FILE_NAMER &dataFileName = {}, const CANCEL *cancel = nullptr);

// ---- A run ("Naučit", one run of nilofce-train).
struct RUN_TEXTS {
  std::string Cycles;        // "Provést cyklů"
  EXPERIMENT_TEXTS Settings; // "Rychlost učení", "Moment", "Testovací data %", "Cílová chyba",
                             // "Validační data %", "Max. selhání", "Metoda učení" and the
                             // other choices, "Dávka"
  bool Start = false;        // "Start"
  bool SameStart = false;    // "Stejný start": a start-over draws the last seed again
  // The seed box's text when a seed was typed there (or put back from the log of runs): the
  // next start-over draws from it, "Stejný start" or not; none: the box shows the last seed.
  std::optional<std::string> Seed = {};
};
struct RUN_PLAN {
  std::string Refusal; // the first box that cannot make a run, a method that cannot train the
                       // network (MethodProblem), or an empty table
  int Cycles = 0;
  bool Start = false;           // the run starts over (Start ticked, cycles > 0)
  bool StartTicked = false;     // "Start" as read: it stays ticked until a step is made
  bool TestRowsChanged = false; // the settings hold out other rows (test or validation ones):
                                // evaluate before the run
  TRAINING_SETTINGS Settings;   // the goal, the method and, for a start-over, the seed it draws
                                // from
  // The log of runs: the run begins a series of its own (a start-over, the first run after a
  // build or a load, or a learning setting or share other than the series' so far), and that
  // series goes on from the steps of another one (no start-over, steps made before).
  bool NewSeries = false;
  bool Continues = false;
};
// What a series of runs in the log is made with: each of its steps ran with these.
struct SERIES_SETTINGS {
  double Rate = 0, Momentum = 0, TestShare = 0, ValidationShare = 0;
  TRAINING_METHOD_SETTINGS Method = {};
  NILO_ACTIVATION HiddenActivation = NILO_ACTIVATION::Logistic;
  NILO_ACTIVATION OutputActivation = NILO_ACTIVATION::Logistic;
  NILO_INITIALIZATION Initialization = NILO_INITIALIZATION::Random;
  bool operator==(const SERIES_SETTINGS &) const = default;
};
// The settings of the bench's series as they stand.
SERIES_SETTINGS SeriesSettings(const NILO_NETWORK &net, const EXPERIMENT &experiment);
struct RUN_JOB {
  std::shared_ptr<NILO_NETWORK> Net; // a copy, trained and handed back
  TRAINING_DATA Data;                // a copy of the columns trained on, its held-out rows
  int Cycles = 0;
  bool Start = false;
  TRAINING_SETTINGS Settings;
  int MaxFails = DefaultMaxFails; // EXPERIMENT::MaxFails: the validation stop's
  // The bench's memory of the series' runs before (TRAINING_MEMORY), handed back.
  std::shared_ptr<TRAINING_MEMORY> Memory;
};
struct RUN_DONE {
  TRAINING_END End = TRAINING_END::Done;
  bool StartLeft = false; // no step was made: "Start" stays ticked
  std::shared_ptr<NILO_NETWORK> Net;
  int BestCycle = 0; // after the validation stop: the cycle whose network was put back
  std::shared_ptr<TRAINING_MEMORY> Memory;
};
// FitNetwork on the job's copies: trains the network the job holds, which the result hands on
// with the memory; the columns are only read. `cycleDone` and `watch` as FitNetwork takes them.
// With validation rows the validation stop (Validation.h) watches the cycles: when it ends the
// run, End is ValidationStopped and the network is the best cycle's.
RUN_DONE Run(const RUN_JOB &job, const std::function<bool(int)> &cycleDone = {},
             TRAINING_WATCH *watch = nullptr);

// The learning curve's point before the job's first learning step: the SampleCount and the mean
// normalised errors (MeanNormalisedError; TestError and ValidationError NaN without such rows)
// of the network that step starts from, at 0 cycles and seconds of the job. For a start-over that
// is the weights its first step draws from the job's seed, at 0 samples. None when `cancel` was
// set first, or for a start-over without a seed (PlanRun gives every start-over one), whose
// weights cannot be known before they are drawn.
std::optional<CURVE_POINT> StartPoint(const RUN_JOB &job, const CANCEL *cancel = nullptr);

class NILO_BENCH
{
public:
  NILO_NETWORK Net;
  DATA_TABLE Table;
  DATA_SOURCE Source;    // what the table was made from
  EXPERIMENT Experiment; // the settings of the last plan or load (rate, momentum: in Net)
  TEST_ROWS TestRows;    // the rows Experiment.TestShare and ValidationShare hold out of Table
  EVALUATION_RESULT Evaluation; // of the table as it stands
  // The seed of the last start-over and the layer sizes it drew for: "Stejný start" draws it
  // again while the sizes stay.
  std::optional<uint32_t> LastSeed;
  std::vector<int> LastSeedSizes;
  // The settings of the series of runs in progress; none after a build or a load.
  std::optional<SERIES_SETTINGS> Series;
  // What a series of runs carries from one run to the next (the methods' memory: RPROP's steps,
  // Adam's moments, the damping of Levenberg–Marquardt; the shuffled orders); a run holds it
  // meanwhile (RunJob, TakeRun), and a new or loaded network starts without it.
  std::shared_ptr<TRAINING_MEMORY> Memory;
  std::string NetworkFile; // loaded from or last saved to; empty for a new network
  // The network changed (a build, a run) since it was last saved or loaded: closing asks first.
  bool NetworkChanged = false;
  std::string IniName, IniType; // "Name" and "Type" of the last loaded network file
  std::string DataNote;         // the note said of the table's data file, if any
  // The table is from before the network was built or loaded: the network's data has not been
  // taken (it could not be made, or it was cancelled), so the table is not the network's data.
  bool TableBeforeNetwork = false;
  // False after loading a file that kept no count of learning steps, until a run counts them.
  bool SampleCountKnown = true;

  // "Vytvořit síť": ShapeProblem's message, changing nothing; or "" with a new network. With a
  // `seed` (nilofce-train --seed) the weights are drawn from it, and it is the last seed.
  std::string Build(const std::string &shape, std::optional<uint32_t> seed = {});

  // The jobs' inputs, copied from the bench. The new table holds out the shares in
  // `testShareText` and `validationShareText` (the boxes "Testovací data %" and "Validační data
  // %", so that "Nová data" shows the shares the boxes hold) when the boxes take them, else
  // Experiment's (a run says what is wrong with a box).
  DATA_JOB DataJob(const DATA_SOURCE &source, FILE_NAMER fileName = {},
                   const std::string &testShareText = {},
                   const std::string &validationShareText = {}) const;
  ANSWER_JOB AnswerJob() const;
  // Takes a job's result; a cancelled or kept one changes nothing, but for this: when the
  // network's own data could not be made (TableBeforeNetwork), the table before it holds out the
  // network's shares, and Evaluate is set: the table is to be evaluated by the network
  // (AnswerJob), so that the labels are the network's. Note is the taken file's note to say,
  // said once: the same note of the same file again (a new network, a load) is not said until
  // another table has been taken.
  DATA_TAKEN TakeData(DATA_MADE made);
  // Writes the answers into the table's three output columns, the labels' texts into
  // Evaluation, and the network back (answers for a table of another row count: nothing).
  void TakeAnswers(ANSWERS answers);
  void TakeLoaded(LOADED loaded);

  // Reads the run's boxes into Net's rate, momentum, activations and initial weights and into
  // Experiment, checks the count, the method for the network, a typed seed and the table, holds
  // out the test and validation rows and chooses the seed; nothing changes when it refuses.
  RUN_PLAN PlanRun(const RUN_TEXTS &texts);
  // The job of a planned run; it takes Memory along until TakeRun.
  RUN_JOB RunJob(const RUN_PLAN &plan);
  void TakeRun(RUN_DONE done);

  // "Celkem vzorů": Net's SampleCount as FormatSampleCount writes it, or "?" while it is not known.
  std::string SampleCountText() const;

  // Saves the network with its source and settings (the seed when `sameStart`): the empty text,
  // or the message to show (a name that is no file's: NoFileNameText). A data file is stored
  // relative to the network file's folder.
  // `displayName` names the file in the message; `dataFileName` as for DataJob, and
  // `storedFileName` its way back: a file-system name as the formula's Windows-1250 text.
  std::string Save(const std::string &fileName, const std::string &displayName, bool sameStart,
                   const FILE_NAMER &dataFileName = {}, const FILE_NAMER &storedFileName = {});

  // "Exportovat síť jako kód...", nilofce-train --export-c and --export-py: the network as code
  // (ExportCode.h) that maps x with the table's ranges, its comment naming the network file and
  // the day, written with WriteFileSafely. The empty text, or the message to show
  // (NotFiniteSaveMessage, or CannotSaveText naming `displayName`).
  std::string ExportCode(const std::string &fileName, const std::string &displayName,
                         CODE_LANGUAGE language) const;
  // What the code is made from: the table's ranges, NetworkFile and the day `now` falls on.
  CODE_SOURCE CodeSource(std::time_t now) const;

  // The synchronous forms, for nilofce-train: the job and its Take on this thread (the data's
  // Note is the one TakeData says).
  DATA_MADE MakeDataNow(const DATA_SOURCE &source, FILE_NAMER fileName = {},
                        const CANCEL *cancel = nullptr);
  void EvaluateNow(const CANCEL *cancel = nullptr);
  LOADED LoadNow(const std::string &fileName, const std::string &displayName,
                 const FILE_NAMER &dataFileName = {}, const CANCEL *cancel = nullptr);
};

// The layer sizes of the network, the input layer first.
std::vector<int> LayerSizes(const NILO_NETWORK &net);

// Why a network file at `fileName` cannot store `source` (a line break in one of its texts, or in
// the data file's name as the file would store it, the namers as for NILO_BENCH::Save): the
// message that Save gives, for checking before long work; empty when it can.
std::string StoredSourceProblem(const DATA_SOURCE &source, const std::string &fileName,
                                const FILE_NAMER &dataFileName = {},
                                const FILE_NAMER &storedFileName = {});
