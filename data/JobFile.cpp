/*
 * Turns a sweep into a job file, one shell command line for each training series, and reads back
 * the results such runs leave. JobFileText quotes each value with ShellQuoted, and JobLineWords
 * splits a line again with ShellWords, which accepts only text that a shell would take literally.
 * Each line names a network file and a curve file with the same base name. ReadRunResults starts
 * from the curve files and finds each network by changing the extension. Failures come back as
 * messages to show, not as exceptions of this code's own.
 */
#include "JobFile.h"

#include "Bench.h"
#include "Fields.h"
#include "LineReader.h"
#include "NetFile.h"
#include "SafeFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

namespace
{
const char *const ProgramName = "nilofce-train";

// The largest curve read: far beyond the lines of any run count.
constexpr uint64_t MaxCurveSize = uint64_t(1) << 30;

// Whether a shell takes `c` as itself outside quotes, anywhere in a word but the first.
bool PlainInShell(char c)
{
  // Bytes from 0x80 up belong to non-ASCII letters, which need no quotes. The cast matters because
  // isalnum is undefined for negative char values.
  return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80 ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

// Returns the message to show, or an empty text when there is no line break. A job is one line, so
// a break inside a value would cut it in two even within quotes.
std::string WithoutLineBreakProblem(const std::string &text)
{
  if (text.find_first_of("\r\n") == std::string::npos)
    return {};
  return "Konec \xF8\xE1"
         "dku nelze zapsat do souboru \xFAloh: '" +
         text + "'.";
}
} // namespace

std::string ShellQuoted(const std::string &word)
{
  if (!word.empty() && std::all_of(word.begin(), word.end(), PlainInShell))
    return word;
  std::string quoted = "'";
  // A single quote can't stand inside single quotes, so they are closed, an escaped quote is added
  // and they are opened again: it's becomes 'it'\''s'. An empty word becomes '' and so isn't lost.
  for (char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Splits a line as a shell would, without expanding anything. False means an unclosed quote, a
// trailing backslash or a character with a meaning to the shell; `words` may then hold the words
// found so far.
bool ShellWords(const std::string &line, std::vector<std::string> &words)
{
  words.clear();
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (IsBlank(c)) {
      if (inWord)
        words.push_back(std::exchange(word, {}));
      inWord = false;
      continue;
    }
    // Set before the quotes are looked at, so that '' counts as an empty word while a run of
    // blanks gives none. Adjacent pieces join: a'b c'd is the one word ab cd.
    inWord = true;
    if (c == '\\') {
      if (++i == line.size())
        return false;
      word += line[i];
    } else if (c == '\'') {
      const size_t end = line.find('\'', i + 1);
      if (end == std::string::npos)
        return false;
      word.append(line, i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        // An unescaped $ or backquote would start an expansion in a shell, so the line is refused,
        // as it is when the closing quote is missing.
        if (i == line.size() || line[i] == '$' || line[i] == '`')
          return false;
        if (line[i] == '"')
          break;
        // Inside double quotes a backslash disappears only before these four characters; before
        // others it stays, so "a\b" keeps all three.
        if (line[i] == '\\' && i + 1 < line.size() &&
            std::string_view("$`\"\\").find(line[i + 1]) != std::string_view::npos)
          ++i;
        word += line[i];
      }
    } else if (PlainInShell(c)) {
      word += c;
    } else {
      // Unquoted characters such as ; | > * or # would be operators, patterns or comments to a
      // shell.
      return false;
    }
  }
  if (inWord)
    words.push_back(word);
  return true;
}

bool JobLineWords(const std::string &line, std::vector<std::string> &words)
{
  if (!ShellWords(line, words) || words.empty())
    return false;
  const std::string &program = words.front();
  // The bare name or a path ending in it is accepted; the slash keeps out programs whose names
  // merely end the same way.
  if (program != ProgramName && !program.ends_with(std::string("/") + ProgramName))
    return false;
  // A job line that runs a job file would run the machine's cores over again, or itself.
  return std::none_of(words.begin() + 1, words.end(), [](const std::string &word) {
    return word == "--jobs" || word.starts_with("--jobs=");
  });
}

std::string NotAJobLineText(const std::string &fileName, int number, const std::string &line)
{
  return "\xD8\xE1"
         "dek " +
         std::to_string(number) + " souboru \xFAloh '" + fileName +
         "' nen\xED jeden b\xECh nilofce-train: " + line;
}

// Numbers count from 1 and are padded to the width of `count`: series 4 of 120 gives 005. With
// equal widths, the name sort in ReadResultsFolder is also the numeric order.
std::string ResultName(int64_t series, int64_t count)
{
  const std::string number = std::to_string(series + 1);
  const size_t digits = std::to_string(count).size();
  return std::string(digits > number.size() ? digits - number.size() : 0, '0') + number;
}

// Returns the message to show, or an empty text on success. `text` is set only at the very end, so
// a failure leaves it as it was.
std::string JobFileText(const SWEEP &sweep, const DATA_SOURCE &source, const std::string &folder,
                        const std::string &program, const FILE_NAMER &commandLineText,
                        std::string &text)
{
  const auto converted = [&](const std::string &windows1250) {
    return commandLineText ? commandLineText(windows1250) : windows1250;
  };
  const int64_t count = SweepSize(sweep);
  const std::vector<uint32_t> seeds = StartSeeds(sweep.Seed, sweep.Starts);
  const std::string prefix = folder.empty() || folder.ends_with('/') ? folder : folder + "/";
  std::string lines;
  for (int64_t series = 0; series < count; ++series) {
    SERIES_TEXTS texts = SeriesTexts(sweep, series);
    std::vector<std::pair<std::string, std::string>> options;
    for (const SWEEP_SETTING &setting : SweepSettings())
      if (const std::string &value = setting.Text(texts); !value.empty())
        options.emplace_back(setting.Option, converted(value));
    // Unlike the settings above, which are left out when empty, these four are written even when
    // empty.
    for (const auto &[option, value] : {std::pair{"--formula", &source.Formula},
                                        {"--from", &source.From},
                                        {"--to", &source.To},
                                        {"--step", &source.Step}})
      options.emplace_back(option, converted(*value));
    const std::string name = prefix + ResultName(series, count);
    options.emplace_back("--cycles", std::to_string(sweep.Cycles));
    options.emplace_back("--runs", std::to_string(sweep.Runs));
    // The seeds repeat in each group of Starts series: with three starts, series 0 to 5 take seeds
    // 0, 1, 2, 0, 1, 2 of the list.
    options.emplace_back("--seed", std::to_string(seeds[size_t(series % sweep.Starts)]));
    options.emplace_back("--save", name + ResultNetworkExtension);
    options.emplace_back("--curve", name + ResultCurveExtension);

    std::string line = ShellQuoted(program);
    for (const auto &[option, value] : options) {
      // The converted value is checked, as that is what goes into the file.
      if (std::string problem = WithoutLineBreakProblem(value); !problem.empty())
        return problem;
      line += " " + option + " " + ShellQuoted(value);
    }
    lines += line + "\n";
  }
  if (std::string problem = WithoutLineBreakProblem(program); !problem.empty())
    return problem;
  text = std::move(lines);
  return {};
}

// Reads lines of two or three TAB-separated numbers: samples, error and an optional test error.
// One bad line refuses the whole text and leaves `curve` untouched; a text without lines gives an
// empty curve.
bool CurveOfText(const std::string &text, std::vector<CURVE_POINT> &curve)
{
  BufferedFile file;
  file.OpenBytes(text);
  std::vector<CURVE_POINT> read;
  std::string line;
  while (ReadLine(file, line) >= 0) {
    CURVE_POINT point;
    std::string fields[3];
    size_t next = 0;
    int count = 0;
    while (next != std::string::npos && count < 3)
      next = NextField(line, next, '\t', fields[count++], '\0');
    // A fourth field leaves `next` short of npos, which makes the line invalid. Only the fields
    // present must be non-empty, so a missing third one reaches NumberOfField as an empty text.
    const bool valid = next == std::string::npos && count >= 2 &&
                       std::all_of(fields, fields + count,
                                   [](const std::string &field) { return !field.empty(); }) &&
                       NumberOfField(fields[0], point.Samples) &&
                       NumberOfField(fields[1], point.Error) &&
                       NumberOfField(fields[2], point.TestError);
    if (!valid)
      return false;
    read.push_back(point);
  }
  curve = std::move(read);
  return true;
}

// One bad file doesn't stop the others. A curve that can't be read or parsed drops its result,
// while a network that can't be loaded only leaves the result without its settings. The message
// kept is that of the first failure.
RESULTS_READ ReadRunResults(const std::vector<std::string> &curveFiles,
                            const FILE_NAMER &displayName)
{
  const auto shown = [&](const std::string &name) {
    return displayName ? displayName(name) : name;
  };
  RESULTS_READ read;
  const auto failed = [&](std::string message) {
    if (read.Message.empty())
      read.Message = std::move(message);
  };
  for (const std::string &curveFile : curveFiles) {
    SERIES_RESULT result;
    // Counts the results kept so far, so a dropped file leaves no gap: if the second of three
    // curves fails, the third gets number 1.
    result.Series = int64_t(read.Results.size());
    RUN_LOG_LINE &line = result.Line;
    std::string text;
    struct stat info;
    if (ReadRegularFile(curveFile, MaxCurveSize, text, info) != READ_STATUS::Read) {
      failed(LoadFailureText(LOAD_STATUS::CannotOpen, shown(curveFile)));
      continue;
    }
    if (!CurveOfText(text, line.Curve)) {
      failed("Soubor '" + shown(curveFile) +
             "' nen\xED k\xF8ivka u\xE8"
             "en\xED nilofce-train.");
      continue;
    }
    // The last point gives the final errors; with an empty curve the line keeps its initial
    // values.
    if (!line.Curve.empty()) {
      line.Samples = line.Curve.back().Samples;
      line.Error = line.Curve.back().Error;
      line.TestError = line.Curve.back().TestError;
    }
    const std::string networkFile = ChangeFileExt(curveFile, ResultNetworkExtension);
    std::error_code error;
    // A curve without a network file is still a result and no failure. With the error code, exists
    // reports trouble as false instead of throwing.
    if (std::filesystem::exists(networkFile, error)) {
      const LOADED loaded = LoadJob(networkFile, shown(networkFile));
      if (loaded.Loaded) {
        result.Texts.Shape = line.Shape = ShapeText(LayerSizes(*loaded.Net));
        result.Texts.Settings = ExperimentTexts(*loaded.Net, loaded.Experiment);
        line.Source = loaded.Source;
        line.Rate = loaded.Net->LearningRate;
        line.Momentum = loaded.Net->Momentum;
        line.TestShare = loaded.Experiment.TestShare;
        line.Seed = loaded.Experiment.Seed;
        // A goal ends the runs after the cycle whose evaluation reached it: the curve's last.
        result.GoalReached = loaded.Experiment.Goal > 0 && line.Error <= loaded.Experiment.Goal;
      } else {
        failed(loaded.Message);
      }
    }
    read.Results.push_back(std::move(result));
  }
  return read;
}

RESULTS_READ ReadResultsFolder(const std::string &folder, const FILE_NAMER &displayName)
{
  std::vector<std::string> curves;
  std::error_code error;
  for (const auto &entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ResultCurveExtension)
      curves.push_back(entry.path().string());
  // A folder that can't be opened gives an iterator already at its end, so the loop is skipped and
  // only `error` tells this from an empty folder.
  if (error) {
    RESULTS_READ read;
    read.Message =
        LoadFailureText(LOAD_STATUS::CannotOpen, displayName ? displayName(folder) : folder);
    return read;
  }
  // Directory order is unspecified; sorting makes the series numbers follow the file names.
  std::sort(curves.begin(), curves.end());
  return ReadRunResults(curves, displayName);
}
