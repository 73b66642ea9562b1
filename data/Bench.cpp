// The bench's steps. A job works on what it was handed (a copy of the network, a table of its
// own) and a Take puts the result in place, so that a failed or cancelled job touches nothing.
#include "Bench.h"

#include "SafeFile.h"
#include "Validation.h"

#include <random>
#include <utility>

namespace
{
std::string NoSourceText(const std::string &fileName)
{
  return "Soubor '" + fileName +
         "' neuv\xE1"
         "d\xED zdroj dat: data se vytvo\xF8\xED ze zadan\xE9ho zdroje.";
}

const char *const LineBreakMessage =
    "Konec \xF8\xE1"
    "dku nelze ulo\x9Eit do souboru s\xEDt\xEC: '"; // + text + "'."

std::shared_ptr<NILO_NETWORK> CopyOf(const NILO_NETWORK &net)
{
  auto copy = std::make_shared<NILO_NETWORK>();
  copy->CopyFrom(net);
  return copy;
}

// `source` as a network file at `fileName` stores it: a data file named from the file's folder,
// so that the network finds it from any current folder.
DATA_SOURCE StoredSource(const DATA_SOURCE &source, const std::string &fileName,
                         const FILE_NAMER &dataFileName, const FILE_NAMER &storedFileName)
{
  if (!source.NamesFile())
    return source;
  const std::string dataFile = dataFileName ? dataFileName(source.FileName()) : source.FileName();
  const std::string stored = DataPathForNetworkFile(dataFile, fileName);
  DATA_SOURCE result = source;
  result.Formula = "file=" + (storedFileName ? storedFileName(stored) : stored);
  return result;
}
} // namespace

std::vector<int> LayerSizes(const NILO_NETWORK &net)
{
  std::vector<int> sizes;
  for (const NILO_LAYER &layer : net.Layers)
    sizes.push_back(layer.NeuronCount);
  return sizes;
}

std::string StoredSourceProblem(const DATA_SOURCE &source, const std::string &fileName,
                                const FILE_NAMER &dataFileName, const FILE_NAMER &storedFileName)
{
  const DATA_SOURCE stored = StoredSource(source, fileName, dataFileName, storedFileName);
  for (const std::string *text :
       {&source.Formula, &stored.Formula, &source.From, &source.To, &source.Step})
    if (!CanStandInNetworkFile(*text))
      return LineBreakMessage + *text + "'.";
  return {};
}

DATA_MADE MakeData(const DATA_JOB &job, const CANCEL *cancel)
{
  DATA_MADE made;
  made.Source = job.Source;
  made.TestShare = job.TestShare;
  made.ValidationShare = job.ValidationShare;
  const GENERATION_RESULT generated = GenerateData(made.Table, job.Source, job.FileName, cancel);
  made.Message = generated.Message;
  made.Note = generated.Note;
  made.Cancelled = generated.Cancelled;
  made.Kept = generated.TableKept;
  if (made.Kept)
    return made;
  // After a calculator error too: the rows made before it are normalised and evaluated, so that
  // the table shows what it holds.
  if (!NormalizeTable(made.Table, cancel)) {
    made.Cancelled = made.Kept = true;
    return made;
  }
  made.TestRows = ChooseTestRows(made.Table.RowCount(), job.TestShare, job.ValidationShare);
  const auto answers = NetworkAnswers(*job.Net, ColumnNumbers(made.Table, "X norm").Values, cancel);
  if (!answers) {
    made.Cancelled = made.Kept = true;
    return made;
  }
  made.Evaluation = WriteAnswers(made.Table, *answers, made.TestRows);
  made.Net = job.Net;
  return made;
}

ANSWERS Answer(const ANSWER_JOB &job, const CANCEL *cancel)
{
  ANSWERS result;
  auto answers = NetworkAnswers(*job.Net, job.XNorm, cancel);
  result.Cancelled = !answers;
  if (answers)
    result.Answers = std::move(*answers);
  result.Net = job.Net;
  return result;
}

