#include "Generation.h"

#include "Calc.h"
#include "Fields.h"
#include "LineReader.h"
#include "Numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
const char *const StepMessage = "Krok X po mus\xED b\xFDt v\xECt\x9A\xED ne\x9E 0.";
const char *const StepTooSmallMessage = "Krok X po je p\xF8\xEDli\x9A mal\xFD pro rozsah X.";
const char *const TooManyPointsMessage = "P\xF8\xEDli\x9A mnoho bod\xF9 (nejv\xFD\x9A"
                                         "e 1000000).";
const char *const NoPointMessage = "Rozsah X neobsahuje \x9E\xE1"
                                   "dn\xFD bod: X od je v\xECt\x9A\xED ne\x9E X do.";

// The longest data-file line: an X TAB Y pair is far shorter, so a longer line is no such pair
// (and reading it whole could take all memory).
constexpr size_t MaxDataLineLength = 1 << 20;

// The row for the next sample: the empty data row of a cleared table first, then a new last row.
int NextSampleRow(DATA_TABLE &grid)
{
  if (grid.RowCount() == 2 && grid.IsEmpty(0, 1))
    return 1;
  return grid.AddRow();
}

// An "X" or "Y" value as the table keeps it, whose ten digits must read back as a finite number
// elsewhere too: a value above the largest such text (1.797693135e+308 reads as infinite) gets
// that text's value.
double TableValue(double value)
{
  constexpr double LargestText = 1.797693134e308;
  if (std::fabs(value) > LargestText && std::isfinite(value))
    return std::copysign(LargestText, value);
  return value;
}

std::string CalcMessage(int code)
{
  return code >= 0 && code < int(std::size(CalcMessages)) ? CalcMessages[code] : "";
}

// Writes the sweep's points; returns the message to show (empty when none, and when cancelled).
std::string SweepFormula(DATA_TABLE &grid, const std::string &formula, double from, double to,
                         double step, const CANCEL *cancel)
{
  if (!(from <= to))
    return NoPointMessage;
  if (!(step > 0))
    return StepMessage;
  // The points are counted with the amount the first addition really moves x by: a step near
  // x's precision moves it by a rounded amount, one below it by nothing. One point of slack
  // keeps a sweep of exactly MaxDataPoints from being refused over rounding; the loop enforces
  // the limit should later additions make more.
  const double firstStep = (from + step) - from;
  if (firstStep == 0 && from < to)
    return StepTooSmallMessage;
  if (firstStep > 0) {
    // Halves where the range itself overflows (from -1e308 to 1e308).
    const double span = to - from;
    const double intervals =
        std::isfinite(span) ? span / firstStep : (to / 2 - from / 2) / firstStep * 2;
    const double estimate = std::floor(intervals) + 1;
    if (!(estimate <= MaxDataPoints + 1))
      return TooManyPointsMessage;
    grid.ReserveRows((estimate < MaxDataPoints ? int(estimate) : MaxDataPoints) + 1);
  }

  const int xCol = grid.FindHeader("X");
  const int yCol = grid.FindHeader("Y");
  CALC calc;
  const CALC_PROGRAM program = calc.Compile(formula); // the formula is run at every point
  int points = 0;
  for (double x = from; x <= to;) {
    if (Cancelled(cancel))
      return "";
    if (points == MaxDataPoints)
      return TooManyPointsMessage;
    calc.Vars.SetValue("x", FormatReal(TableValue(x)));
    calc.ErrorCode = 0;
    calc.Execute(program);
    if (calc.ErrorCode > 0) {
      return "ERROR MAKRO " + std::to_string(calc.ErrorCode) + " - '" + formula + "' - " +
             CalcMessage(calc.ErrorCode);
    }
    const std::string &yText = calc.Vars.GetValue("y");
    if (calc.Vars.Error > 0) {
      return "ERROR MAKRO " + std::to_string(calc.Vars.Error) + " - 'get y' - " +
             CalcMessage(calc.Vars.Error);
    }
    // The number in y's text as a table cell reads it: above the double range, the largest
    // double (the calculator reads infinity there).
    const double y = std::clamp(CALC_VAR::TextToNumber(yText), -DBL_MAX, DBL_MAX);
    const int row = NextSampleRow(grid);
    grid.SetNumber(xCol, row, TableValue(x));
    grid.SetNumber(yCol, row, TableValue(y));
    ++points;

    const double next = x + step;
    if (next == x) // the step is lost below x's precision: the sweep would never end
      return x == to ? "" : StepTooSmallMessage;
    x = next;
  }
  return "";
}

// What reading a data file gave besides its pairs.
struct FILE_READ {
  std::string Message;   // to show (empty when none, and when cancelled)
  bool Failed = false;   // the file could not be opened or broke off
  int Pairs = 0;         // the rows read
  int ZeroLines = 0;     // lines where X or Y held no number and so read as 0
  int FirstZeroLine = 0; // the first of them, counted from 1 over every line
};

