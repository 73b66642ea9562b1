// The data table: the seven columns of numbers under their header texts, and the linear
// normalisation of its X and Y columns. (TextGridData, the table of texts it replaces, stays
// until the two have been compared.)
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One cell's text in 16 bytes: up to 15 bytes inline (every number text of a typical table),
// longer texts on the heap. A million rows of seven cells then take 112 MB instead of the
// 224 MB of std::string: the million-point sweep takes about half the time and the window's
// peak memory stays well under 400 MB.
class GridCell
{
public:
  GridCell() noexcept { Bytes[LengthByte] = 0; }
  explicit GridCell(std::string_view text);
  GridCell(const GridCell &other) : GridCell(other.View()) {}
  GridCell(GridCell &&other) noexcept;
  GridCell &operator=(const GridCell &other);
  GridCell &operator=(GridCell &&other) noexcept;
  ~GridCell() { Release(); }

  std::string_view View() const;

private:
  static constexpr int LengthByte = 15;         // inline: the length 0..15
  static constexpr unsigned char OnHeap = 0xFF; // in LengthByte: pointer and length in front
  alignas(8) char Bytes[16];
  void Release() noexcept;
};

// The allocator of the table's columns and of the other arrays of one value per row. Arrays of
// several megabytes are aligned and marked for transparent huge pages where the system has them, so
// that filling a million rows costs a few dozen page faults instead of tens of thousands (a sweep
// or data file of a million points then takes about half the time).
void *AllocateRowArray(size_t bytes);
void FreeRowArray(void *array, size_t bytes);
// The same advice for a large array allocated elsewhere (a window toolkit's container), given
// before its memory is first written; the whole huge pages inside [array, array + bytes) take it.
void AdviseHugePages(void *array, size_t bytes);

template <class T> struct ROW_ALLOCATOR {
  using value_type = T;
  ROW_ALLOCATOR() = default;
  template <class U> ROW_ALLOCATOR(const ROW_ALLOCATOR<U> &) {}
  T *allocate(size_t n) { return static_cast<T *>(AllocateRowArray(n * sizeof(T))); }
  void deallocate(T *array, size_t n) { FreeRowArray(array, n * sizeof(T)); }
  friend bool operator==(const ROW_ALLOCATOR &, const ROW_ALLOCATOR &) { return true; }
};

// The data table. Row 0 holds the headers of the seven columns "X", "Y", "X norm", "Y norm",
// "Y norm out", "Y out" and "Chyba"; rows 1 .. RowCount-1 are the data rows, at least one. A
// data cell holds a number or is empty. The number is exactly the one that its FormatReal text
// reads back as, so that every reader gets what it would get from the text; texts are made only
// for what is shown, copied or saved.
class StringGridData
{
public:
  static constexpr int FixedRows = 1; // the header row

  StringGridData(); // the empty data set, as after Clear

  int RowCount() const { return Rows; }
  int ColCount() const { return int(Columns.size()); }
  // The first column whose header equals `header`, ASCII letter case ignored; -1 when none.
  int FindHeader(std::string_view header) const;

  // Back to the empty data set: the headers over one data row of empty cells.
  void Clear();
  // Makes room for `rows` rows so that adding up to that many moves nothing.
  void ReserveRows(int rows);
  // Appends a data row of empty cells; returns its index.
  int AddRow();

  // Cells(col, row), column first as a grid addresses them: the header in row 0, the number's
  // FormatReal text in a data row, the empty text for an empty cell or one outside the table.
  std::string Cells(int col, int row) const;
  bool IsEmpty(int col, int row) const;
  // The number in the cell as its text reads: 0 for an empty cell, for "nan" and "inf" (which
  // no number text reads as) and outside the table (a column whose header is missing is -1).
  double Number(int col, int row) const
  {
    if (col < 0 || col >= ColCount() || row < FixedRows || row >= Rows)
      return 0.0;
    const double value = Columns[col][row];
    return std::isfinite(value) ? value : 0.0; // an empty cell holds a NaN
  }
  // Stores `value` as its FormatReal text reads back: rounded to ten significant digits, above
  // the double range the largest double. NaN and infinities are kept as they are, so that the
  // cell shows "nan" or "inf" and reads 0. Outside the data rows: ignored.
  void SetNumber(int col, int row, double value);

private:
  // Column-major, so that appending a row is one push_back per column; element 0 of each
  // column stands for the header row and is unused.
  std::vector<std::vector<double>> Columns; // [col][row]
  int Rows = 0;
};

class TextGridData
{
public:
  TextGridData(); // one empty cell, as after GridClear

  int RowCount() const;
  int ColCount() const;
  void SetRowCount(int rows); // new cells are empty
  void SetColCount(int cols);
  int FixedRows = 0;

  // Cells(col, row), as the grid addresses them: column first. A cell outside the grid reads
  // as the empty text and ignores writes, so a column whose header is missing (-1) is harmless.
  std::string Cells(int col, int row) const;
  // The same text without a copy; valid until the cell or the grid changes.
  std::string_view CellText(int col, int row) const;
  void SetCell(int col, int row, std::string_view text);

  // The first column whose row-0 text equals `header`, ASCII letter case ignored; -1 when none.
  int FindHeader(std::string_view header) const;

  // Makes room for `rows` rows so that appending up to that many moves nothing.
  void ReserveRows(int rows);
  // An empty row (column) at `position`, 0..RowCount (0..ColCount); the rows (columns) from
  // there on move one place down (right).
  void InsertRow(int position);
  void InsertCol(int position);

private:
  // Column-major, so that appending a row is one push_back per column.
  using COLUMN = std::vector<GridCell, ROW_ALLOCATOR<GridCell>>;
  std::vector<COLUMN> Columns; // [col][row]
  int Rows = 0;
};

// The grid of one empty cell.
void GridClear(TextGridData &grid);
// Inserts an empty row at `position` (negative or past the end: appends); returns its index.
int GridInsertRow(TextGridData &grid, int position);
// Inserts an empty fixed row within the fixed rows (negative: after the last one).
int GridInsertFixedRow(TextGridData &grid, int position);
// Inserts an empty column at `position` (negative or past the end: appends); returns its index.
int GridInsertCol(TextGridData &grid, int position);

// The numbers in one column's data rows, indexed by row (element 0, the header row, unused),
// with their smallest and largest value. Without data rows the bounds are 1.79e308 and its
// negative (not the largest double); empty and non-numeric cells count as 0.
struct COLUMN_NUMBERS {
  std::vector<double> Values; // [row]
  double Min = 1.79e308;
  double Max = -1.79e308;
};
COLUMN_NUMBERS ColumnNumbers(const StringGridData &grid, std::string_view header);
// v mapped from [min, max] to [0, 1]; 0 when max equals min.
double Normalize(double v, double min, double max);
// v mapped from [0, 1] back to [min, max].
double Denormalize(double v, double min, double max);
