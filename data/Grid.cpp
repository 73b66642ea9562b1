/*
 * Keeps two kinds of table: one of numbers under a fixed set of headers, one of free texts. Number
 * columns hold doubles, with a marked NaN for an empty cell, and become text only when a cell is
 * asked for as text. Text cells take 16 bytes, keep short texts inside themselves and own a heap
 * block for longer ones. In both tables the columns stay as long as the row count, so a change of
 * rows touches each column. The functions at the end clamp insert positions, collect a column's
 * numbers with its bounds, and map values to the range 0 to 1 and back.
 */
#include "Grid.h"

#include "Fields.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace
{
constexpr size_t HugePage = size_t(2) << 20;
// Below this an array is left to the ordinary allocator.
constexpr size_t HugeArray = 2 * HugePage;
} // namespace

// The size alone decides which allocator is used, so FreeRowArray must be given the same byte
// count to pick the matching release.
void *AllocateRowArray(size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= HugeArray) {
    // aligned_alloc wants a size that is a multiple of the alignment: 5 MiB becomes 6 MiB, three
    // pages of 2 MiB.
    const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void *array = std::aligned_alloc(HugePage, rounded);
    if (!array)
      throw std::bad_alloc();
    madvise(array, rounded, MADV_HUGEPAGE); // only advice: without huge pages all still works
    return array;
  }
#endif
  return ::operator new(bytes);
}

void FreeRowArray(void *array, [[maybe_unused]] size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= HugeArray) {
    std::free(array);
    return;
  }
#endif
  ::operator delete(array);
}

// The start is rounded up and the end down, so the advice covers only whole huge pages inside the
// array and no neighbouring memory. An array that contains no such page is left alone.
void AdviseHugePages([[maybe_unused]] void *array, [[maybe_unused]] size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const uintptr_t start = (reinterpret_cast<uintptr_t>(array) + HugePage - 1) / HugePage * HugePage;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(array) + bytes) / HugePage * HugePage;
  if (end > start)
    madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#endif
}

static_assert(sizeof(GridCell) == 16);

// A text of up to LengthByte bytes is stored in the cell, with its length in that byte. A longer
// one goes to a heap block without a closing NUL: its pointer lies at byte 0, its 32-bit length at
// byte 8, and OnHeap marks the case.
GridCell::GridCell(std::string_view text)
{
  if (text.size() < LengthByte + 1u) {
    std::memcpy(Bytes, text.data(), text.size());
    Bytes[LengthByte] = char(text.size());
    return;
  }
  assert(text.size() <= UINT32_MAX);
  const uint32_t length = uint32_t(text.size());
  char *heap = new char[length];
  std::memcpy(heap, text.data(), length);
  std::memcpy(Bytes, &heap, sizeof heap);
  std::memcpy(Bytes + 8, &length, sizeof length);
  Bytes[LengthByte] = char(OnHeap);
}

GridCell::GridCell(GridCell &&other) noexcept
{
  std::memcpy(Bytes, other.Bytes, sizeof Bytes);
  // The heap block now belongs to this cell; marking the other one empty keeps it from being freed
  // twice.
  other.Bytes[LengthByte] = 0;
}

GridCell &GridCell::operator=(const GridCell &other)
{
  // The copy is complete before the old text is released, so a failed allocation leaves this cell
  // unchanged.
  if (this != &other)
    *this = GridCell(other.View());
  return *this;
}

GridCell &GridCell::operator=(GridCell &&other) noexcept
{
  if (this != &other) {
    Release();
    std::memcpy(Bytes, other.Bytes, sizeof Bytes);
    other.Bytes[LengthByte] = 0;
  }
  return *this;
}

// The view points into the cell or its heap block, so it holds only until the cell is changed,
// moved from or destroyed.
std::string_view GridCell::View() const
{
  if (static_cast<unsigned char>(Bytes[LengthByte]) != OnHeap)
    return {Bytes, size_t(Bytes[LengthByte])};
  const char *heap;
  uint32_t length;
  std::memcpy(&heap, Bytes, sizeof heap);
  std::memcpy(&length, Bytes + 8, sizeof length);
  return {heap, length};
}

void GridCell::Release() noexcept
{
  if (static_cast<unsigned char>(Bytes[LengthByte]) == OnHeap) {
    char *heap;
    std::memcpy(&heap, Bytes, sizeof heap);
    delete[] heap;
  }
  // The cell is left empty, so a second release frees nothing.
  Bytes[LengthByte] = 0;
}

