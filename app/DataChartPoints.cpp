/*
 * Walks the table once in chart order, so index i in Y, YOut and Error belongs to the same row.
 */
#include "DataChartPoints.h"

#include "Evaluation.h"

DATA_CHART_POINTS DataChartPoints(const DATA_TABLE &table, const TEST_ROWS &testRows)
{
  const int x = table.FindHeader("X"), y = table.FindHeader("Y");
  const int yOut = table.FindHeader("Y out"), error = table.FindHeader("Chyba");
  const std::vector<int> rows = RowsInChartOrder(table);
  DATA_CHART_POINTS points;
  for (QVector<QCPGraphData> *graph : {&points.Y, &points.YOut, &points.Error})
    graph->reserve(qsizetype(rows.size()));
  for (const int row : rows) {
    const double key = table.Number(x, row);
    points.Y.append(QCPGraphData(key, table.Number(y, row)));
    points.YOut.append(QCPGraphData(key, table.Number(yOut, row)));
    points.Error.append(QCPGraphData(key, table.Number(error, row)));
    // An empty testRows marks nothing; otherwise it is indexed by table row number and needs an
    // entry for every row visited.
    if (!testRows.empty() && testRows[row])
      points.Test.append(points.Y.back());
  }
  return points;
}
