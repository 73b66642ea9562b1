/*
 * Turns a list of runs into tab-separated text and back, and saves and loads that text as a file.
 * A header line comes first, then for each run one line of settings and results followed by its
 * curve lines, whose number stands in the run's last column. Reading finds columns by header name,
 * so a log with reordered or missing columns still loads if it has the curve count. A missing
 * number travels as an empty field and is NaN in memory.
 */
#include "RunLog.h"

#include "Experiment.h"
#include "Fields.h"
#include "LineReader.h"
#include "NetFile.h"
#include "SafeFile.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <utility>

namespace
{
// The columns of a log line, in the order of writing; "Body" is the count of curve lines after it.
enum COLUMN {
  Shape,
  Rate,
  Momentum,
  TestShare,
  Formula,
  From,
  To,
  Step,
  Seed,
  Continued,
  Samples,
  Error,
  TestError,
  Seconds,
  ValidationShare,
  // The columns from here on are reached as Method + int(choice), so they must stay in the order
  // of the CHOICE values.
  Method,
  HiddenActivation,
  OutputActivation,
  InitialWeights,
  Order,
  AdamBatch,
  Points,
  ColumnCount
};
// Indexed by COLUMN, so both lists must keep the same order. Some literals are split after a hex
// escape because a following letter such as e or a would be read as one more hex digit.
const char *const ColumnNames[ColumnCount] = {"Tvar",
                                              "Rychlost u\xE8"
                                              "en\xED",
                                              "Moment",
                                              "Test %",
                                              "Vzorec",
                                              "X od",
                                              "X do",
                                              "X po",
                                              "Seed",
                                              "Pokra\xE8ov\xE1n\xED",
                                              "Celkem vzor\xF9",
                                              "Chyba",
                                              "Chyba test",
                                              "\xC8"
                                              "as s",
                                              "Validace %",
                                              "Method",
                                              "HiddenActivation",
                                              "OutputActivation",
                                              "InitialWeights",
                                              "Order",
                                              "AdamBatch",
                                              "Body"};

// The largest log file read: far beyond any session's log, short of what would exhaust memory.
constexpr uint64_t MaxRunLogSize = uint64_t(1) << 30;

// The escapes of the characters that would split a field or a line, or end a text.
const std::pair<char, char> Escapes[] = {
    {'\\', '\\'}, {'\t', 't'}, {'\n', 'n'}, {'\r', 'r'}, {'\0', '0'}};

// Replaces each special character by a backslash and its letter from Escapes: a, TAB, b becomes
// the four characters a, backslash, t, b. The backslash is escaped too, so that Unescaped can tell
// a real one from an escape.
std::string Escaped(const std::string &text)
{
  std::string escaped;
  for (char c : text) {
    const auto *escape = std::find_if(std::begin(Escapes), std::end(Escapes),
                                      [c](const auto &pair) { return pair.first == c; });
    if (escape == std::end(Escapes)) {
      escaped += c;
    } else {
      escaped += '\\';
      escaped += escape->second;
    }
  }
  return escaped;
}

// Reverses Escaped. False for a backslash followed by an unknown letter or by nothing; `text` then
// holds only the part decoded so far.
bool Unescaped(const std::string &field, std::string &text)
{
  text.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      text += field[i];
      continue;
    }
    // Steps onto the letter after the backslash; a field that ends here has an unfinished escape.
    if (++i == field.size())
      return false;
    const auto *escape =
        std::find_if(std::begin(Escapes), std::end(Escapes),
                     [c = field[i]](const auto &pair) { return pair.second == c; });
    if (escape == std::end(Escapes))
      return false;
    text += escape->first;
  }
  return true;
}

// NaN becomes an empty field, which NumberOfField turns back into NaN.
std::string NumberField(double value)
{
  return std::isnan(value) ? std::string() : SettingText(value);
}

// The TAB-separated fields of a line. The texts are escaped, so no field is quoted: NUL, which
// no escaped text holds, stands for the quote character.
std::vector<std::string> Fields(const std::string &line)
{
  std::vector<std::string> fields;
  std::string field;
  size_t next = 0;
  do {
    next = NextField(line, next, '\t', field, '\0');
    fields.push_back(field);
  } while (next != std::string::npos);
  return fields;
}

std::string JoinedFields(const std::vector<std::string> &fields)
{
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i)
    line += (i == 0 ? "" : "\t") + fields[i];
  return line + "\n";
}