LOADED LoadJob(const std::string &fileName, const std::string &displayName,
               const FILE_NAMER &dataFileName, const CANCEL *cancel)
{
  LOADED loaded;
  loaded.FileName = fileName;
  auto net = std::make_shared<NILO_NETWORK>();
  std::string shape;
  LOAD_RESULT result;
  if (!LoadFromIni(*net, fileName, loaded.Name, loaded.Type, shape, &result, cancel)) {
    loaded.Cancelled = result.Status == LOAD_STATUS::Cancelled;
    loaded.Message = LoadFailureText(result.Status, displayName);
    return loaded;
  }
  // What the shape box refuses is refused from a file too: such a network cannot learn y = f(x).
  loaded.Message = ShapeProblem(shape);
  if (!loaded.Message.empty())
    return loaded;
  loaded.Loaded = true;
  loaded.Warning = LoadWarningText(displayName, shape, result);
  loaded.Net = std::move(net);
  loaded.Source = DataSourceFromName(loaded.Name);
  // Without a formula or a data file there is nothing to make data from: what the user gave
  // stands, which beats a message about an empty step that the user never typed.
  loaded.SourceStored = !loaded.Source.Formula.empty();
  if (!loaded.SourceStored) {
    if (!loaded.Warning.empty())
      loaded.Warning += '\n';
    loaded.Warning += NoSourceText(displayName);
  }
  loaded.Experiment = result.Experiment;
  loaded.DataFolder = DataFolderBesideNetworkFile(loaded.Source, fileName, dataFileName);
  return loaded;
}

RUN_DONE Run(const RUN_JOB &job, const std::function<bool(int)> &cycleDone, TRAINING_WATCH *watch)
{
  RUN_DONE done;
  bool start = job.Start;
  done.Memory = job.Memory ? job.Memory : std::make_shared<TRAINING_MEMORY>();
  VALIDATION_STOP validation(job.Data, job.MaxFails);
  done.End =
      FitNetwork(*job.Net, *done.Memory, job.Data, job.Cycles, start,
                 validation.CycleDone(*job.Net, cycleDone, watch ? watch->Stopping : nullptr),
                 watch, job.Settings);
  if (validation.Stopped()) {
    done.End = TRAINING_END::ValidationStopped;
    done.BestCycle = validation.BestCycle();
    validation.PutBackBest(*job.Net);
  }
  done.StartLeft = start;
  done.Net = job.Net;
  return done;
}

std::optional<CURVE_POINT> StartPoint(const RUN_JOB &job, const CANCEL *cancel)
{
  NILO_NETWORK net;
  net.CopyFrom(*job.Net);
  // A start-over's first step draws the weights from the seed and counts from 0 (TrainNetwork,
  // NILO_NETWORK::Learn): it seeds the generator again before it draws, so it draws these.
  if (job.Start && job.Cycles > 0) {
    if (!job.Settings.Seed)
      return std::nullopt;
    SeedRandomWeights(*job.Settings.Seed);
    net.RandomizeWeights();
    net.SampleCount = 0;
  }
  CURVE_POINT point{net.SampleCount};
  point.Error =
      MeanNormalisedError(net, job.Data, &point.TestError, cancel, &point.ValidationError);
  if (Cancelled(cancel))
    return std::nullopt;
  return point;
}

SERIES_SETTINGS SeriesSettings(const NILO_NETWORK &net, const EXPERIMENT &experiment)
{
  return {net.LearningRate,  net.Momentum,         experiment.TestShare, experiment.ValidationShare,
          experiment.Method, net.HiddenActivation, net.OutputActivation, net.Initialization};
}

std::string NILO_BENCH::Build(const std::string &shape, std::optional<uint32_t> seed)
{
  if (std::string problem = ShapeProblem(shape); !problem.empty())
    return problem;
  Net.Build(shape);
  if (seed) {
    // Build has seeded the generator from the clock: the weights are drawn again from the seed.
    SeedRandomWeights(*seed);
    Net.RandomizeWeights();
    LastSeed = seed;
    LastSeedSizes = LayerSizes(Net);
  }
  NetworkFile.clear(); // a new network: saving it over any file asks first
  NetworkChanged = true;
  Series.reset();
  Memory.reset();
  TableBeforeNetwork = true;
  SampleCountKnown = true;
  return {};
}

DATA_JOB NILO_BENCH::DataJob(const DATA_SOURCE &source, FILE_NAMER fileName,
                             const std::string &testShareText,
                             const std::string &validationShareText) const
{
  double share = Experiment.TestShare, validationShare = Experiment.ValidationShare;
  SettingIn(SETTING::TestShare, testShareText, share);
  SettingIn(SETTING::ValidationShare, validationShareText, validationShare);
  return {source, std::move(fileName), share, CopyOf(Net), validationShare};
}

