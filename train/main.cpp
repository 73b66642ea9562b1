// nilofce-train: the window's bench without the window, for batch experiments. It builds or loads
// a network, makes the data as "Nová data" does, trains it in runs as "Naučit" does, evaluates
// after every run, and writes the network file, the table and the learning curve: the steps of
// NILO_BENCH, as the window takes them. Its messages are the window's, on standard error; the exit
// status is 0, 1 after an error, 2 for bad options. Every output is checked before the training
// and written safely after it, also when SIGINT or SIGTERM stops the training early (status 130
// or 143 then); a signal before the training ends the program at once, writing nothing. A result
// that could not be written, standard output included, ends with status 1.
//
// The libraries speak Windows-1250. On a UTF-8 locale the texts from the command line are
// converted to it and the messages back (iconv); on any other locale the bytes pass unchanged.
// File names from the command line are opened as they are, as the window opens the names its
// dialogs give; a data file named inside the formula is Windows-1250 and is converted back.
#include "Bench.h"
#include "Export.h"
#include "Jobs.h"
#include "Numbers.h"
#include "SafeFile.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iconv.h>
#include <langinfo.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// The program's own texts, in Windows-1250.
const char *const OptionWord = "Volba ";  // + option
const char *const OptionsWord = "Volby "; // + option + " a " + option
const char *const SameFileMessage = " jmenuj\xED tent\xFD\x9E soubor '"; // + name + "'."
const char *const OverDataMessage = " by p\xF8"
                                    "epsala datov\xFD soubor '"; // + name + "'."
const char *const OverNetworkMessage = " by p\xF8"
                                       "epsala na\xE8"
                                       "tenou s\xED\x9D '"; // + name + "'."
const char *const StandardOutputMessage = "Nelze zapsat na standardn\xED v\xFDstup.";
const char *const SampleCountLabel = "Celkem vzor\xF9 ";
const char *const GoalReachedText = "C\xEDlov\xE1 chyba dosa\x9E"
                                    "ena";
const char *const ValidationStopText = "Zastaveno validac\xED: nejlep\x9A\xED cyklus "; // + k/N
const char *const ProgressRun = "B\xECh ";
const char *const ProgressCycle = "  cyklus ";
const char *const ProgressLeft = "  zb\xFDv\xE1 ";

bool Utf8Locale = false;

// `text` converted with iconv; a character the other side lacks becomes `replacement`.
std::string Convert(const std::string &text, const char *to, const char *from, char replacement)
{
  iconv_t converter = iconv_open(to, from);
  if (converter == iconv_t(-1))
    return text;
  const bool fromUtf8 = std::strcmp(from, "UTF-8") == 0;
  std::string out;
  char *in = const_cast<char *>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char buffer[256];
    char *outNext = buffer;
    size_t outLeft = sizeof buffer;
    const size_t done = iconv(converter, &in, &inLeft, &outNext, &outLeft);
    out.append(buffer, size_t(outNext - buffer));
    if (done == size_t(-1) && errno != E2BIG) {
      // One replacement for the whole character, continuation bytes of UTF-8 included.
      out += replacement;
      ++in, --inLeft;
      while (fromUtf8 && inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80)
        ++in, --inLeft;
    }
  }
  iconv_close(converter);
  return out;
}

// A text from the command line (the locale's encoding) as the libraries take it; a character
// Windows-1250 lacks becomes byte 26, as in the window.
std::string ToWindows1250(const std::string &text)
{
  return Utf8Locale ? Convert(text, "WINDOWS-1250", "UTF-8", '\x1A') : text;
}

// A library text in the locale's encoding, for the terminal and for file names.
std::string FromWindows1250(const std::string &text)
{
  return Utf8Locale ? Convert(text, "UTF-8", "WINDOWS-1250", '?') : text;
}

int Fail(const std::string &message)
{
  std::fprintf(stderr, "%s\n", FromWindows1250(message).c_str());
  return 1;
}

