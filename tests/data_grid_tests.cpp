// The table's grid utilities, header search, bounds and normalisation.
#include "Grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>

namespace
{
std::string CellText(int col, int row)
{
  // The longest text two ints can give is "c-2147483648r-2147483648", 24 characters and the
  // closing NUL, so 32 bytes hold it.
  char text[32];
  std::snprintf(text, sizeof text, "c%dr%d", col, row);
  return text;
}

// A grid of `rows` x `cols` whose cells read "c<col>r<row>".
StringGridData NumberedGrid(int rows, int cols)
{
  StringGridData grid;
  // The size is set before the cells are filled, because a write outside the grid is ignored and
  // its text would be lost.
  grid.SetRowCount(rows);
  grid.SetColCount(cols);
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      grid.SetCell(c, r, CellText(c, r));
  return grid;
}

// A table with the headers "X" and "Y" over the given data rows.
StringGridData XYTable(const std::vector<std::pair<std::string, std::string>> &rows)
{
  StringGridData grid;
  grid.SetColCount(2);
  // One row more than the pairs, for the headers. An empty list gives a table of headers alone,
  // which the bounds test without data rows relies on.
  grid.SetRowCount(int(rows.size()) + 1);
  grid.SetCell(0, 0, "X");
  grid.SetCell(1, 0, "Y");
  for (size_t i = 0; i < rows.size(); ++i) {
    grid.SetCell(0, int(i) + 1, rows[i].first);
    grid.SetCell(1, int(i) + 1, rows[i].second);
  }
  return grid;
}
} // namespace

// The result is the index the new row really got, not the position asked for. With rows 0 to 2,
// position 3 is the first one outside.
TEST(GridInsertRow, PositionsOutsideTheGridAppend)
{
  for (int position : {-1, -7, 3, 4, 1000}) {
    // A fresh grid for each position: an insertion leaves four rows, and position 3 would then be
    // inside.
    StringGridData grid = NumberedGrid(3, 2);
    EXPECT_EQ(GridInsertRow(grid, position), 3) << position;
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(0, 3), "");
    EXPECT_EQ(grid.Cells(1, 3), "");
    EXPECT_EQ(grid.Cells(1, 2), "c1r2");
  }
}

TEST(GridInsertRow, InsideMovesRowsDown)
{
  StringGridData grid = NumberedGrid(3, 2);
  EXPECT_EQ(GridInsertRow(grid, 1), 1);
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cells(0, 0), "c0r0");
  EXPECT_EQ(grid.Cells(0, 1), "");
  EXPECT_EQ(grid.Cells(1, 1), "");
  // Old row 1 is now row 2 and old row 2 is row 3, while row 0 above the insertion stays where it
  // was.
  EXPECT_EQ(grid.Cells(0, 2), "c0r1");
  EXPECT_EQ(grid.Cells(1, 3), "c1r2");

  EXPECT_EQ(GridInsertRow(grid, 0), 0);
  EXPECT_EQ(grid.Cells(0, 0), "");
  EXPECT_EQ(grid.Cells(0, 1), "c0r0");
}

// Columns follow the rule of rows: outside 0 to count - 1 the new one goes last, inside it pushes
// its right-hand neighbours along.
TEST(GridInsertCol, PositionsOutsideAppendInsideMovesColumnsRight)
{
  for (int position : {-1, 2, 50}) {
    StringGridData grid = NumberedGrid(2, 2);
    EXPECT_EQ(GridInsertCol(grid, position), 2) << position;
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Cells(2, 0), "");
    EXPECT_EQ(grid.Cells(2, 1), "");
    EXPECT_EQ(grid.Cells(1, 1), "c1r1");
  }

  StringGridData grid = NumberedGrid(2, 3);
  EXPECT_EQ(GridInsertCol(grid, 1), 1);
  ASSERT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.Cells(0, 1), "c0r1");
  EXPECT_EQ(grid.Cells(1, 0), "");
  EXPECT_EQ(grid.Cells(1, 1), "");
  EXPECT_EQ(grid.Cells(2, 1), "c1r1");
  EXPECT_EQ(grid.Cells(3, 0), "c2r0");
}

