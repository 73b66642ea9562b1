// The Data chart: the table's "Y", "Y out" and "Chyba" against "X", and the test rows as points
// over "Y" while there are any. It shows the table it is given, with the values under the mouse
// (DataChartTips) and the zoom and menu of ChartExplorer.
#pragma once

#include "DataTable.h"
#include "Experiment.h"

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
  QCPGraph *SeriesTest = nullptr; // the test rows' points, while any
  DataChartTips *Tips;
  ChartExplorer *View; // zoom, pan, export

  // Every row of the table as it stands, and the test rows' points.
  void ShowTable();
  // "Y out" and "Chyba" of `rows` alone (a run's refresh), until the next ShowTable.
  void ShowRows(const std::vector<int> &rows);
  // New data: the next ShowTable shows all of it, and no row is marked.
  void NewData();

private:
  const DATA_TABLE &Table;
  const TEST_ROWS &TestRows;

  void ShowTestGraph(bool shown);
};
