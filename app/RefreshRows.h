// The rows whose answers a long run's refresh asks for: what the user looks at, and enough of
// the rest for the Data chart to draw the whole curve.
#pragma once

#include <vector>

// The data rows (1 .. dataRows) to answer, sorted, each once: `markedRow` (0 for none), the rows
// `firstInView` .. `lastInView` that the table shows (0 for none; both are clipped to the data
// rows), and one row per pixel column of the chart's `chartColumns` (every row when there are no
// more of them; at least one column).
std::vector<int> RefreshRows(int markedRow, int firstInView, int lastInView, int dataRows,
                             int chartColumns);