// Each insertion raises FixedRows by one and lands at an index from 0 to the old FixedRows, so
// fixed rows stay together at the top.
TEST(GridInsertFixedRow, StaysWithinTheFixedRows)
{
  StringGridData grid = NumberedGrid(3, 1);
  EXPECT_EQ(GridInsertFixedRow(grid, -1), 0); // no fixed rows yet: becomes row 0
  EXPECT_EQ(grid.FixedRows, 1);
  EXPECT_EQ(grid.Cells(0, 0), "");
  EXPECT_EQ(grid.Cells(0, 1), "c0r0");

  EXPECT_EQ(GridInsertFixedRow(grid, 5), 1); // past the fixed rows: after the last one
  EXPECT_EQ(grid.FixedRows, 2);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.Cells(0, 1), "");
  EXPECT_EQ(grid.Cells(0, 2), "c0r0");

  EXPECT_EQ(GridInsertFixedRow(grid, 0), 0);
  EXPECT_EQ(grid.FixedRows, 3);
}

TEST(GridClear, LeavesOneEmptyCell)
{
  StringGridData grid = NumberedGrid(4, 3);
  grid.FixedRows = 1;
  GridClear(grid);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.ColCount(), 1);
  EXPECT_EQ(grid.FixedRows, 0);
  EXPECT_EQ(grid.Cells(0, 0), "");
  // Growing again brings no old texts back.
  grid.SetRowCount(4);
  grid.SetColCount(3);
  // These two cells held "c2r3" and "c0r1" before the clearing.
  EXPECT_EQ(grid.Cells(2, 3), "");
  EXPECT_EQ(grid.Cells(0, 1), "");
}

TEST(StringGridData, CellsOutsideTheGridReadEmptyAndIgnoreWrites)
{
  StringGridData grid = NumberedGrid(2, 2);
  // One write past the left, right and bottom edges: none may change a neighbouring cell or make
  // the grid grow.
  grid.SetCell(-1, 0, "lost");
  grid.SetCell(2, 0, "lost");
  grid.SetCell(0, 2, "lost");
  EXPECT_EQ(grid.Cells(-1, 1), "");
  EXPECT_EQ(grid.Cells(0, 2), "");
  EXPECT_EQ(grid.Cells(0, 0), "c0r0");
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.ColCount(), 2);
}

TEST(StringGridData, TextsOfEveryLengthSurviveMovesAndCopies)
{
  // Up to 15 bytes a cell keeps its text inline, longer texts live on the heap.
  const std::string texts[] = {"",
                               "7",
                               "-0.001234567891",
                               "-1.234567891e-05",
                               std::string(40, 'x') + '\0' + "tail",
                               "\xC8\xE1st 1,5"};
  StringGridData grid;
  grid.SetColCount(2);
  grid.SetRowCount(std::size(texts));
  // Text 2 is exactly 15 bytes and text 3 is 16, one on each side of the inline limit. Text 4 has
  // 45 bytes with a NUL inside, so its end is lost if a cell measures it as a C string.
  for (size_t i = 0; i < std::size(texts); ++i) {
    grid.SetCell(0, int(i), texts[i]);
    // The second column holds the same texts in reverse order, so both kinds of storage meet
    // within a row.
    grid.SetCell(1, int(i), texts[std::size(texts) - 1 - i]);
  }
  GridInsertRow(grid, 0);
  GridInsertCol(grid, 0);
  // The copy is taken after the insertions, so text i is at column 1, row i + 1. The writes to the
  // source that follow must not show in it.
  StringGridData copy = grid;
  grid.SetCell(1, 1, "short"); // long text replaced by a short one, and the other way round
  grid.SetCell(2, 3, std::string(20, 'y'));
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(copy.Cells(1, int(i) + 1), texts[i]) << i;
    EXPECT_EQ(copy.CellText(2, int(i) + 1), texts[std::size(texts) - 1 - i]) << i;
  }
  EXPECT_EQ(grid.Cells(1, 1), "short");
  EXPECT_EQ(grid.Cells(2, 3), std::string(20, 'y'));
  EXPECT_EQ(grid.Cells(1, 5), texts[4]);
  // Assignment over a filled grid: the copy's 16-byte text at (2, 3) gives way to the 20-byte one.
  copy = grid;
  EXPECT_EQ(copy.Cells(2, 3), std::string(20, 'y'));
}