// Reads a log line's fields, found at `at` (-1 for a column the header lacks), into `line`;
// `points` gets its count of curve lines.
bool LineOfFields(const std::vector<std::string> &fields, const int (&at)[ColumnCount],
                  RUN_LOG_LINE &line, size_t &points)
{
  // A line shorter than the header gives an empty text for the columns it does not reach.
  const auto field = [&](COLUMN column) {
    return at[column] >= 0 && size_t(at[column]) < fields.size() ? fields[at[column]]
                                                                 : std::string();
  };
  // The helpers below gather failures here and test `valid` last, so the remaining fields are
  // still decoded after a bad one. A column absent from the header leaves the member at its
  // default.
  bool valid = true;
  const auto text = [&](COLUMN column, std::string &value) {
    valid = (at[column] < 0 || Unescaped(field(column), value)) && valid;
  };
  const auto number = [&](COLUMN column, double &value) {
    valid = (at[column] < 0 || NumberOfField(field(column), value)) && valid;
  };
  text(Shape, line.Shape);
  text(Formula, line.Source.Formula);
  text(From, line.Source.From);
  text(To, line.Source.To);
  text(Step, line.Source.Step);
  number(Rate, line.Rate);
  number(Momentum, line.Momentum);
  number(TestShare, line.TestShare);
  number(Samples, line.Samples);
  number(Error, line.Error);
  number(TestError, line.TestError);
  number(Seconds, line.Seconds);
  number(ValidationShare, line.ValidationShare);
  for (const CHOICE choice : AllChoices)
    text(COLUMN(Method + int(choice)), ChoiceText(line.Learning, choice));
  text(AdamBatch, line.Learning.AdamBatch);
  // An empty field leaves the seed unset, which differs from a seed of 0.
  if (uint32_t seed = 0; !field(Seed).empty()) {
    valid = SeedIn(field(Seed), seed) && valid;
    line.Seed = seed;
  }
  const std::string continued = field(Continued);
  // An empty or absent field counts as not continued; anything but 0 or 1 is refused.
  valid = valid && (continued == "0" || continued == "1" || continued.empty());
  line.Continued = continued == "1";
  const std::string count = field(Points);
  const char *end = count.data() + count.size();
  const auto [next, error] = std::from_chars(count.data(), end, points);
  // The count is the one required field: empty text, a sign, an overflow or trailing characters,
  // as in 12x, all fail.
  return valid && at[Points] >= 0 && error == std::errc() && next == end;
}
} // namespace

// The whole field must be a number: 1.5 is accepted, while 1,5 stops at the comma and is refused.
// On failure `value` keeps what it had.
bool NumberOfField(const std::string &field, double &value)
{
  if (field.empty()) {
    value = NAN;
    return true;
  }
  const char *end = field.data() + field.size();
  const auto [next, error] = std::from_chars(field.data(), end, value);
  return error == std::errc() && next == end;
}

std::string RunLogText(const std::vector<RUN_LOG_LINE> &lines)
{
  std::string text = JoinedFields({std::begin(ColumnNames), std::end(ColumnNames)});
  for (const RUN_LOG_LINE &line : lines) {
    // Starts with every field empty and fills by COLUMN, so the order of the assignments does not
    // matter.
    std::vector<std::string> fields(ColumnCount);
    fields[Shape] = Escaped(line.Shape);
    fields[Rate] = NumberField(line.Rate);
    fields[Momentum] = NumberField(line.Momentum);
    fields[TestShare] = NumberField(line.TestShare);
    fields[Formula] = Escaped(line.Source.Formula);
    fields[From] = Escaped(line.Source.From);
    fields[To] = Escaped(line.Source.To);
    fields[Step] = Escaped(line.Source.Step);
    fields[Seed] = line.Seed ? std::to_string(*line.Seed) : std::string();
    fields[Continued] = std::to_string(int(line.Continued));
    fields[Samples] = NumberField(line.Samples);
    fields[Error] = NumberField(line.Error);
    fields[TestError] = NumberField(line.TestError);
    fields[Seconds] = NumberField(line.Seconds);
    fields[ValidationShare] = NumberField(line.ValidationShare);
    for (const CHOICE choice : AllChoices)
      fields[Method + int(choice)] = Escaped(ChoiceText(line.Learning, choice));
    fields[AdamBatch] = Escaped(line.Learning.AdamBatch);
    // Tells the reader how many of the next lines belong to this run: with 3 curve points the run
    // takes four lines.
    fields[Points] = std::to_string(line.Curve.size());
    text += JoinedFields(fields);
    // The empty first field makes a curve line start with a TAB. The order of the numbers must
    // match the `numbers` array in ReadRunLogText.
    for (const CURVE_POINT &point : line.Curve)
      text += JoinedFields({"", NumberField(point.Samples), NumberField(point.Error),
                            NumberField(point.TestError), NumberField(point.ValidationError),
                            NumberField(point.Cycles), NumberField(point.Seconds)});
  }
  return text;
}

