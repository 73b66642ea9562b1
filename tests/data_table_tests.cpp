// The data table: its layout, cells of numbers and their texts, header search, bounds and
// normalisation.
#include "DataTable.h"

#include "Numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace
{
const std::string Headers[] = {"X", "Y", "X norm", "Y norm", "Y norm out", "Y out", "Chyba"};

bool SameBits(double a, double b)
{
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// A cell of the random tables: empty, or a number of a kind whose text or reading has an edge.
struct CELL_DRAW {
  bool Empty;
  double Value;
};

CELL_DRAW DrawCell(std::mt19937_64 &random)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double special[] = {
      0.0,  -0.0,         DBL_MAX,       -DBL_MAX,     DBL_MIN,          -DBL_MIN,       inf,
      -inf, std::nan(""), -std::nan(""), DBL_TRUE_MIN, 1.7976931345e308, 1.797693134e308};
  const double sign = random() % 2 ? -1.0 : 1.0;
  switch (random() % 8) {
  case 0:
    return {true, 0.0};
  case 1:
    return {false, special[random() % std::size(special)]};
  case 2: // subnormal
    return {false, sign * std::bit_cast<double>(random() % (uint64_t(1) << 52))};
  case 3: { // an exact tie of the tenth digit, q x 2^(E-10) with q x 5^(9-E) = 2D + 1, or a
            // neighbour of one
    const int exponent = int(random() % 13) - 4;
    uint64_t five = 1;
    for (int i = exponent; i < 9; ++i)
      five *= 5;
    const uint64_t q = ((2000000000 + five - 1) / five + random() % (20000000000 / five / 2)) | 1;
    const double tie = sign * std::ldexp(double(q), exponent - 10);
    const int side = int(random() % 3);
    return {false, side == 0 ? tie : std::nextafter(tie, side == 1 ? inf : -inf)};
  }
  case 4: // any bits: NaNs with payloads, infinities and all magnitudes
    return {false, std::bit_cast<double>(random())};
  default: // what tables hold: values near 1 and their normalised forms
    return {false, sign * std::ldexp(double(random() % (uint64_t(1) << 53)),
                                     -53 + int(random() % 40) - 20)};
  }
}
} // namespace

// Each cell shows the text it would hold were the table text, FormatReal of the value, and reads
// what that text reads as, to the last bit: nan and inf show their texts and read 0.
TEST(DATA_TABLE, CellsReadAndShowAsTheirFormatRealTexts)
{
  std::mt19937_64 random(16);
  for (int table = 0; table < 20; ++table) {
    DATA_TABLE grid;
    const int rows = 1 + int(random() % 2000);
    std::vector<std::string> texts(size_t(rows + 1) * 7); // [row * 7 + col], as a text table
    for (int row = 1; row <= rows; ++row) {
      if (row > 1) {
        ASSERT_EQ(grid.AddRow(), row);
      }
      for (int col = 0; col < 7; ++col) {
        const CELL_DRAW cell = DrawCell(random);
        if (cell.Empty)
          continue;
        grid.SetNumber(col, row, cell.Value);
        texts[row * 7 + col] = FormatReal(cell.Value);
      }
    }
    ASSERT_EQ(grid.RowCount(), rows + 1);
    for (int row = 1; row <= rows; ++row)
      for (int col = 0; col < 7; ++col) {
        const std::string &text = texts[row * 7 + col];
        ASSERT_EQ(grid.Cells(col, row), text) << col << ", " << row;
        ASSERT_EQ(grid.IsEmpty(col, row), text.empty()) << text;
        ASSERT_TRUE(SameBits(grid.Number(col, row), NumberIn(text))) << text;
      }
  }
}

TEST(DATA_TABLE, ClearLeavesTheHeadersOverOneEmptyRow)
{
  DATA_TABLE grid;
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(grid.ColCount(), 7);
    ASSERT_EQ(grid.RowCount(), 2);
    for (int col = 0; col < 7; ++col) {
      EXPECT_EQ(grid.Cells(col, 0), Headers[col]);
      EXPECT_FALSE(grid.IsEmpty(col, 0));
      EXPECT_TRUE(grid.IsEmpty(col, 1));
      EXPECT_EQ(grid.Cells(col, 1), "");
      EXPECT_TRUE(SameBits(grid.Number(col, 1), 0.0));
    }
    // Filled and grown, then cleared: no old number comes back in the rows made later.
    grid.SetNumber(0, 1, 5);
    EXPECT_EQ(grid.AddRow(), 2);
    EXPECT_EQ(grid.AddRow(), 3);
    grid.SetNumber(6, 3, -2.5);
    EXPECT_EQ(grid.Cells(6, 3), "-2.5");
    EXPECT_TRUE(grid.IsEmpty(6, 2));
    grid.Clear();
  }
  grid.AddRow();
  EXPECT_TRUE(grid.IsEmpty(6, 2));
}