namespace
{
// The order here is the column index; Clear makes one column for each entry.
const char *const Headers[] = {"X", "Y", "X norm", "Y norm", "Y norm out", "Y out", "Chyba"};

// An empty cell holds this NaN. Its payload tells it from the NaN of a "nan" cell: computed NaNs
// carry none, and an empty cell is never computed with (it reads as 0).
const double EmptyCell = std::bit_cast<double>(uint64_t(0x7FF8'0000'00E4'7E11));

bool IsEmptyCell(double value)
{
  // Compared by bits, because a NaN is unequal even to itself.
  return std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(EmptyCell);
}
} // namespace

StringGridData::StringGridData()
{
  Clear();
}

int StringGridData::FindHeader(std::string_view header) const
{
  for (int col = 0; col < ColCount(); ++col)
    if (EqualIgnoringAsciiCase(Headers[col], header))
      return col;
  return -1;
}

// Leaves the header and one empty data row, which NextSampleRow fills before it adds others. The
// header slots in the columns stay unused, as Cells takes those texts from Headers.
void StringGridData::Clear()
{
  Rows = FixedRows + 1;
  Columns.assign(std::size(Headers), std::vector<double>(Rows, EmptyCell));
}

void StringGridData::ReserveRows(int rows)
{
  for (auto &column : Columns)
    column.reserve(rows);
}

int StringGridData::AddRow()
{
  for (auto &column : Columns)
    column.push_back(EmptyCell);
  // The old count is the index of the row just added.
  return Rows++;
}

std::string StringGridData::Cells(int col, int row) const
{
  if (col < 0 || col >= ColCount() || row < 0 || row >= Rows)
    return "";
  if (row < FixedRows)
    return Headers[col];
  const double value = Columns[col][row];
  return IsEmptyCell(value) ? "" : FormatReal(value);
}

bool StringGridData::IsEmpty(int col, int row) const
{
  if (col < 0 || col >= ColCount() || row < 0 || row >= Rows)
    return true;
  return row >= FixedRows && IsEmptyCell(Columns[col][row]);
}

// Writes to a header row or outside the table are ignored. Finite values are rounded before they
// are stored; infinities and NaN go in as they are.
void StringGridData::SetNumber(int col, int row, double value)
{
  if (col < 0 || col >= ColCount() || row < FixedRows || row >= Rows)
    return;
  Columns[col][row] = std::isfinite(value) ? RoundToDigits(value, DataNumbers) : value;
}

TextGridData::TextGridData()
{
  SetColCount(1);
  SetRowCount(1);
}

int TextGridData::RowCount() const
{
  return Rows;
}

int TextGridData::ColCount() const
{
  return int(Columns.size());
}

void TextGridData::SetRowCount(int rows)
{
  Rows = std::max(rows, 0);
  for (auto &column : Columns)
    column.resize(Rows);
}

void TextGridData::SetColCount(int cols)
{
  // New columns start with Rows empty cells, which keeps all columns equally long.
  Columns.resize(std::max(cols, 0), COLUMN(Rows));
}

std::string TextGridData::Cells(int col, int row) const
{
  return std::string(CellText(col, row));
}

std::string_view TextGridData::CellText(int col, int row) const
{
  if (col < 0 || col >= ColCount() || row < 0 || row >= Rows)
    return {};
  return Columns[col][row].View();
}

void TextGridData::SetCell(int col, int row, std::string_view text)
{
  if (col < 0 || col >= ColCount() || row < 0 || row >= Rows)
    return;
  Columns[col][row] = GridCell(text);
}

int TextGridData::FindHeader(std::string_view header) const
{
  if (Rows == 0)
    return -1;
  for (int col = 0; col < ColCount(); ++col)
    if (EqualIgnoringAsciiCase(Columns[col][0].View(), header))
      return col;
  return -1;
}

void TextGridData::ReserveRows(int rows)
{
  for (auto &column : Columns)
    column.reserve(rows);
}

// A position equal to Rows appends. The range is only asserted, so callers clamp it first, as
// GridInsertRow does.
void TextGridData::InsertRow(int position)
{
  assert(position >= 0 && position <= Rows);
  for (auto &column : Columns)
    column.emplace(column.begin() + position);
  ++Rows;
}

void TextGridData::InsertCol(int position)
{
  assert(position >= 0 && position <= ColCount());
  Columns.emplace(Columns.begin() + position, Rows);
}

void GridClear(TextGridData &grid)
{
  grid.FixedRows = 0;
  grid.SetRowCount(1);
  grid.SetColCount(1);
  // Resizing keeps the text of the first cell, so it is blanked separately.
  grid.SetCell(0, 0, "");
}

int GridInsertRow(TextGridData &grid, int position)
{
  if (position < 0 || position > grid.RowCount())
    position = grid.RowCount();
  grid.InsertRow(position);
  return position;
}

// Clamping to FixedRows rather than RowCount keeps the new row next to the other fixed rows: with
// two of them, -1 inserts at index 2 and FixedRows becomes 3.
int GridInsertFixedRow(TextGridData &grid, int position)
{
  if (position < 0 || position > grid.FixedRows)
    position = grid.FixedRows;
  GridInsertRow(grid, position);
  ++grid.FixedRows;
  return position;
}

int GridInsertCol(TextGridData &grid, int position)
{
  if (position < 0 || position > grid.ColCount())
    position = grid.ColCount();
  grid.InsertCol(position);
  return position;
}

// Values is indexed by grid row, so slot 0 stands for the header and takes no part in the bounds.
COLUMN_NUMBERS ColumnNumbers(const StringGridData &grid, std::string_view header)
{
  const int col = grid.FindHeader(header);
  COLUMN_NUMBERS column;
  column.Values.resize(std::max(grid.RowCount(), 1));
  for (int row = 1; row < grid.RowCount(); ++row) {
    const double v = grid.Number(col, row);
    column.Values[row] = v;
    // The first row sets both bounds: values beyond the starting bounds (1.795e308) count too.
    if (row == 1 || !(v >= column.Min))
      column.Min = v;
    if (row == 1 || v > column.Max)
      column.Max = v;
  }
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
  // For 0 in the range -1e308 to 1e308 this is 0.5e308 / 1e308 = 0.5, while max - min would be
  // infinite.
  return (v / 2 - min / 2) / (max / 2 - min / 2);
}

double Denormalize(double v, double min, double max)
{
  const double d = max - min;
  if (std::isfinite(d))
    return v * d + min;
  const double half = v * (max / 2 - min / 2); // the range in halves, as in Normalize
  // Added one half at a time from min: for v = 1 in -1e308 to 1e308, half is 1e308 and the sum
  // goes through 0 to 1e308, whereas half + half would overflow.
  return min + half + half;
}
