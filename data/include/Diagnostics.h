// The pictures of the fit as numbers, per row set: the histogram of the errors and the rows of the
// regression plot ("Y out" against "Y"), made from copies of the table's columns.
#pragma once

#include "Evaluation.h"
#include "Experiment.h"

#include <vector>

// The histogram of "Chyba": bins of equal width from the smallest to the largest error of all
// data rows (around the error, one unit wide, when they are all equal), each row counted in its
// row set's bars. Bin i holds the errors from First + i * Width up to the next bin's edge; the
// last bin holds the largest error too.
struct ERROR_HISTOGRAM {
  double First = 0;
  double Width = 0;
  std::vector<int> Counts[RowSetCount]; // [row set][bin]
};
inline constexpr int HistogramBins = 20; // as fitting tools draw it
// `errors` as ColumnNumbers gives them ([row], element 0 unused).
ERROR_HISTOGRAM ErrorHistogram(const std::vector<double> &errors, const TEST_ROWS &testRows,
                               int bins = HistogramBins);

// The data rows of each row set in ascending "Y" (`y` as ColumnNumbers gives it; rows of equal Y
// in table order): the regression plot's points in the order its graphs keep.
std::vector<std::vector<int>> RegressionRows(const std::vector<double> &y,
                                             const TEST_ROWS &testRows);
