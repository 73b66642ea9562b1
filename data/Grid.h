// The data table: a grid of texts with fixed header rows, column widths and row heights,
// the grid utilities that rebuild it, and the linear normalisation of its X and Y columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class StringGridData
{
public:
  StringGridData();

  int RowCount() const;
  int ColCount() const;
  void SetRowCount(int rows); // new cells are empty
  void SetColCount(int cols);
  int FixedRows = 0;
  int FixedCols = 0;

  // Cells(col, row), as the grid addresses them: column first.
  const std::string &Cells(int col, int row) const;
  void SetCell(int col, int row, std::string text);

  int DefaultColWidth = 96;
  int DefaultRowHeight = 18;
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int height);

  // The first column whose row-0 text equals `header`, letter case ignored; -1 when none.
  int FindHeader(std::string_view header) const;

  // Implementation is the table's own choice (see Grid.cpp); it must hold 1,000,000 rows of
  // seven short number texts in well under 400 MB.
};

// The grid of one empty cell.
void GridClear(StringGridData &grid);
// Inserts an empty row at `position` (negative or past the end: appends); returns its index.
int GridInsertRow(StringGridData &grid, int position);
// Inserts an empty fixed row within the fixed rows (negative: after the last one).
int GridInsertFixedRow(StringGridData &grid, int position);
// Inserts an empty column at `position` (negative or past the end: appends); returns its index.
int GridInsertCol(StringGridData &grid, int position);

struct MIN_MAX_XY {
  double XMin, XMax, YMin, YMax;
};
// Smallest and largest number in the "X" and "Y" columns over the data rows.
MIN_MAX_XY FindMinMaxXY(const StringGridData &grid);
// v mapped from [min, max] to [0, 1]; 0 when max equals min.
double Normalize(double v, double min, double max);
// v mapped from [0, 1] back to [min, max].
double Denormalize(double v, double min, double max);
