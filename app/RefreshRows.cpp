/*
 * Gathers the marked row, the visible rows and an even sample for the chart in one list, then
 * sorts it so that unique can drop the repeats.
 */
#include "RefreshRows.h"

#include <algorithm>

std::vector<int> RefreshRows(int markedRow, int firstInView, int lastInView, int dataRows,
                             int chartColumns)
{
  std::vector<int> rows;
  if (markedRow >= 1 && markedRow <= dataRows)
    rows.push_back(markedRow);
  if (firstInView > 0)
    for (int row = firstInView; row <= std::min(lastInView, dataRows); ++row)
      rows.push_back(row);
  const int columns = std::max(chartColumns, 1);
  if (dataRows <= columns) {
    for (int row = 1; row <= dataRows; ++row)
      rows.push_back(row);
  } else {
    // With 1000 rows and 300 columns, column 1 gives row 4 and column 299 row 997.
    for (int column = 0; column < columns; ++column)
      rows.push_back(1 + int(double(column) * dataRows / columns));
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}