struct OPTIONS {
  std::string Shape = "1-8-1";
  std::string Formula = "y=sin(x)", From = "0", To = "6.3", Step = "0.1";
  std::string Load, Save, Table, Curve, ExportC, ExportPython;
  std::string Rate = "0.1", Momentum = "0.5", TestShare = "0", Goal;
  std::string ValidationShare = "0", MaxFails = "6";
  EXPERIMENT_TEXTS Learning; // the choices and Adam's batch, the window's defaults
  int Cycles = 1000;
  int Runs = 1;
  bool Start = false;
  uint32_t Seed = 0;
  bool Seeded = false;
  bool Quiet = false;
  std::string Jobs;
};

// The progress line on a terminal: the run, the cycle and the time left, drawn at most ten
// times a second and erased at the end. It counts learning steps, so that it moves and tells
// the time left within a long cycle too.
class PROGRESS
{
public:
  // Runs of `cycles` cycles of `rows` learning steps each.
  PROGRESS(bool shown, int runs, int cycles, long long rows)
      : Shown(shown), Runs(runs), Cycles(cycles), Rows(rows)
  {
  }

  bool IsShown() const { return Shown; }

  // Run `run` has made `steps` learning steps.
  void StepsDone(int run, long long steps)
  {
    if (!Shown || steps <= 0)
      return;
    const auto now = Clock::now();
    const long long runSteps = Rows * Cycles;
    const bool last = run == Runs && steps == runSteps;
    if (!last && now - LastDrawn < std::chrono::milliseconds(100))
      return;
    LastDrawn = now;
    const double done = double(run - 1) * double(runSteps) + double(steps);
    const double total = double(Runs) * double(runSteps);
    const double elapsed = std::chrono::duration<double>(now - Began).count();
    const long long left = SecondsLeft(elapsed, done, total);
    const std::string line = std::string(ProgressRun) + std::to_string(run) + "/" +
                             std::to_string(Runs) + ProgressCycle + std::to_string(steps / Rows) +
                             "/" + std::to_string(Cycles) + ProgressLeft + std::to_string(left) +
                             " s";
    std::fprintf(stderr, "\r%s\x1B[K", FromWindows1250(line).c_str());
    std::fflush(stderr);
    Drawn = true;
  }

  void Erase()
  {
    if (Drawn)
      std::fprintf(stderr, "\r\x1B[K");
    Drawn = false;
  }

private:
  using Clock = std::chrono::steady_clock;
  bool Shown;
  int Runs, Cycles;
  long long Rows;
  Clock::time_point Began = Clock::now();
  Clock::time_point LastDrawn = Began;
  bool Drawn = false;
};

// Set by SIGINT or SIGTERM (a job runner's time limit). Before the training, the step under way
// (loading, reading the data, evaluating) ends at its next line or row and the program ends
// without writing anything. During the training, the run stops after the learning step in
// progress and the outputs are written as after a finished run: the signal sets the run's
// watch's flag after Stop, so that the watch's KeepGoing, which clears the flag before it reads
// Stop, ends the run before its next step.
CANCEL Stop = false;
TRAINING_WATCH StopWatch{.Stopping = &Stop};
volatile std::sig_atomic_t StopSignal = 0;

extern "C" void RequestStop(int signal)
{
  StopSignal = signal;
  Stop = true;
  StopWatch.Attention = true;
}