TEST(DATA_TABLE, CellsOutsideTheDataRowsReadEmptyAndIgnoreWrites)
{
  DATA_TABLE grid;
  grid.SetNumber(1, 1, 3);
  const struct {
    int col, row;
  } outside[] = {{-1, 1}, {7, 1}, {1, 2}, {1, -1}, {0, 0}};
  for (const auto &cell : outside)
    grid.SetNumber(cell.col, cell.row, 9);
  EXPECT_EQ(grid.Cells(0, 0), "X"); // the header stays
  EXPECT_EQ(grid.Number(0, 0), 0);  // and reads 0, as its text does
  for (const auto &cell : outside) {
    if (cell.row == 0)
      continue;
    EXPECT_EQ(grid.Cells(cell.col, cell.row), "");
    EXPECT_EQ(grid.Number(cell.col, cell.row), 0);
    EXPECT_TRUE(grid.IsEmpty(cell.col, cell.row));
  }
  EXPECT_EQ(grid.Cells(1, 1), "3");
  EXPECT_EQ(grid.RowCount(), 2);
}

TEST(DATA_TABLE, CopiesAreIndependent)
{
  DATA_TABLE grid;
  grid.SetNumber(2, 1, 0.25);
  DATA_TABLE copy = grid;
  grid.SetNumber(2, 1, 0.5);
  grid.AddRow();
  EXPECT_EQ(copy.Cells(2, 1), "0.25");
  EXPECT_EQ(copy.RowCount(), 2);
  copy = grid;
  EXPECT_EQ(copy.Cells(2, 1), "0.5");
  EXPECT_EQ(copy.RowCount(), 3);
}

TEST(DATA_TABLE, FindHeaderIgnoresLetterCase)
{
  const DATA_TABLE grid;
  struct Case {
    const char *header;
    int col;
  } cases[] = {{"x", 0},        {"Y", 1}, {"Y NORM", 3}, {"y norm out", 4}, {"CHYBA", 6},
               {"Y norm ", -1}, {"", -1}, {"Z", -1},     {"\xC8hyba", -1}};
  for (const Case &c : cases)
    EXPECT_EQ(grid.FindHeader(c.header), c.col) << c.header;
}

// A table whose "X" and "Y" data rows hold the given values; NaN stands for an empty cell.
static DATA_TABLE XYTable(const std::vector<std::pair<double, double>> &rows)
{
  DATA_TABLE grid;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = i == 0 ? 1 : grid.AddRow();
    if (!std::isnan(rows[i].first))
      grid.SetNumber(0, row, rows[i].first);
    if (!std::isnan(rows[i].second))
      grid.SetNumber(1, row, rows[i].second);
  }
  return grid;
}

TEST(ColumnNumbers, ValuesAndBoundsOverTheDataRows)
{
  const double empty = std::nan(""), inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<std::pair<double, double>> rows;
    std::vector<double> x;
    double xMin, xMax, yMin, yMax;
  } cases[] = {
      {{{3, -2}, {-1.5, 7}, {2, 0.5}}, {3, -1.5, 2}, -1.5, 3, -2, 7},
      // Empty cells and those showing "inf" count as 0.
      {{{5, 6}, {-inf, 8}, {7, empty}}, {5, 0, 7}, 0, 7, 0, 8},
      {{{empty, empty}}, {0}, 0, 0, 0, 0},
      // The numbers as their ten digits read.
      {{{1.00000000049, 2}, {-0.30000000000000004, 1}}, {1, -0.3}, -0.3, 1, 1, 2},
  };
  for (const Case &c : cases) {
    const DATA_TABLE grid = XYTable(c.rows);
    const COLUMN_NUMBERS x = ColumnNumbers(grid, "X");
    const COLUMN_NUMBERS y = ColumnNumbers(grid, "y"); // found as headers are: case ignored
    ASSERT_EQ(x.Values.size(), c.x.size() + 1);        // element 0 stands for the header row
    EXPECT_TRUE(std::equal(x.Values.begin() + 1, x.Values.end(), c.x.begin()));
    EXPECT_EQ(x.Min, c.xMin);
    EXPECT_EQ(x.Max, c.xMax);
    EXPECT_EQ(y.Min, c.yMin);
    EXPECT_EQ(y.Max, c.yMax);
  }
}

TEST(Normalize, MapsTheRangeToZeroOne)
{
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
  EXPECT_EQ(Denormalize(0, -3.5, 12), -3.5);
  EXPECT_EQ(Denormalize(1, -3.5, 12), 12);
  EXPECT_EQ(Denormalize(0.5, 2, 6), 4);
  EXPECT_EQ(Denormalize(0.75, 1, 1), 1); // no spread: always min
  for (double v : {-2.0, 0.1, 3.3, 9.75})
    EXPECT_NEAR(Denormalize(Normalize(v, -2, 9.75), -2, 9.75), v, 1e-12);
}