ANSWER_JOB NILO_BENCH::AnswerJob() const
{
  return {CopyOf(Net), ColumnNumbers(Table, "X norm").Values};
}

DATA_TAKEN NILO_BENCH::TakeData(DATA_MADE made)
{
  if (made.Kept) {
    if (!TableBeforeNetwork || made.Cancelled)
      return {};
    Experiment.TestShare = made.TestShare;
    Experiment.ValidationShare = made.ValidationShare;
    TestRows = ChooseTestRows(Table.RowCount(), Experiment.TestShare, Experiment.ValidationShare);
    return {.Note = {}, .Evaluate = true};
  }
  Table = std::move(made.Table);
  Source = std::move(made.Source);
  Experiment.TestShare = made.TestShare;
  Experiment.ValidationShare = made.ValidationShare;
  TestRows = std::move(made.TestRows);
  Evaluation = std::move(made.Evaluation);
  Net = std::move(*made.Net);
  TableBeforeNetwork = false;
  if (made.Note == DataNote)
    return {};
  DataNote = made.Note;
  return {.Note = made.Note};
}

void NILO_BENCH::TakeAnswers(ANSWERS answers)
{
  // Answers for another table (it changed after the job was made) are not this table's.
  if (answers.Cancelled || int(answers.Answers.size()) != Table.RowCount())
    return;
  Evaluation = WriteAnswers(Table, answers.Answers, TestRows);
  Net = std::move(*answers.Net);
}

void NILO_BENCH::TakeLoaded(LOADED loaded)
{
  if (!loaded.Loaded)
    return;
  Net = std::move(*loaded.Net);
  IniName = std::move(loaded.Name);
  IniType = std::move(loaded.Type);
  Experiment = loaded.Experiment;
  // A stored seed is the next same start's.
  if (Experiment.Seed) {
    LastSeed = Experiment.Seed;
    LastSeedSizes = LayerSizes(Net);
  }
  NetworkFile = std::move(loaded.FileName);
  NetworkChanged = false;
  Series.reset();
  Memory.reset();
  TableBeforeNetwork = true;
  // Files from before the count was kept hold none: such a network has made steps unknown.
  SampleCountKnown = Net.SampleCount > 0;
}

RUN_PLAN NILO_BENCH::PlanRun(const RUN_TEXTS &texts)
{
  RUN_PLAN plan;
  // Read into copies: a refusal by a later check keeps the settings as they were.
  const SERIES_SETTINGS before = SeriesSettings(Net, Experiment);
  EXPERIMENT experiment = Experiment;
  plan.Refusal = ReadExperiment(texts.Settings, Net, experiment);
  if (plan.Refusal.empty())
    plan.Refusal = MethodProblem(Net, experiment.Method.Method);
  if (plan.Refusal.empty() && !CycleCountIn(texts.Cycles, plan.Cycles))
    plan.Refusal = BadCycleCountMessage;
  std::optional<uint32_t> typedSeed;
  if (plan.Refusal.empty() && texts.Seed && !texts.Seed->empty()) {
    uint32_t seed = 0;
    if (SeedIn(*texts.Seed, seed))
      typedSeed = seed;
    else
      plan.Refusal = BadSeedMessage;
  }
  if (plan.Refusal.empty() && !TableHasData(Table))
    plan.Refusal = NoDataMessage;
  if (!plan.Refusal.empty()) {
    Net.LearningRate = before.Rate;
    Net.Momentum = before.Momentum;
    Net.HiddenActivation = before.HiddenActivation;
    Net.OutputActivation = before.OutputActivation;
    Net.Initialization = before.Initialization;
    return plan;
  }
  Experiment = experiment;
  plan.StartTicked = texts.Start;
  plan.Start = texts.Start && plan.Cycles > 0;
  TEST_ROWS testRows =
      ChooseTestRows(Table.RowCount(), Experiment.TestShare, Experiment.ValidationShare);
  plan.TestRowsChanged = testRows != TestRows;
  TestRows = std::move(testRows);
  plan.Settings.Goal = Experiment.Goal;
  plan.Settings.Method = Experiment.Method;
  if (plan.Start) {
    // A start-over draws from a seed of its own, recorded; "Stejný start" draws the last one
    // again for the same layer sizes, and a typed one is drawn whatever they are.
    const std::vector<int> sizes = LayerSizes(Net);
    if (typedSeed)
      LastSeed = typedSeed;
    else if (!texts.SameStart || !LastSeed || sizes != LastSeedSizes)
      LastSeed = std::random_device()();
    LastSeedSizes = sizes;
    plan.Settings.Seed = LastSeed;
  }
  // A series' line never names settings that some of its steps did not run with.
  const SERIES_SETTINGS settings = SeriesSettings(Net, Experiment);
  plan.NewSeries = plan.Start || Series != settings;
  plan.Continues = !plan.Start && Net.SampleCount > 0;
  Series = settings;
  return plan;
}