TEST(StringGridData, FindHeaderIgnoresLetterCase)
{
  StringGridData grid;
  grid.SetColCount(5);
  grid.SetRowCount(2);
  const char *headers[] = {"X", "Y norm", "y NORM", "Chyba", "\xC8\xED"}; // last: Czech letters
  for (int c = 0; c < 5; ++c)
    grid.SetCell(c, 0, headers[c]);
  grid.SetCell(0, 1, "Chyba"); // data rows are not searched

  // Columns 1 and 2 differ in case alone, and the first match wins. The whole header must match:
  // "Y" does not find "Y norm", and a trailing blank counts. Bytes C8 and E8 stay different, so
  // case is not ignored for them.
  struct Case {
    const char *header;
    int col;
  } cases[] = {{"x", 0},        {"Y NORM", 1}, {"y norm", 1},   {"CHYBA", 3},    {"Y", -1},
               {"Y norm ", -1}, {"", -1},      {"\xC8\xED", 4}, {"\xE8\xED", -1}};
  for (const Case &c : cases)
    EXPECT_EQ(grid.FindHeader(c.header), c.col) << c.header;

  // Without rows there is no header row to search.
  grid.SetRowCount(0);
  EXPECT_EQ(grid.FindHeader("X"), -1);
}

TEST(ColumnNumbers, ValuesAndBoundsOverTheDataRows)
{
  struct Case {
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<double> x;
    double xMin, xMax, yMin, yMax;
  } cases[] = {
      {{{"3", "-2"}, {"-1.5", "7"}, {"2", "0.5"}}, {3, -1.5, 2}, -1.5, 3, -2, 7},
      // Empty and non-numeric cells count as 0.
      {{{"5", "6"}, {"abc", "8"}, {"7", ""}}, {5, 0, 7}, 0, 7, 0, 8},
      {{{"", ""}}, {0}, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    const StringGridData grid = XYTable(c.rows);
    const COLUMN_NUMBERS x = ColumnNumbers(grid, "X");
    const COLUMN_NUMBERS y = ColumnNumbers(grid, "y"); // found as headers are: case ignored
    ASSERT_EQ(x.Values.size(), c.x.size() + 1);        // element 0 stands for the header row
    // The size check above ends the test on a mismatch, so this comparison cannot run past the end
    // of the expected values.
    EXPECT_TRUE(std::equal(x.Values.begin() + 1, x.Values.end(), c.x.begin()));
    EXPECT_EQ(x.Min, c.xMin);
    EXPECT_EQ(x.Max, c.xMax);
    EXPECT_EQ(y.Min, c.yMin);
    EXPECT_EQ(y.Max, c.yMax);
  }
}

// With no value to narrow them, the bounds stay inverted, a huge positive Min above its own
// negative as Max. The bits are compared so that the start value must be that exact double.
TEST(ColumnNumbers, WithoutDataRowsKeepsItsStartBounds)
{
  const COLUMN_NUMBERS x = ColumnNumbers(XYTable({}), "X");
  EXPECT_EQ(std::bit_cast<uint64_t>(x.Min), 0x7FEFDCF158ADBB99u);
  EXPECT_EQ(x.Max, -x.Min);
}

TEST(Normalize, MapsTheRangeToZeroOne)
{
  // The result is (v - min) / (max - min) and is not clamped: 7 in 2..6 gives 5 / 4 = 1.25. Equal
  // bounds give 0 for every v tried, even -3 outside 5..5, instead of a division by zero.
  struct Case {
    double v, min, max, normalized;
  } cases[] = {
      {2, 2, 6, 0},    {6, 2, 6, 1},    {4, 2, 6, 0.5}, {-1, -1, 1, 0}, {1, -1, 1, 1},
      {0, -1, 1, 0.5}, {7, 2, 6, 1.25}, {5, 5, 5, 0},   {-3, 5, 5, 0},  {0, 0, 0, 0},
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(Normalize(c.v, c.min, c.max), c.normalized)
        << c.v << " in " << c.min << ".." << c.max;
}

TEST(Denormalize, InvertsNormalize)
{
  // Both ends of the range must come back exactly, hence no tolerance here.
  EXPECT_EQ(Denormalize(0, -3.5, 12), -3.5);
  EXPECT_EQ(Denormalize(1, -3.5, 12), 12);
  EXPECT_EQ(Denormalize(0.5, 2, 6), 4);
  EXPECT_EQ(Denormalize(0.75, 1, 1), 1); // no spread: always min
  // The round trip may lose a little to rounding: 0.1 becomes 2.1 / 11.75, about 0.1787, before it
  // is scaled back.
  for (double v : {-2.0, 0.1, 3.3, 9.75})
    EXPECT_NEAR(Denormalize(Normalize(v, -2, 9.75), -2, 9.75), v, 1e-12);
}
