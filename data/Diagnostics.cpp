/*
 * Sorts the data rows, which start at index 1, into the sets RowSetOf gives them: once as error
 * counts over bins common to the sets, once as row numbers in rising Y.
 */
#include "Diagnostics.h"

#include <algorithm>
#include <cmath>

ERROR_HISTOGRAM ErrorHistogram(const std::vector<double> &errors, const TEST_ROWS &testRows,
                               int bins)
{
  ERROR_HISTOGRAM histogram;
  for (std::vector<int> &counts : histogram.Counts)
    counts.assign(size_t(bins), 0);
  if (errors.size() < 2)
    return histogram;
  const auto [smallest, largest] = std::minmax_element(errors.begin() + 1, errors.end());
  histogram.First = *smallest;
  histogram.Width = (*largest - *smallest) / bins;
  // Equal errors would make the width 0, so they get a range of 1 centred on them: error 2 with 4
  // bins starts at 1.5 and lands in bin 2.
  if (*largest == *smallest) {
    histogram.First = *smallest - 0.5;
    histogram.Width = 1.0 / bins;
  }
  for (int row = 1; row < int(errors.size()); ++row) {
    // NaN (a range past the largest double) goes into the first bin.
    const double at = (errors[size_t(row)] - histogram.First) / histogram.Width;
    // The largest error falls on the upper edge: from -1 to 1 in 4 bins it gives 2 / 0.5 = 4, so
    // it is put in bin 3.
    const int bin = at >= bins ? bins - 1 : at > 0 ? int(at) : 0;
    ++histogram.Counts[int(RowSetOf(testRows, row))][size_t(bin)];
  }
  return histogram;
}

std::vector<std::vector<int>> RegressionRows(const std::vector<double> &y,
                                             const TEST_ROWS &testRows)
{
  std::vector<std::vector<int>> rows(RowSetCount);
  for (int row = 1; row < int(y.size()); ++row)
    rows[size_t(RowSetOf(testRows, row))].push_back(row);
  // Rows of equal Y stay in table order.
  const auto byY = [&y](int a, int b) { return y[size_t(a)] < y[size_t(b)]; };
  for (std::vector<int> &setRows : rows)
    std::stable_sort(setRows.begin(), setRows.end(), byY);
  return rows;
}