RUN_JOB NILO_BENCH::RunJob(const RUN_PLAN &plan)
{
  return {CopyOf(Net),
          TrainingData(Table, TestRows),
          plan.Cycles,
          plan.StartTicked,
          plan.Settings,
          Experiment.MaxFails,
          std::exchange(Memory, nullptr)};
}

void NILO_BENCH::TakeRun(RUN_DONE done)
{
  Net = std::move(*done.Net);
  Memory = std::move(done.Memory);
  NetworkChanged = true;
  SampleCountKnown = true;
}

std::string NILO_BENCH::SampleCountText() const
{
  return SampleCountKnown ? FormatSampleCount(Net.SampleCount) : "?";
}

std::string NILO_BENCH::Save(const std::string &fileName, const std::string &displayName,
                             bool sameStart, const FILE_NAMER &dataFileName,
                             const FILE_NAMER &storedFileName)
{
  if (!NamesAFile(fileName))
    return NoFileNameText(displayName);
  if (std::string problem = StoredSourceProblem(Source, fileName, dataFileName, storedFileName);
      !problem.empty())
    return problem;
  EXPERIMENT stored = Experiment;
  stored.Seed = sameStart ? LastSeed : std::nullopt;
  const std::string name =
      NetworkNameText(StoredSource(Source, fileName, dataFileName, storedFileName));
  switch (SaveToIni(Net, fileName, name, "", stored)) {
  case 0:
    NetworkFile = fileName;
    NetworkChanged = false;
    return {};
  case -2:
    return NotFiniteSaveMessage;
  default:
    return CannotSaveText(displayName);
  }
}

CODE_SOURCE NILO_BENCH::CodeSource(std::time_t now) const
{
  CODE_SOURCE source;
  source.NetworkFile = NetworkFile;
  std::tm local{};
  char date[16];
  source.Date = localtime_r(&now, &local) && std::strftime(date, sizeof date, "%Y-%m-%d", &local)
                    ? date
                    : "?";
  const COLUMN_RANGE x = ColumnRange(Table, Table.FindHeader("X"));
  const COLUMN_RANGE y = ColumnRange(Table, Table.FindHeader("Y"));
  source.XMin = x.Min;
  source.XMax = x.Max;
  source.YMin = y.Min;
  source.YMax = y.Max;
  return source;
}

std::string NILO_BENCH::ExportCode(const std::string &fileName, const std::string &displayName,
                                   CODE_LANGUAGE language) const
{
  const std::string code = NetworkCode(Net, CodeSource(std::time(nullptr)), language);
  if (code.empty())
    return NotFiniteSaveMessage;
  return WriteFileSafely(fileName, code) ? std::string() : CannotSaveText(displayName);
}

DATA_MADE NILO_BENCH::MakeDataNow(const DATA_SOURCE &source, FILE_NAMER fileName,
                                  const CANCEL *cancel)
{
  DATA_MADE made = MakeData(DataJob(source, std::move(fileName)), cancel);
  DATA_MADE told;
  told.Message = made.Message;
  told.Kept = made.Kept;
  told.Cancelled = made.Cancelled;
  told.Source = made.Source;
  told.Evaluation = made.Evaluation;
  told.Note = TakeData(std::move(made)).Note;
  return told;
}

void NILO_BENCH::EvaluateNow(const CANCEL *cancel)
{
  TakeAnswers(Answer(AnswerJob(), cancel));
}

LOADED NILO_BENCH::LoadNow(const std::string &fileName, const std::string &displayName,
                           const FILE_NAMER &dataFileName, const CANCEL *cancel)
{
  LOADED loaded = LoadJob(fileName, displayName, dataFileName, cancel);
  LOADED told = loaded;
  told.Net = nullptr; // the network is the bench's now
  TakeLoaded(std::move(loaded));
  return told;
}