// Parses into a local list and hands it over only at the end, so on failure `lines` is unchanged
// and `badLine` holds the last line read, counted from 1.
bool ReadRunLogText(const std::string &text, std::vector<RUN_LOG_LINE> &lines, int &badLine)
{
  BufferedFile file;
  file.OpenBytes(text);
  std::string line;
  // Counts blank lines as well, so that the reported number matches the line in the file.
  int number = 0;
  // The next line that is not empty; false at the end.
  const auto nextLine = [&] {
    while (ReadLine(file, line) >= 0) {
      ++number;
      if (!line.empty())
        return true;
    }
    return false;
  };
  const auto bad = [&] {
    badLine = std::max(number, 1);
    return false;
  };
  if (!nextLine())
    return bad();
  int at[ColumnCount];
  std::fill(std::begin(at), std::end(at), -1);
  const std::vector<std::string> header = Fields(line);
  // Looks each known column up by name: unknown header names are ignored, and of repeated ones the
  // first is used.
  for (int column = 0; column < ColumnCount; ++column) {
    const auto found = std::find(header.begin(), header.end(), ColumnNames[column]);
    if (found != header.end())
      at[column] = int(found - header.begin());
  }
  // Without the count column nothing would tell curve lines from the next run.
  if (at[Points] < 0)
    return bad();

  std::vector<RUN_LOG_LINE> read;
  while (nextLine()) {
    RUN_LOG_LINE logLine;
    size_t points = 0;
    if (!LineOfFields(Fields(line), at, logLine, points))
      return bad();
    // Lines are taken one at a time, with no space reserved from the count, so a count larger than
    // the text fails when the lines run out.
    for (size_t point = 0; point < points; ++point) {
      if (!nextLine())
        return bad();
      const std::vector<std::string> fields = Fields(line);
      CURVE_POINT curvePoint;
      double *const numbers[] = {&curvePoint.Samples,   &curvePoint.Error,
                                 &curvePoint.TestError, &curvePoint.ValidationError,
                                 &curvePoint.Cycles,    &curvePoint.Seconds};
      // Exactly seven fields, the first empty: a run line found here means the count was too high.
      if (fields.size() != 1 + std::size(numbers) || !fields[0].empty())
        return bad();
      for (size_t field = 0; field < std::size(numbers); ++field)
        if (!NumberOfField(fields[1 + field], *numbers[field]))
          return bad();
      logLine.Curve.push_back(curvePoint);
    }
    read.push_back(std::move(logLine));
  }
  lines = std::move(read);
  return true;
}

// Returns an empty string on success, otherwise the message to show; `displayName` serves only
// that message.
std::string SaveRunLog(const std::string &fileName, const std::string &displayName,
                       const std::vector<RUN_LOG_LINE> &lines)
{
  return WriteFileSafely(fileName, RunLogText(lines)) ? std::string() : CannotSaveText(displayName);
}

// Returns an empty string on success and a message on failure, in which case `lines` keeps its old
// contents.
std::string LoadRunLog(const std::string &fileName, const std::string &displayName,
                       std::vector<RUN_LOG_LINE> &lines)
{
  std::string text;
  struct stat info;
  // A file over the size limit gets the same message as one that cannot be opened.
  if (ReadRegularFile(fileName, MaxRunLogSize, text, info) != READ_STATUS::Read)
    return LoadFailureText(LOAD_STATUS::CannotOpen, displayName);
  int badLine = 0;
  if (!ReadRunLogText(text, lines, badLine))
    return "Soubor '" + displayName +
           "' nen\xED soubor pokus\xF9 (\xF8\xE1"
           "dek " +
           std::to_string(badLine) + ").";
  return {};
}
