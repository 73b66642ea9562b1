#include "DataChart.h"

#include "Axes.h"
#include "ChartExplorer.h"
#include "ChartTips.h"
#include "DataTableModel.h"
#include "Evaluation.h"
#include "WindowFont.h"

#include <functional>
#include <numeric>
#include <thread>

namespace
{
// The graph's points: one per point of `series`, its X and the value `value`. The series is
// sorted by X already, equal X in table order: the graph must not sort again (its sort is not
// stable). The vector is shared with the graph, not copied.
void SetPoints(QCPGraph *graph, const CHART_SERIES &series, double CHART_POINT::*value)
{
  QVector<QCPGraphData> points;
  points.reserve(qsizetype(series.size()));
  for (const CHART_POINT &point : series)
    points.append(QCPGraphData(point.X, point.*value));
  graph->data()->set(points, true);
}
} // namespace

DataChart::DataChart(const DATA_TABLE &table, const TEST_ROWS &testRows, QWidget *parent)
    : QCustomPlot(parent), Table(table), TestRows(testRows)
{
  setObjectName(QStringLiteral("Chart"));
  WriteNumbersAsTable(this);
  setBackground(Qt::white);
  // Line segments drawn one by one: a stroked polyline of a million points (thinned to a few
  // per pixel column, but each of them steep) takes seconds to draw with its joins.
  setPlottingHint(QCP::phFastPolylines, true);
  // Nothing is drawn on the overlay layer (no selection rectangle): drawn with the others into
  // one paint buffer, each replot clears and composites one window-sized buffer instead of two.
  layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

  const QFont titleFont = WindowFont(true);
  const std::pair<QCPAxis *, QString> titles[] = {{xAxis, QStringLiteral("X")},
                                                  {yAxis, QStringLiteral("Y a Y out")},
                                                  {yAxis2, QStringLiteral("Chyba")}};
  for (const auto &[axis, title] : titles) {
    axis->setLabel(title);
    axis->setLabelFont(titleFont);
    axis->setLabelColor(Qt::black);
  }
  yAxis2->setVisible(true);
  yAxis2->grid()->setVisible(true);
  yAxis2->grid()->setPen(QPen(QColor(255, 128, 128), 0, Qt::DashDotDotLine));

  const struct {
    QCPGraph *&graph;
    QString title;
    QColor colour;
    int width;
    QCPAxis *valueAxis;
  } series[] = {{Series1, QStringLiteral("Y"), Qt::yellow, 4, yAxis},
                {Series2, QStringLiteral("Y out"), QColor(0, 128, 255), 2, yAxis},
                {Series3, QStringLiteral("Chyba"), Qt::red, 1, yAxis2}};
  for (const auto &s : series) {
    s.graph = addGraph(xAxis, s.valueAxis);
    s.graph->setName(s.title);
    s.graph->setPen(QPen(s.colour, s.width));
    s.graph->setLineStyle(QCPGraph::lsLine);
    s.graph->setScatterStyle(QCPScatterStyle::ssNone);
    s.graph->setAdaptiveSampling(true);
  }
  // The error of a million noisy points is a solid band: drawn behind "Y" and "Y out", it hides
  // neither of them.
  addLayer(QStringLiteral("errors"), layer(QStringLiteral("main")), QCustomPlot::limBelow);
  Series3->setLayer(QStringLiteral("errors"));

  // The legend in a row of its own below the axes, as wide as its entries, centred between
  // two empty cells.
  legend->setVisible(true);
  legend->setIconSize(30, 10);
  legend->setFont(font());
  legend->setFillOrder(QCPLegend::foColumnsFirst);
  auto *legendRow = new QCPLayoutGrid;
  plotLayout()->addElement(1, 0, legendRow);
  plotLayout()->setRowStretchFactor(1, 0.001);
  legendRow->setMargins(QMargins(5, 0, 5, 5));
  legendRow->addElement(0, 0, new QCPLayoutElement(this));
  legendRow->addElement(0, 1, legend);
  legendRow->addElement(0, 2, new QCPLayoutElement(this));
  legend->setMaximumSize(legend->minimumOuterSizeHint());
  View = new ChartExplorer(this, [this] { FitDataChart(this); });
  // A zero timer, not a queued call: the timers and the input that wait come first.
  DrawTimer = new QTimer(this);
  DrawTimer->setSingleShot(true);
  DrawTimer->setInterval(0);
  connect(DrawTimer, &QTimer::timeout, this, [this] {
    View->Refresh();
    if (Drawn)
      Drawn();
  });
  Tips = new DataChartTips(this, Table);
}

std::vector<int> DataChart::Order(const DATA_TABLE &table)
{
  std::vector<int> rows(size_t(table.RowCount() - 1));
  std::iota(rows.begin(), rows.end(), 1);
  return InChartOrder(table, std::move(rows));
}

void DataChart::NewData(std::vector<int> order)
{
  PointRows = std::move(order);
  View->ForgetUserView(); // the new data may lie outside the part the user zoomed to
  Tips->Forget();
}

