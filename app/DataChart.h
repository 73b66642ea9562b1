// The Data chart: the table's "Y", "Y out" and "Chyba" against "X", and the test and the
// validation rows as points over "Y" while there are any. It shows the table it is given, with the
// values under the mouse (DataChartTips) and the zoom and menu of ChartExplorer. The points of a
// table are plain values (DATA_CHART_POINTS), so that the worker that makes a table makes its
// points too, and the chart only hands them to its graphs.
#pragma once

#include "DataTable.h"
#include "Experiment.h"

#include <qcustomplot.h>
#include <vector>

class ChartExplorer;
class DataChartTips;
class DATA_TABLE;

// What the chart's points are made of, copied out of a table: its "X", "Y", "Y out" and "Chyba"
// as ColumnNumbers reads them ([row], element 0 unused) and its held-out rows.
struct DATA_CHART_COLUMNS {
  std::vector<double> X, Y, YOut, Error;
  TEST_ROWS TestRows;
};
struct DATA_CHART_POINTS {
  // "Y", "Y out" and "Chyba" over "X", in the chart's order (InChartOrder).
  QVector<QCPGraphData> Y, YOut, Error;
  QVector<QCPGraphData> Test;       // the test rows' points over "Y", in the same order
  QVector<QCPGraphData> Validation; // the validation rows' likewise
  std::vector<int> Rows;            // the table row of each point of Y, YOut and Error
};

class DataChart : public QCustomPlot
{
public:
  // Reads `table` and `testRows` whenever it shows them; its legend takes the parent's font.
  DataChart(const DATA_TABLE &table, const TEST_ROWS &testRows, QWidget *parent);

  // Index 0 "Y", 1 "Y out", 2 "Chyba": the order in which the evaluation fills them.
  QCPGraph *Series1;
  QCPGraph *Series2;
  QCPGraph *Series3;
  QCPGraph *SeriesTest = nullptr;       // the test rows' points, while any
  QCPGraph *SeriesValidation = nullptr; // the validation rows' points, while any
  DataChartTips *Tips;
  ChartExplorer *View; // zoom, pan, export

  // The columns of `table` and `testRows` that its points are made of, and the points made of
  // them (on a worker: a million rows' points take a tenth of a second to make).
  static DATA_CHART_COLUMNS Columns(const DATA_TABLE &table, const TEST_ROWS &testRows);
  static DATA_CHART_POINTS Points(const DATA_CHART_COLUMNS &columns);
  // Every row of the table, as `points` of it shows them, and the held-out rows' points.
  void Show(DATA_CHART_POINTS points);
  // "Y out" and "Chyba" of every row as the table holds them after an evaluation (its "X", "Y"
  // and rows as they were shown), and the held-out rows' points.
  void ShowAnswers();
  // The graphs let go of their points while new ones are made; the chart keeps its picture until
  // it is drawn anew.
  void LetGoOfPoints();
  // "Y out" and "Chyba" of `rows` alone (a run's refresh), until the next ShowAnswers.
  void ShowRows(const std::vector<int> &rows);
  // New data: the next ShowTable shows all of it, and no row is marked.
  void NewData();

private:
  const DATA_TABLE &Table;
  const TEST_ROWS &TestRows;
  std::vector<int> PointRows; // the table row of each point shown
  // The graphs of "Y out" and "Chyba" with every row, while a refresh shows a few rows.
  QSharedPointer<QCPGraphDataContainer> AllYOut, AllErrors;

  // The graph of the held-out rows of `set`, while there are any, with `points`.
  void ShowHeldOut(QCPGraph *&graph, char set, const QVector<QCPGraphData> &points);
};