void CatchStopSignals()
{
  struct sigaction action {
  };
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND; // a second signal ends the program at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int Stopped()
{
  return 128 + StopSignal;
}

// The option of a network file's key: "HiddenActivation" is "--hidden-activation".
std::string OptionName(const std::string &key)
{
  std::string option = "-";
  for (const char c : key) {
    if (std::isupper(static_cast<unsigned char>(c)))
      option += '-';
    option += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return option;
}

// A file the run writes: the option that names it, its name, and how it is written (the empty
// text, or the message why it could not be).
struct OUTPUT {
  const char *Option;
  std::string Path;
  std::function<std::string()> Write;
};

// Why the outputs cannot all be written, found before any training: an output that cannot be
// written, two outputs naming one file, an output over the data file or over the loaded network
// (unless it is --save). Empty when they can.
std::string OutputProblem(const std::vector<OUTPUT> &outputs, const std::string &dataFile,
                          const std::string &loadFile)
{
  for (size_t i = 0; i < outputs.size(); ++i) {
    const OUTPUT &output = outputs[i];
    const std::string name = ToWindows1250(output.Path);
    for (size_t j = 0; j < i; ++j)
      if (IsSameFile(outputs[j].Path, output.Path))
        return std::string(OptionsWord) + outputs[j].Option + " a " + output.Option +
               SameFileMessage + name + "'.";
    if (!dataFile.empty() && IsSameFile(dataFile, output.Path))
      return std::string(OptionWord) + output.Option + OverDataMessage + name + "'.";
    if (!loadFile.empty() && std::string(output.Option) != "--save" &&
        IsSameFile(loadFile, output.Path))
      return std::string(OptionWord) + output.Option + OverNetworkMessage + name + "'.";
    if (!CanWriteFile(output.Path))
      return CannotSaveText(name);
  }
  return {};
}

// Writes one output, saying on standard error when it could not be written.
bool WriteOutput(const OUTPUT &output)
{
  const std::string problem = output.Write();
  if (!problem.empty())
    Fail(problem);
  return problem.empty();
}

// A text file output written whole, or the message why it could not be.
std::string WriteText(const std::string &path, const std::string &text)
{
  return WriteFileSafely(path, text) ? std::string() : CannotSaveText(ToWindows1250(path));
}

int RunBench(const OPTIONS &options, const CLI::App &app)
{
  const auto given = [&](const char *option) { return app.get_option(option)->count() > 0; };
  NILO_BENCH bench;
  DATA_SOURCE source{ToWindows1250(options.Formula), ToWindows1250(options.From),
                     ToWindows1250(options.To), ToWindows1250(options.Step)};
  bool start = true; // a built network starts with "Start" ticked, as after "Vytvořit síť"
  const bool loaded = !options.Load.empty();
  std::string dataFolder; // where a loaded network's data file is, when not in the current folder
  if (loaded) {
    const LOADED load =
        bench.LoadNow(options.Load, ToWindows1250(options.Load), FromWindows1250, &Stop);
    if (load.Cancelled)
      return Stopped();
    if (!load.Loaded)
      return Fail(load.Message);
    if (!load.Warning.empty())
      Fail(load.Warning);
    // The stored data source, unless the command line names another (or the file has none).
    if (load.SourceStored) {
      if (!given("--formula")) {
        source.Formula = load.Source.Formula;
        dataFolder = load.DataFolder;
      }
      source.From = given("--from") ? source.From : load.Source.From;
      source.To = given("--to") ? source.To : load.Source.To;
      source.Step = given("--step") ? source.Step : load.Source.Step;
    }
    start = options.Start; // loading unticks "Start"
    if (options.Seeded) {
      bench.LastSeed = options.Seed;
      bench.LastSeedSizes = LayerSizes(bench.Net);
    }
  }
  // The settings as the window's boxes take them: the options given, else the loaded file's. A
  // network to be built takes them first, so that a seeded build draws its first weights as the
  // start-over would.
  EXPERIMENT_TEXTS texts = ExperimentTexts(bench.Net, bench.Experiment);
  if (!loaded || given("--rate"))
    texts.Rate = ToWindows1250(options.Rate);
  if (!loaded || given("--momentum"))
    texts.Momentum = ToWindows1250(options.Momentum);
  if (!loaded || given("--test-share"))
    texts.TestShare = ToWindows1250(options.TestShare);
  if (!loaded || given("--goal"))
    texts.Goal = ToWindows1250(options.Goal);
  if (!loaded || given("--validation-share"))
    texts.ValidationShare = ToWindows1250(options.ValidationShare);
  if (!loaded || given("--max-fails"))
    texts.MaxFails = ToWindows1250(options.MaxFails);
  EXPERIMENT_TEXTS learning = options.Learning;
  for (const CHOICE choice : AllChoices)
    if (!loaded || given(OptionName(ChoiceKey(choice)).c_str()))
      ChoiceText(texts, choice) = ToWindows1250(ChoiceText(learning, choice));
  if (!loaded || given(OptionName(AdamBatchKey).c_str()))
    texts.AdamBatch = ToWindows1250(options.Learning.AdamBatch);
  // Refused like a bad option, before anything is made; the data takes the test share.
  if (const std::string problem = ReadExperiment(texts, bench.Net, bench.Experiment);
      !problem.empty()) {
    Fail(problem);
    return 2;
  }
  if (!loaded)
    if (const std::string problem =
            bench.Build(ToWindows1250(options.Shape),
                        options.Seeded ? std::optional<uint32_t>(options.Seed) : std::nullopt);
        !problem.empty())
      return Fail(problem);
  // A method that cannot train the network is refused as a bad option too, as the run would
  // refuse it.
  if (const std::string problem = MethodProblem(bench.Net, bench.Experiment.Method.Method);
      !problem.empty()) {
    Fail(problem);
    return 2;
  }
  // The seed, given or stored, is the start-over's and the saved file's, as "Stejný start" is.
  const bool sameStart = bench.LastSeed.has_value();

  const auto fileSystemName = [&](const std::string &name) {
    const std::string path = FromWindows1250(name);
    return dataFolder.empty() || path.starts_with('/') ? path : dataFolder + "/" + path;
  };
  const std::string dataFile =
      source.NamesFile() ? fileSystemName(source.FileName()) : std::string();
  if (!options.Save.empty() && !NamesAFile(options.Save)) {
    Fail(NoFileNameText(ToWindows1250(options.Save)));
    return 2;
  }
  const std::string saveName =
      options.Save.empty() ? std::string() : ChangeFileExt(options.Save, ".ini");
  if (!saveName.empty())
    if (const std::string problem =
            StoredSourceProblem(source, saveName, fileSystemName, ToWindows1250);
        !problem.empty())
      return Fail(problem);

  std::string curve; // SampleCount TAB the mean normalised error as its label shows it, per run
  std::vector<OUTPUT> outputs; // in the order of writing: the network first
  if (!saveName.empty())
    outputs.push_back({"--save", saveName, [&] {
                         return bench.Save(saveName, ToWindows1250(saveName), sameStart,
                                           fileSystemName, ToWindows1250);
                       }});
  // The table as TAB-separated lines, the header line first; test and validation rows marked in
  // columns of their own.
  if (!options.Table.empty())
    outputs.push_back({"--table", options.Table, [&] {
                         return WriteText(options.Table, TableText(bench.Table, bench.TestRows));
                       }});
  if (!options.Curve.empty())
    outputs.push_back({"--curve", options.Curve, [&] { return WriteText(options.Curve, curve); }});
  // The network as code, after --save: its comment names the file saved.
  const std::pair<const char *, const std::string *> code[] = {
      {"--export-c", &options.ExportC}, {"--export-py", &options.ExportPython}};
  for (const auto &[option, path] : code)
    if (!path->empty())
      outputs.push_back({option, *path, [&, option, path] {
                           return bench.ExportCode(*path, ToWindows1250(*path),
                                                   std::string(option) == "--export-c"
                                                       ? CODE_LANGUAGE::C
                                                       : CODE_LANGUAGE::Python);
                         }});
  if (const std::string problem = OutputProblem(outputs, dataFile, options.Load); !problem.empty())
    return Fail(problem);

  const DATA_MADE data = bench.MakeDataNow(source, fileSystemName, &Stop);
  if (data.Cancelled)
    return Stopped();
  // As in the window: the generation's message, and the refusal of a table left without data.
  if (!data.Message.empty())
    Fail(data.Message);
  if (!data.Note.empty())
    Fail(data.Note);
  RUN_TEXTS run{std::to_string(options.Cycles), texts, start, sameStart};
  RUN_PLAN plan = bench.PlanRun(run);
  if (!plan.Refusal.empty())
    return Fail(plan.Refusal);
  if (!data.Message.empty())
    return 1;
  if (Stop)
    return Stopped();

  const long long rowsPerCycle =
      std::llround(RunSteps(TrainingData(bench.Table, bench.TestRows), 1));
  PROGRESS progress(!options.Quiet && isatty(STDERR_FILENO), options.Runs, options.Cycles,
                    rowsPerCycle);
  int r = 0; // the run in progress
  StopWatch.KeepGoing = [&] {
    StopWatch.Attention = false;
    if (Stop)
      return false;
    progress.StepsDone(r, StopWatch.Steps);
    return true;
  };
  // Within a long cycle the progress line is drawn between two learning steps, when the ticker
  // asks for them through the watch.
  std::jthread ticker;
  if (progress.IsShown())
    ticker = std::jthread([](std::stop_token stopToken) {
      std::mutex mutex;
      std::condition_variable_any wake;
      std::unique_lock lock(mutex);
      const auto stopped = [&stopToken] { return stopToken.stop_requested(); };
      while (!wake.wait_for(lock, stopToken, std::chrono::milliseconds(100), stopped))
        StopWatch.Attention = true;
    });
  bool goalReached = false;
  std::string validationStop; // "k/N" of the run that the validation stop ended
  for (r = 1; r <= options.Runs && !Stop && !goalReached && validationStop.empty(); ++r) {
    if (r > 1) {
      run.Start = start;
      plan = bench.PlanRun(run);
    }
    int cyclesRun = 0;
    RUN_DONE done = Run(
        bench.RunJob(plan),
        [&](int cycle) {
          cyclesRun = cycle;
          progress.StepsDone(r, StopWatch.Steps);
          return true;
        },
        &StopWatch);
    start = done.StartLeft;
    goalReached = done.End == TRAINING_END::GoalReached;
    if (done.End == TRAINING_END::ValidationStopped)
      validationStop = std::to_string(done.BestCycle) + "/" + std::to_string(cyclesRun);
    bench.TakeRun(std::move(done));
    bench.EvaluateNow();
    curve += FormatSampleCount(bench.Net.SampleCount) + "\t" +
             FormatReal(bench.Evaluation.NormalisedError);
    if (HasRowsOf(bench.TestRows, TestRow))
      curve += "\t" + FormatReal(bench.Evaluation.TestNormalisedError);
    if (HasRowsOf(bench.TestRows, ValidationRow))
      curve += "\t" + FormatReal(bench.Evaluation.ValidationNormalisedError);
    curve += "\n";
  }
  ticker = {};
  StopWatch.KeepGoing = nullptr; // it knows this function's locals
  progress.Erase();

  // Every output is tried: one that fails costs no other.
  bool written = true;
  for (const OUTPUT &output : outputs)
    written = WriteOutput(output) && written;

  // As the window shows it: after a load, the count the file kept ("?" when none).
  const EVALUATION_RESULT &evaluation = bench.Evaluation;
  const std::string sampleCount = bench.SampleCountText();
  std::printf("%s\n%s\n", evaluation.LabelChyba.c_str(), evaluation.LabelChybaNW.c_str());
  if (!evaluation.LabelTest.empty())
    std::printf("%s\n", evaluation.LabelTest.c_str());
  std::printf("%s\n", FromWindows1250(SampleCountLabel + sampleCount).c_str());
  if (goalReached)
    std::printf("%s\n", FromWindows1250(GoalReachedText).c_str());
  if (!validationStop.empty())
    std::printf("%s\n", FromWindows1250(ValidationStopText + validationStop).c_str());
  // The fit of each row set after the lines that scripts read first.
  for (const ROW_SET_FIT &fit : evaluation.Fits)
    std::printf("%s\n", FitText(fit).c_str());
  // A full disk or a closed standard output shows only here; the results must not vanish.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || std::fclose(stdout) != 0) {
    Fail(StandardOutputMessage);
    written = false;
  }
  if (!written)
    return 1;
  return Stop ? Stopped() : 0;
}

// The options that CLI11's message `text` names, in the order it names them.
std::vector<const CLI::Option *> OptionsNamedIn(const CLI::App &app, const std::string &text)
{
  std::vector<std::pair<size_t, const CLI::Option *>> named;
  for (const CLI::Option *option : app.get_options()) {
    const std::string name = option->get_name();
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const size_t end = at + name.size();
      if (end == text.size() || !(std::isalnum(static_cast<unsigned char>(text[end])) ||
                                  text[end] == '-' || text[end] == '_')) {
        named.emplace_back(at, option);
        break;
      }
    }
  }
  std::sort(named.begin(), named.end());
  std::vector<const CLI::Option *> options;
  for (const auto &[at, option] : named)
    options.push_back(option);
  return options;
}

