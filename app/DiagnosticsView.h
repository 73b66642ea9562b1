// The tab "Diagnostika": how well the answers fit the data, per row set. On the left the histogram
// of "Chyba", each row set's bars stacked on those of the set before; on the right the regression
// plot, "Y out" against "Y" with the line Y out = Y, each row set's points named with their R.
// Both zoom, pan and are saved or copied as the Data chart is (ChartExplorer). Their points are
// plain values (DIAGNOSTICS_POINTS), made on the worker, as the Data chart's are.
#pragma once

#include "DataTable.h"
#include "Diagnostics.h"
#include "Evaluation.h"

#include <QWidget>
#include <qcustomplot.h>
#include <vector>

class ChartExplorer;
class QCustomPlot;
class QCPBars;
class QCPGraph;

// What the pictures are made of, copied out of a table: its "Y", "Y out" and "Chyba" as
// ColumnNumbers reads them ([row], element 0 unused) and its held-out rows.
struct DIAGNOSTICS_COLUMNS {
  std::vector<double> Y, YOut, Error;
  TEST_ROWS TestRows;
};
struct DIAGNOSTICS_POINTS {
  ERROR_HISTOGRAM Histogram;
  QVector<QCPGraphData> Points[RowSetCount]; // each row set's (Y, Y out), in ascending Y
  double Lowest = 0, Highest = 0;            // of all Y and Y out: where the diagonal runs
};

class DiagnosticsView : public QWidget
{
public:
  explicit DiagnosticsView(QWidget *parent = nullptr);

  // The columns of `table` and `testRows` that the pictures are made of, and the points made of
  // them (on a worker: the regression plot's order of a million rows takes a tenth of a second).
  static DIAGNOSTICS_COLUMNS Columns(const DATA_TABLE &table, const TEST_ROWS &testRows);
  static DIAGNOSTICS_POINTS PointsOf(const DIAGNOSTICS_COLUMNS &columns);
  // The pictures of `points` and the fits that name each row set's R (the evaluation's, of the
  // same table).
  void Show(const DIAGNOSTICS_POINTS &points, const std::vector<ROW_SET_FIT> &fits);
  // New data: the next Show shows all of it, whatever part the user had zoomed to.
  void NewData();

  QCustomPlot *Histogram;
  QCustomPlot *Regression;
  QCPBars *Bars[RowSetCount];    // the counts of each row set, bin by bin
  QCPGraph *Points[RowSetCount]; // each row set's (Y, Y out), in ascending Y
  QCPGraph *Diagonal;            // Y out = Y over the range of both
  ChartExplorer *HistogramView;
  ChartExplorer *RegressionView;
};