// The X and Y of each non-empty line, from the first two TAB fields ("," read as "."), as the
// rows of `grid`, a cleared table.
FILE_READ ReadDataFile(const std::string &name, const FILE_NAMER &fileSystemName, DATA_TABLE &grid,
                       const CANCEL *cancel)
{
  FILE_READ read;
  BufferedFile file;
  if (!file.Open(fileSystemName ? fileSystemName(name) : name)) {
    read.Failed = true;
    read.Message = "Nelze otev\xF8\xEDt soubor '" + name + "'.";
    return read;
  }
  // A line of a pair takes four bytes at least (a digit, TAB, a digit, a line end): with room
  // for that many rows, no column moves while the file is read.
  grid.ReserveRows(int(std::min<uint64_t>(file.Size() / 4, MaxDataPoints)) + 1);
  const int xCol = grid.FindHeader("X");
  const int yCol = grid.FindHeader("Y");
  std::string line, field;
  for (int lineNumber = 1;; ++lineNumber) {
    if (Cancelled(cancel))
      return read;
    const ptrdiff_t length = ReadLine(file, line, MaxDataLineLength);
    if (length == -1)
      return read;
    if (length == -2) {
      read.Failed = true;
      read.Message = "Nelze na\xE8\xEDst soubor '" + name + "'.";
      return read;
    }
    if (line.empty())
      continue;
    if (read.Pairs == MaxDataPoints) {
      read.Message = TooManyPointsMessage;
      return read;
    }
    // The first two fields as GetField gives them, walked in one pass (a line holds no NUL).
    bool zero = false;
    double xy[2];
    size_t next = 0;
    for (double &value : xy) {
      if (next == std::string::npos)
        field.clear(); // past the last field
      else
        next = NextField(line, next, '\t', field, '"');
      std::replace(field.begin(), field.end(), ',', '.');
      zero = zero || !StartsWithNumber(field);
      value = NumberIn(field);
    }
    if (zero && read.ZeroLines++ == 0)
      read.FirstZeroLine = lineNumber;
    const int row = NextSampleRow(grid);
    grid.SetNumber(xCol, row, TableValue(xy[0]));
    grid.SetNumber(yCol, row, TableValue(xy[1]));
    ++read.Pairs;
  }
}

// On how many lines of a data file X or Y was read as 0 (a header, a comment, a line of blanks,
// or numbers separated otherwise than by TAB); empty when on none.
std::string ZeroLinesNote(const std::string &name, const FILE_READ &read)
{
  if (read.ZeroLines == 0)
    return "";
  const std::string atLine = "\xF8\xE1"
                             "dku " +
                             std::to_string(read.FirstZeroLine); // "řádku N"
  const std::string where = read.ZeroLines == 1 ? "na " + atLine
                                                : "na " + std::to_string(read.ZeroLines) +
                                                      " \xF8\xE1"
                                                      "dc\xED"
                                                      "ch (poprv\xE9 na " +
                                                      atLine + ")";
  return "Soubor '" + name + "': " + where +
         " chyb\xED \xE8\xEDslo X nebo Y, \xE8te se jako 0 (X a Y odd\xECluje TAB).";
}

} // namespace

GENERATION_RESULT GenerateData(DATA_TABLE &grid, const DATA_SOURCE &source,
                               const FILE_NAMER &fileSystemName, const CANCEL *cancel)
{
  GENERATION_RESULT result;
  const GENERATION_RESULT cancelled{.TableKept = true, .Cancelled = true};
  if (source.NamesFile()) {
    // Read into a table of its own, so that a file that cannot be read keeps the one there is.
    DATA_TABLE fileTable;
    const FILE_READ read = ReadDataFile(source.FileName(), fileSystemName, fileTable, cancel);
    result.Message = read.Message;
    if (Cancelled(cancel))
      return cancelled;
    if (read.Failed) {
      result.TableKept = true;
      return result;
    }
    // A file without a pair leaves a table without data: that is said at once, as a sweep
    // without a point is.
    if (read.Pairs == 0)
      result.Message = "Soubor '" + source.FileName() + "' je pr\xE1zdn\xFD.";
    result.Note = ZeroLinesNote(source.FileName(), read);
    grid = std::move(fileTable);
  } else {
    // Swept into a table of its own, so that a cancelled sweep keeps the old one.
    DATA_TABLE swept;
    result.Message = SweepFormula(swept, source.Formula, NumberIn(source.From), NumberIn(source.To),
                                  NumberIn(source.Step), cancel);
    if (Cancelled(cancel))
      return cancelled;
    grid = std::move(swept);
  }
  return result;
}

bool NormalizeTable(DATA_TABLE &grid, const CANCEL *cancel)
{
  const int xCol = grid.FindHeader("X"), yCol = grid.FindHeader("Y");
  const COLUMN_RANGE x = ColumnRange(grid, xCol), y = ColumnRange(grid, yCol);
  // Read before the table is written, so that a cancelled one is as it was (the writing is
  // short).
  if (Cancelled(cancel))
    return false;
  const int xNormCol = grid.FindHeader("X norm");
  const int yNormCol = grid.FindHeader("Y norm");
  for (int row = 1; row < grid.RowCount(); ++row) {
    grid.SetNumber(xNormCol, row, Normalize(grid.Number(xCol, row), x.Min, x.Max));
    grid.SetNumber(yNormCol, row, Normalize(grid.Number(yCol, row), y.Min, y.Max));
  }
  return true;
}

bool TableHasData(const DATA_TABLE &grid)
{
  return grid.RowCount() > 2 || !grid.IsEmpty(grid.FindHeader("X"), 1) ||
         !grid.IsEmpty(grid.FindHeader("Y"), 1);
}
