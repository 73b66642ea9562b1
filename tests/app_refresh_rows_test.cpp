// The rows a long run's refresh asks answers for: the marked row, the table's rows in view and
// one row per pixel column of the chart, sorted, each once, all of them data rows.
#include "RefreshRows.h"

#include <gtest/gtest.h>

namespace
{
struct REFRESH_CASE {
  const char *What;
  int Marked, FirstInView, LastInView, DataRows, Columns;
  std::vector<int> Rows;
};

const REFRESH_CASE Cases[] = {
    {"fewer rows than columns: every row", 0, 0, 0, 5, 100, {1, 2, 3, 4, 5}},
    {"as many rows as columns: every row", 0, 0, 0, 4, 4, {1, 2, 3, 4}},
    {"one row per column, from the first", 0, 0, 0, 100, 4, {1, 26, 51, 76}},
    {"the marked row and the rows in view between them",
     90,
     10,
     12,
     100,
     4,
     {1, 10, 11, 12, 26, 51, 76, 90}},
    {"a row in view that a column takes too, once", 26, 25, 27, 100, 4, {1, 25, 26, 27, 51, 76}},
    {"the view reaching below the last row ends at it", 0, 9, 15, 10, 2, {1, 6, 9, 10}},
    {"a marked row outside the data is left out", 11, 0, 0, 10, 2, {1, 6}},
    {"a chart of no width takes one column", 0, 0, 0, 10, 0, {1}},
    {"no data rows: none", 3, 1, 5, 0, 100, {}},
};

TEST(RefreshRows, TableOfCases)
{
  for (const REFRESH_CASE &c : Cases)
    EXPECT_EQ(RefreshRows(c.Marked, c.FirstInView, c.LastInView, c.DataRows, c.Columns), c.Rows)
        << c.What;
}

// A million rows on a chart of 700 columns: 700 distinct rows, spread from the first to near the
// last, none past it.
TEST(RefreshRows, OneRowPerColumnOfAMillion)
{
  const std::vector<int> rows = RefreshRows(0, 0, 0, 1000000, 700);
  ASSERT_EQ(rows.size(), 700u);
  EXPECT_EQ(rows.front(), 1);
  EXPECT_GE(rows.back(), 1000000 - 1000000 / 700);
  EXPECT_LE(rows.back(), 1000000);
}
} // namespace
