// The data table: the seven columns of numbers under their header texts, and the linear
// normalisation of its X and Y columns.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The data table. Row 0 holds the headers of the seven columns "X", "Y", "X norm", "Y norm",
// "Y norm out", "Y out" and "Chyba"; rows 1 .. RowCount-1 are the data rows, at least one. A
// data cell holds a number or is empty. The number is exactly the one that its FormatReal text
// reads back as, so that every reader gets what it would get from the text; texts are made only
// for what is shown, copied or saved.
class DATA_TABLE
{
public:
  static constexpr int FixedRows = 1; // the header row

  DATA_TABLE(); // the empty data set, as after Clear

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

// The smallest and largest number in one column's data rows, as DATA_TABLE::Number reads them.
struct COLUMN_RANGE {
  double Min = 0;
  double Max = 0;
};
COLUMN_RANGE ColumnRange(const DATA_TABLE &grid, int col);
// The numbers in one column's data rows as DATA_TABLE::Number reads them, indexed by row
// (element 0, the header row, unused), with their smallest and largest value.
struct COLUMN_NUMBERS {
  std::vector<double> Values; // [row]
  double Min = 0;
  double Max = 0;
};
COLUMN_NUMBERS ColumnNumbers(const DATA_TABLE &grid, std::string_view header);
// v mapped from [min, max] to [0, 1]; 0 when max equals min.
double Normalize(double v, double min, double max);
// v mapped from [0, 1] back to [min, max].
double Denormalize(double v, double min, double max);
