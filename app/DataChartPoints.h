// The Data chart's points of a table as plain values: the worker that makes a table makes its
// points too, and the window only hands them to the graphs.
#pragma once

#include "DataTable.h"
#include "Experiment.h"

#include <qcustomplot.h>

struct DATA_CHART_POINTS {
  // "Y", "Y out" and "Chyba" over "X", in the chart's order (InChartOrder).
  QVector<QCPGraphData> Y, YOut, Error;
  QVector<QCPGraphData> Test; // the test rows' points over "Y", in the same order
};
// The points as the table's numbers read (DATA_TABLE::Number).
DATA_CHART_POINTS DataChartPoints(const DATA_TABLE &table, const TEST_ROWS &testRows);
