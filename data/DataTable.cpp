#include "DataTable.h"

#include "Numbers.h"
#include "Texts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
const char *const Headers[] = {"X", "Y", "X norm", "Y norm", "Y norm out", "Y out", "Chyba"};

// An empty cell holds this NaN. Its payload tells it from the NaN of a "nan" cell: computed NaNs
// carry none, and an empty cell is never computed with (it reads as 0).
const double EmptyCell = std::bit_cast<double>(uint64_t(0x7FF8'0000'00E4'7E11));

bool IsEmptyCell(double value)
{
  return std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(EmptyCell);
}
} // namespace

DATA_TABLE::DATA_TABLE()
{
  Clear();
}

int DATA_TABLE::FindHeader(std::string_view header) const
{
  for (int col = 0; col < ColCount(); ++col)
    if (EqualIgnoringAsciiCase(Headers[col], header))
      return col;
  return -1;
}

void DATA_TABLE::Clear()
{
  Rows = FixedRows + 1;
  Columns.assign(std::size(Headers), std::vector<double>(Rows, EmptyCell));
}

void DATA_TABLE::ReserveRows(int rows)
{
  for (auto &column : Columns)
    column.reserve(rows);
}

int DATA_TABLE::AddRow()
{
  for (auto &column : Columns)
    column.push_back(EmptyCell);
  return Rows++;
}

std::string DATA_TABLE::Cells(int col, int row) const
{
  if (col < 0 || col >= ColCount() || row < 0 || row >= Rows)
    return "";
  if (row < FixedRows)
    return Headers[col];
  const double value = Columns[col][row];
  return IsEmptyCell(value) ? "" : FormatReal(value);
}

bool DATA_TABLE::IsEmpty(int col, int row) const
{
  if (col < 0 || col >= ColCount() || row < 0 || row >= Rows)
    return true;
  return row >= FixedRows && IsEmptyCell(Columns[col][row]);
}

void DATA_TABLE::SetNumber(int col, int row, double value)
{
  if (col < 0 || col >= ColCount() || row < FixedRows || row >= Rows)
    return;
  Columns[col][row] = std::isfinite(value) ? RoundToDigits(value, DataNumbers) : value;
}

COLUMN_RANGE ColumnRange(const DATA_TABLE &grid, int col)
{
  COLUMN_RANGE range;
  range.Min = range.Max = grid.Number(col, 1); // the table always has a data row
  for (int row = 1; row < grid.RowCount(); ++row) {
    const double v = grid.Number(col, row);
    range.Min = std::min(range.Min, v);
    range.Max = std::max(range.Max, v);
  }
  return range;
}

COLUMN_NUMBERS ColumnNumbers(const DATA_TABLE &grid, std::string_view header)
{
  const int col = grid.FindHeader(header);
  COLUMN_NUMBERS column;
  column.Values.resize(grid.RowCount());
  for (int row = 1; row < grid.RowCount(); ++row)
    column.Values[row] = grid.Number(col, row);
  const COLUMN_RANGE range = ColumnRange(grid, col);
  column.Min = range.Min;
  column.Max = range.Max;
  return column;
}

double Normalize(double v, double min, double max)
{
  if (max == min)
    return 0;
  // One division keeps min at 0 and max at 1 exactly, also for subnormal ranges (0 to 1e-310,
  // whose reciprocal overflows). A range beyond the largest double (-1e308 to 1e308) is taken in
  // halves, which loses nothing at that magnitude.
  const double d = max - min;
  if (std::isfinite(d))
    return (v - min) / d;
  return (v / 2 - min / 2) / (max / 2 - min / 2);
}

double Denormalize(double v, double min, double max)
{
  const double d = max - min;
  if (std::isfinite(d))
    return v * d + min;
  const double half = v * (max / 2 - min / 2); // the range in halves, as in Normalize
  return min + half + half;
}