// What is wrong with the options, as CLI11 finds it, said in Czech (UTF-8, as the help), with
// the way to the help.
std::string BadOptionsMessage(const CLI::App *app, const CLI::Error &error)
{
  const std::vector<const CLI::Option *> named = OptionsNamedIn(*app, error.what());
  const auto name = [&](size_t i) { return named[i]->get_name(); };
  std::string message;
  if (dynamic_cast<const CLI::ExtrasError *>(&error)) {
    const std::vector<std::string> extras = app->remaining();
    message = extras.size() == 1 ? "Neznámá volba nebo argument navíc:"
                                 : "Neznámé volby nebo argumenty navíc:";
    for (const std::string &extra : extras)
      message += " " + extra;
  } else if (dynamic_cast<const CLI::ExcludesError *>(&error) && named.size() >= 2) {
    message = "Volby " + name(0) + " a " + name(1) + " nelze zadat spolu.";
  } else if (dynamic_cast<const CLI::ArgumentMismatch *>(&error) && !named.empty()) {
    message = named[0]->count() == 0 ? "Volbě " + name(0) + " chybí hodnota."
                                     : "Volba " + name(0) + " je zadána víckrát.";
  } else if (dynamic_cast<const CLI::ConversionError *>(&error) && !named.empty()) {
    std::string values;
    for (const std::string &value : named[0]->results())
      values += (values.empty() ? "'" : " '") + value + "'";
    message = "Neplatná hodnota volby " + name(0) + ": " + values + ".";
  } else if (dynamic_cast<const CLI::ValidationError *>(&error)) {
    message = "Volba " + std::string(error.what()) + "."; // "--cycles: " and the validator's text
  } else {
    message = "Chybné volby: " + std::string(error.what());
  }
  return message + "\nNápovědu vypíše nilofce-train --help.\n";
}
} // namespace