void DataChart::ShowPoints()
{
  AllYOut.reset();
  AllErrors.reset();
  // A graph's points: the column's numbers over "X", in the chart's order. The three graphs' are
  // made at once, each on a thread of its own, as most of the time goes on the fresh memory's
  // pages (window_bench's ui-latency line: 0.079 s on one thread, 0.060 s on three; medians of
  // five alternated runs).
  const int xCol = Table.FindHeader("X");
  const auto makePoints = [this, xCol](const char *header, QVector<QCPGraphData> &points) {
    const int col = Table.FindHeader(header);
    points.reserve(qsizetype(PointRows.size()));
    for (const int row : PointRows)
      points.append(QCPGraphData(Table.Number(xCol, row), Table.Number(col, row)));
  };
  QVector<QCPGraphData> y, yOut, error;
  {
    const std::jthread yOutPoints(makePoints, "Y out", std::ref(yOut));
    const std::jthread errorPoints(makePoints, "Chyba", std::ref(error));
    makePoints("Y", y);
  }
  // In the chart's order already: the graphs must not sort again (their sort is not stable).
  // The vectors are shared with the graphs, not copied.
  Series1->data()->set(y, true);
  Series2->data()->set(yOut, true);
  Series3->data()->set(error, true);
  ShowHeldOutPoints();
  // Drawn on the next pass of the event loop: making a million rows' points and drawing them in
  // one go keeps the window from answering for longer (ui-latency 0.096 s so, 0.071 s drawn
  // apart; medians of five alternated runs).
  DrawTimer->start();
}

void DataChart::ShowAnswers()
{
  if (Series1->data()->size() != int(PointRows.size())) { // let go of by a job that failed
    ShowPoints();
    return;
  }
  if (AllYOut) { // back from a run's refresh
    Series2->setData(std::exchange(AllYOut, {}));
    Series3->setData(std::exchange(AllErrors, {}));
  }
  // The new answers are written over the points' values where they stand, as every key and the
  // order of the points stay: window_bench's evaluate-1M takes 0.15 s so against 0.23 s with
  // the points made anew on the worker from copies of the columns.
  const int yOut = Table.FindHeader("Y out"), error = Table.FindHeader("Chyba");
  auto yOutPoint = Series2->data()->begin();
  auto errorPoint = Series3->data()->begin();
  for (const int row : PointRows) {
    (yOutPoint++)->value = Table.Number(yOut, row);
    (errorPoint++)->value = Table.Number(error, row);
  }
  ShowHeldOutPoints();
  View->Refresh();
}

void DataChart::LetGoOfPoints()
{
  AllYOut.reset();
  AllErrors.reset();
  for (QCPGraph *graph : {Series1, Series2, Series3, SeriesTest, SeriesValidation})
    if (graph)
      graph->data()->set(QVector<QCPGraphData>());
}

void DataChart::ShowRows(const std::vector<int> &rows)
{
  if (!AllYOut) { // the graphs with every row wait for the evaluation that ends the run
    AllYOut = Series2->data();
    AllErrors = Series3->data();
    Series2->setData(QSharedPointer<QCPGraphDataContainer>::create());
    Series3->setData(QSharedPointer<QCPGraphDataContainer>::create());
  }
  const CHART_SERIES series = ChartSeriesFromTable(Table, rows);
  SetPoints(Series2, series, &CHART_POINT::YOut);
  SetPoints(Series3, series, &CHART_POINT::Error);
  View->Refresh();
}

// The test and the validation rows as points over "Y", a graph each (and a legend entry) only
// while there are any.
void DataChart::ShowHeldOutPoints()
{
  QVector<QCPGraphData> held[3]; // by set, the training rows' left empty
  if (!TestRows.empty()) {
    auto point = Series1->data()->constBegin();
    for (const int row : PointRows) {
      if (const char set = TestRows[size_t(row)]; set != TrainingRow)
        held[int(set)].append(*point);
      ++point;
    }
  }
  ShowHeldOut(SeriesTest, TestRow, held[int(TestRow)]);
  ShowHeldOut(SeriesValidation, ValidationRow, held[int(ValidationRow)]);
}

// The held-out rows of a set as points over "Y", in their table's tint.
void DataChart::ShowHeldOut(QCPGraph *&graph, char set, const QVector<QCPGraphData> &points)
{
  const bool shown = HasRowsOf(TestRows, set);
  if (shown != (graph != nullptr)) {
    if (shown) {
      const bool test = set == TestRow;
      graph = addGraph(xAxis, yAxis);
      graph->setName(test ? QStringLiteral("Test") : QStringLiteral("Validace"));
      graph->setLineStyle(QCPGraph::lsNone);
      graph->setScatterStyle(QCPScatterStyle(
          QCPScatterStyle::ssCircle, QPen(test ? QColor(230, 120, 0) : QColor(0, 140, 0), 1.5),
          QBrush(test ? DataTableModel::TestRowColour : DataTableModel::ValidationRowColour), 6));
    } else {
      removeGraph(graph);
      graph = nullptr;
    }
    legend->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    legend->setMaximumSize(legend->minimumOuterSizeHint());
  }
  if (graph)
    graph->data()->set(points, true);
}
