#include "Generation.h"

#include "Calc.h"
#include "Fields.h"
#include "LineReader.h"
#include "Numbers.h"
#include "Texts.h"

#include <cfloat>
#include <cmath>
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

// The X and Y of each non-empty line, from the first two TAB fields ("," read as "."). Returns the
// message to show (empty when cancelled); `readFailed` tells that the file could not be opened
// or broke off.
std::string ReadDataFile(const std::string &name, const FILE_NAMER &fileSystemName,
                         std::vector<std::pair<double, double>> &pairs, bool &readFailed,
                         const CANCEL *cancel)
{
  readFailed = false;
  BufferedFile file;
  if (!file.Open(fileSystemName ? fileSystemName(name) : name)) {
    readFailed = true;
    return "Nelze otev\xF8\xEDt soubor '" + name + "'.";
  }
  std::string line, field;
  for (;;) {
    if (Cancelled(cancel))
      return "";
    const ptrdiff_t length = ReadLine(file, line, MaxDataLineLength);
    if (length == -1)
      return "";
    if (length == -2) {
      readFailed = true;
      return "Nelze na\xE8\xEDst soubor '" + name + "'.";
    }
    if (line.empty())
      continue;
    if (pairs.size() == MaxDataPoints)
      return TooManyPointsMessage;
    GetField(line, '\t', field, 0, '"');
    const double x = NumberIn(ReplaceAll(field, ",", "."));
    GetField(line, '\t', field, 1, '"');
    pairs.emplace_back(x, NumberIn(ReplaceAll(field, ",", ".")));
  }
}

} // namespace

GENERATION_RESULT GenerateData(DATA_TABLE &grid, const DATA_SOURCE &source,
                               const FILE_NAMER &fileSystemName, const CANCEL *cancel)
{
  GENERATION_RESULT result;
  const GENERATION_RESULT cancelled{.TableKept = true, .Cancelled = true};
  if (source.NamesFile()) {
    // The file is read whole before the table changes, so that one that cannot be read keeps it.
    std::vector<std::pair<double, double>> pairs;
    bool readFailed;
    result.Message = ReadDataFile(source.FileName(), fileSystemName, pairs, readFailed, cancel);
    if (Cancelled(cancel))
      return cancelled;
    if (readFailed) {
      result.TableKept = true;
      return result;
    }
    grid.Clear();
    grid.ReserveRows(int(pairs.size()) + 1);
    const int xCol = grid.FindHeader("X");
    const int yCol = grid.FindHeader("Y");
    for (const auto &[x, y] : pairs) {
      const int row = NextSampleRow(grid);
      grid.SetNumber(xCol, row, TableValue(x));
      grid.SetNumber(yCol, row, TableValue(y));
    }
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
  COLUMN_NUMBERS x = ColumnNumbers(grid, "X");
  COLUMN_NUMBERS y = ColumnNumbers(grid, "Y");
  // Worked out whole before the table is written, so that a cancelled one leaves it as it was.
  for (int row = 1; row < grid.RowCount(); ++row) {
    if (Cancelled(cancel))
      return false;
    x.Values[row] = Normalize(x.Values[row], x.Min, x.Max);
    y.Values[row] = Normalize(y.Values[row], y.Min, y.Max);
  }
  const int xNormCol = grid.FindHeader("X norm");
  const int yNormCol = grid.FindHeader("Y norm");
  for (int row = 1; row < grid.RowCount(); ++row) {
    grid.SetNumber(xNormCol, row, x.Values[row]);
    grid.SetNumber(yNormCol, row, y.Values[row]);
  }
  return true;
}

bool TableHasData(const DATA_TABLE &grid)
{
  return grid.RowCount() > 2 || !grid.IsEmpty(grid.FindHeader("X"), 1) ||
         !grid.IsEmpty(grid.FindHeader("Y"), 1);
}