int main(int argc, char **argv)
{
  std::setlocale(LC_CTYPE, ""); // only the character set: number texts never follow the locale
  Utf8Locale = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  OPTIONS options;
  // Counts and the seed are plain decimal, leading zeros and all: CLI11 alone would read "010"
  // as octal and "0x10" as hexadecimal, and take an empty text. The help and the messages about
  // bad options speak Czech, as the window does (UTF-8, as the terminal shows it), CLI11's own
  // words included; the option names are the program's interface.
  const auto decimal = CLI::Validator(
      [](std::string &text) {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
          return "hodnota '" + text + "' není nezáporné celé číslo";
        text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
        return std::string();
      },
      "");
  CLI::App app{"Učí síť NiloFce bez okna: vytvoří data, učí síť v bězích, po každém běhu ji "
               "vyhodnotí a uloží, co se žádá.",
               "nilofce-train"};
  for (const auto &[label, czech] :
       {std::pair{"Usage", "Použití"}, {"OPTIONS", "VOLBY"}, {"Excludes", "Vylučuje"}})
    app.get_formatter()->label(label, czech);
  app.option_defaults()->group("Volby");
  app.failure_message(BadOptionsMessage);
  app.set_help_flag("-h,--help", "Vypíše tuto nápovědu a skončí");
  // The values' names stay within ASCII: CLI11 aligns the help's columns by bytes.
  auto *shape = app.add_option("--shape", options.Shape, "Tvar sítě: velikosti vrstev spojené '-'")
                    ->type_name("TVAR")
                    ->capture_default_str();
  app.add_option("--formula", options.Formula,
                 "Skript kalkulačky, který z x spočte y, nebo file=<soubor> s řádky X TAB Y")
      ->type_name("VZOREC")
      ->capture_default_str();
  app.add_option("--from", options.From, "X od")->type_name("HODNOTA")->capture_default_str();
  app.add_option("--to", options.To, "X do")->type_name("HODNOTA")->capture_default_str();
  app.add_option("--step", options.Step, "X po")->type_name("HODNOTA")->capture_default_str();
  auto *load = app.add_option("--load", options.Load,
                              "Soubor sítě, jejíž učení pokračuje; i jeho data, pokud --formula, "
                              "--from, --to nebo --step neříkají jinak")
                   ->type_name("SOUBOR");
  shape->excludes(load);
  app.add_option("--cycles", options.Cycles,
                 "Cykly jednoho běhu (každý řádek jednou za cyklus), celé číslo od 0")
      ->type_name("N")
      ->capture_default_str()
      ->transform(decimal);
  app.add_option("--runs", options.Runs, "Běhy učení, každý vyhodnocený, celé číslo od 0")
      ->type_name("N")
      ->capture_default_str()
      ->transform(decimal);
  app.add_flag("--start", options.Start,
               "Před prvním během vylosuje nové váhy (vytvořená síť vždy)");
  app.add_option("--rate", options.Rate, "Rychlost učení, větší než 0")
      ->type_name("HODNOTA")
      ->capture_default_str();
  app.add_option("--momentum", options.Momentum, "Moment, 0 <= m < 1")
      ->type_name("HODNOTA")
      ->capture_default_str();
  app.add_option("--test-share", options.TestShare,
                 "Procento řádků vynechaných z učení jako testovací data, 0 <= p < 100")
      ->type_name("HODNOTA")
      ->capture_default_str();
  app.add_option("--goal", options.Goal,
                 "Ukončí běhy po cyklu, po kterém je průměrná normalizovaná chyba učebních řádků "
                 "(Chyba Y norm out, vyhodnocená po každém cyklu) nejvýše tato hodnota (jinak bez "
                 "cíle)")
      ->type_name("HODNOTA");
  app.add_option("--validation-share", options.ValidationShare,
                 "Procento řádků vynechaných z učení jako validační data (ze zbylých po "
                 "testovacích), 0 <= p < 100; když se jejich chyba --max-fails cyklů po sobě "
                 "nezlepší, běhy skončí se sítí z nejlepšího cyklu")
      ->type_name("HODNOTA")
      ->capture_default_str();
  app.add_option("--max-fails", options.MaxFails,
                 "Max. selhání: cykly po sobě bez nové nejmenší chyby validačních řádků, po "
                 "nichž běh skončí, celé číslo od 1")
      ->type_name("N")
      ->capture_default_str();
  // The learning choices, named as the network file's keys; their values are refused with the
  // window's messages, not by CLI11.
  const std::pair<CHOICE, std::string> choices[] = {
      {CHOICE::Method,
       "Metoda učení: online (zpětné šíření po řádcích s rychlostí a momentem), rprop (iRprop−, "
       "jedna změna za cyklus), adam (změna po každé dávce --adam-batch řádků, rychlost je její "
       "krok), lm (Levenberg–Marquardt, jedna změna za cyklus, síť nejvýše s " +
           std::to_string(NILO_TRAINER::MaxLevenbergMarquardtWeights) + " vahami)"},
      {CHOICE::HiddenActivation, "Aktivace skrytých vrstev: logistic, tanh nebo relu"},
      {CHOICE::OutputActivation, "Aktivace výstupní vrstvy: logistic nebo linear"},
      {CHOICE::InitialWeights,
       "Váhy, které start vylosuje: random (každá ±1) nebo nguyen-widrow (skryté vrstvy podle "
       "Nguyena a Widrowa)"},
      {CHOICE::Order,
       "Pořadí řádků v cyklu pro online a adam: table (pořadí tabulky) nebo shuffled (v každém "
       "cyklu nové, ze semínka)"}};
  const char *const valueNames[] = {"METODA", "AKTIVACE", "AKTIVACE", "VAHY", "PORADI"};
  for (const auto &[choice, help] : choices)
    app.add_option(OptionName(ChoiceKey(choice)), ChoiceText(options.Learning, choice), help)
        ->type_name(valueNames[int(choice)])
        ->capture_default_str();
  app.add_option(OptionName(AdamBatchKey), options.Learning.AdamBatch,
                 "Řádků v jedné dávce metody adam, celé číslo od 1")
      ->type_name("N")
      ->capture_default_str();
  auto *seed = app.add_option("--seed", options.Seed,
                              "Semínko, z něhož start vylosuje váhy, jak je zaznamená 'Stejný "
                              "start' v okně, celé číslo od 0 (jinak hodiny)")
                   ->type_name("N")
                   ->transform(decimal);
  app.add_option("--save", options.Save, "Sem uloží soubor sítě (přípona .ini)")
      ->type_name("SOUBOR");
  app.add_option("--table", options.Table, "Sem zapíše tabulku jako řádky oddělené TAB")
      ->type_name("SOUBOR");
  app.add_option("--curve", options.Curve,
                 "Sem zapíše po každém běhu SampleCount TAB průměrnou normalizovanou chybu (TAB "
                 "chybu testovacích řádků) (TAB chybu validačních řádků)")
      ->type_name("SOUBOR");
  app.add_option("--export-c", options.ExportC,
                 "Sem zapíše síť jako funkci jazyka C double nilofce(double x), y = f(x)")
      ->type_name("SOUBOR");
  app.add_option("--export-py", options.ExportPython,
                 "Sem zapíše síť jako funkci jazyka Python nilofce(x), y = f(x)")
      ->type_name("SOUBOR");
  app.add_flag("--quiet", options.Quiet, "Bez řádku průběhu na terminálu");
  auto *jobs = app.add_option("--jobs", options.Jobs,
                              "Spustí řádky souboru úloh, každý jeden běh nilofce-train, na "
                              "všech jádrech (bez dalších voleb)")
                   ->type_name("SOUBOR");
  try {
    app.parse(argc, argv);
    // A job file's lines carry their own options.
    for (const CLI::Option *option : app.get_options())
      if (jobs->count() > 0 && option != jobs && option->count() > 0)
        throw CLI::ExcludesError(jobs->get_name(), option->get_name());
  } catch (const CLI::ParseError &error) {
    return app.exit(error) == 0 ? 0 : 2;
  }
  if (jobs->count() > 0)
    return RunJobFile(options.Jobs, ToWindows1250, Fail);
  options.Seeded = seed->count() > 0;
  CatchStopSignals();
  return RunBench(options, app);
}
