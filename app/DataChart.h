// The Data chart: the table's "Y", "Y out" and "Chyba" against "X", and the test and the
// validation rows as points over "Y" while there are any. It shows the table it is given, with the
// values under the mouse (DataChartTips) and the zoom and menu of ChartExplorer. The rows' order by
// X is worked out on the worker that makes a table (Order); the chart makes its points of the table
// in that order.
#pragma once

#include "DataTable.h"
#include "Experiment.h"

#include <QTimer>
#include <functional>
#include <qcustomplot.h>
#include <vector>

class ChartExplorer;
class DataChartTips;
class DATA_TABLE;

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

  // The table's data rows in the chart's order (InChartOrder): by X, equal X in table order.
  static std::vector<int> Order(const DATA_TABLE &table);
  // A new table, its rows in the chart's order: the next ShowPoints shows all of it, in full
  // view, and no row is marked.
  void NewData(std::vector<int> order);
  // Every row of the table as it stands, and the held-out rows' points: made now and drawn on the
  // event loop's next pass, which then calls Drawn.
  void ShowPoints();
  bool DrawPending() const { return DrawTimer->isActive(); }
  std::function<void()> Drawn;
  // "Y out" and "Chyba" of every row as the table holds them after an evaluation (its "X", "Y"
  // and rows as they were shown), and the held-out rows' points.
  void ShowAnswers();
  // The graphs let go of their points while a new table is made beside the one shown; the chart
  // keeps its picture until it is drawn anew, and ShowPoints makes them again.
  void LetGoOfPoints();
  // "Y out" and "Chyba" of `rows` alone (a run's refresh), until the next ShowAnswers.
  void ShowRows(const std::vector<int> &rows);

private:
  const DATA_TABLE &Table;
  const TEST_ROWS &TestRows;
  std::vector<int> PointRows; // the table's rows in the chart's order: the row of each point
  // The graphs of "Y out" and "Chyba" with every row, while a refresh shows a few rows.
  QSharedPointer<QCPGraphDataContainer> AllYOut, AllErrors;
  QTimer *DrawTimer; // runs while the points ShowPoints made wait to be drawn

  void ShowHeldOutPoints();
  // The graph of the held-out rows of `set`, while there are any, with `points`.
  void ShowHeldOut(QCPGraph *&graph, char set, const QVector<QCPGraphData> &points);
};
