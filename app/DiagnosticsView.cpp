/*
 * Draws two plots side by side, a histogram of the errors and "Y out" against "Y", both split by
 * row set. Data pass through three steps: Columns takes the needed columns out of the table,
 * PointsOf turns them into bins and points without touching a widget, and Show hands these to the
 * plots with the fits' R values. The number of a row set indexes colours, bars, graphs and counts
 * alike, so these must keep one order. NewData has to precede the Show of a new table, or a zoomed
 * plot keeps its old ranges.
 */
#include "DiagnosticsView.h"

#include "Axes.h"
#include "ChartExplorer.h"
#include "Diagnostics.h"
#include "Encoding.h"
#include "Numbers.h"
#include "WindowFont.h"

#include <QHBoxLayout>
#include <algorithm>
#include <qcustomplot.h>

namespace
{
// The row sets' colours: the training rows as "Y out" on the Data chart, the validation and the
// test rows as its points of those rows.
const QColor SetColours[RowSetCount] = {QColor(0, 128, 255), QColor(0, 140, 0),
                                        QColor(230, 120, 0)};

// How a plot's legend, in a row of its own below the axes, lays out its entries: side by side,
// or one under the other (entries too long to stand side by side in half the tab).
enum class LEGEND { Across, Down };

// A plot of the tab with its axis titles and its legend.
QCustomPlot *MakePlot(QWidget *parent, const char *name, const QString &xTitle,
                      const QString &yTitle, LEGEND legend)
{
  auto *plot = new QCustomPlot(parent);
  plot->setObjectName(QLatin1String(name));
  WriteNumbersAsTable(plot);
  plot->setBackground(Qt::white);
  const QFont titleFont = WindowFont(true);
  for (const auto &[axis, title] : {std::pair{plot->xAxis, xTitle}, {plot->yAxis, yTitle}}) {
    axis->setLabel(title);
    axis->setLabelFont(titleFont);
    axis->setLabelColor(Qt::black);
  }
  plot->legend->setVisible(true);
  plot->legend->setFont(WindowFont());
  plot->legend->setIconSize(20, 10);
  plot->legend->setFillOrder(legend == LEGEND::Across ? QCPLegend::foColumnsFirst
                                                      : QCPLegend::foRowsFirst);
  plot->legend->setRowSpacing(0);
  auto *legendRow = new QCPLayoutGrid;
  plot->plotLayout()->addElement(1, 0, legendRow);
  // The tiny stretch factor leaves nearly all the height to the axes.
  plot->plotLayout()->setRowStretchFactor(1, 0.001);
  legendRow->setMargins(QMargins(5, 0, 5, 5));
  // The legend leaves its default place inside the axes for the middle cell; the empty cells on
  // both sides share the spare width.
  legendRow->addElement(0, 0, new QCPLayoutElement(plot));
  legendRow->addElement(0, 1, plot->legend);
  legendRow->addElement(0, 2, new QCPLayoutElement(plot));
  return plot;
}

// The legend as wide as its entries, so that it stays centred.
void FitLegend(QCustomPlot *plot)
{
  // The limit comes from the entries as they are now, so this must run again whenever an entry is
  // added, removed or renamed.
  plot->legend->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  plot->legend->setMaximumSize(plot->legend->minimumOuterSizeHint());
}
} // namespace

DiagnosticsView::DiagnosticsView(QWidget *parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("Diagnostika"));
  Histogram = MakePlot(this, "Histogram", QStringLiteral("Chyba"), QStringLiteral("Počet řádků"),
                       LEGEND::Across);
  Regression =
      MakePlot(this, "Regression", QStringLiteral("Y"), QStringLiteral("Y out"), LEGEND::Down);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Histogram);
  layout->addWidget(Regression);

  // Each set's bars stand on those of the set before, so the full height of a column is the bin's
  // count over all sets.
  QCPBars *below = nullptr;
  for (const ROW_SET set : RowSets) {
    const int s = int(set);
    QCPBars *bars = Bars[s] = new QCPBars(Histogram->xAxis, Histogram->yAxis);
    bars->setName(ToQt(RowSetName(set)));
    bars->setPen(QPen(SetColours[s].darker(130), 1));
    bars->setBrush(SetColours[s]);
    // Widths in axis units let Show pass the bin width as it is, and the bars grow with the zoom.
    bars->setWidthType(QCPBars::wtPlotCoords);
    if (below)
      bars->moveAbove(below);
    below = bars;

    QCPGraph *points = Points[s] = Regression->addGraph();
    points->setName(ToQt(RowSetName(set)));
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, SetColours[s], 4));
    points->setAdaptiveSampling(true);
  }
  // Added after the sets' graphs, so the line is drawn over their points.
  Diagonal = Regression->addGraph();
  Diagonal->setName(QStringLiteral("Y out = Y"));
  Diagonal->setPen(QPen(Qt::black, 1, Qt::DashLine));

  // The counts' axis starts at 0, with a little room above the highest bar.
  HistogramView = new ChartExplorer(Histogram, [this] {
    Histogram->rescaleAxes();
    // A highest column of 40 gives an axis from 0 to 42; the lower limit of 1 keeps the axis from
    // collapsing when there are no counts.
    Histogram->yAxis->setRange(0, std::max(Histogram->yAxis->range().upper * 1.05, 1.0));
  });
  // Without a fit of its own this plot uses FitEveryAxis, which pads the value axis on both sides.
  RegressionView = new ChartExplorer(Regression);
}

DIAGNOSTICS_COLUMNS DiagnosticsView::Columns(const DATA_TABLE &table, const TEST_ROWS &testRows)
{
  return {ColumnNumbers(table, "Y").Values, ColumnNumbers(table, "Y out").Values,
          ColumnNumbers(table, "Chyba").Values, testRows};
}

DIAGNOSTICS_POINTS DiagnosticsView::PointsOf(const DIAGNOSTICS_COLUMNS &columns)
{
  DIAGNOSTICS_POINTS points;
  points.Histogram = ErrorHistogram(columns.Error, columns.TestRows);
  // One list of row indices per set; the same index reads Y and YOut, so the two columns must be
  // equally long.
  const std::vector<std::vector<int>> rows = RegressionRows(columns.Y, columns.TestRows);
  // False until the first point, which sets both limits by itself. Points (2, 3) and then (-1, 5)
  // give Lowest 2, then -1, and Highest 3, then 5. Both coordinates count, as the diagonal must
  // span "Y" and "Y out" together.
  bool any = false;
  for (const ROW_SET set : RowSets) {
    QVector<QCPGraphData> &setPoints = points.Points[int(set)];
    setPoints.reserve(qsizetype(rows[size_t(set)].size()));
    for (const int row : rows[size_t(set)]) {
      const double y = columns.Y[size_t(row)], yOut = columns.YOut[size_t(row)];
      setPoints.append(QCPGraphData(y, yOut));
      points.Lowest = any ? std::min({points.Lowest, y, yOut}) : std::min(y, yOut);
      points.Highest = any ? std::max({points.Highest, y, yOut}) : std::max(y, yOut);
      any = true;
    }
  }
  return points;
}

void DiagnosticsView::Show(const DIAGNOSTICS_POINTS &points, const std::vector<ROW_SET_FIT> &fits)
{
  const ERROR_HISTOGRAM &histogram = points.Histogram;
  for (const ROW_SET set : RowSets) {
    const int s = int(set);
    QVector<double> keys, counts;
    for (size_t bin = 0; bin < histogram.Counts[s].size(); ++bin) {
      // A bar is centred on its key, so the key is the middle of the bin: with First -1 and Width
      // 0.5, bin 2 gets -1 + 2.5 * 0.5 = 0.25.
      keys.append(histogram.First + (double(bin) + 0.5) * histogram.Width);
      counts.append(histogram.Counts[s][bin]);
    }
    Bars[s]->setData(keys, counts, true);
    Bars[s]->setWidth(histogram.Width);
    // The regression points decide for both plots: a set without them loses its bars too.
    const bool shown = !points.Points[s].isEmpty();
    // The flag says the points are sorted by key already. PointsOf keeps the order of
    // RegressionRows, so that order must ascend in "Y".
    Points[s]->data()->set(points.Points[s], true);

    // A set without rows has no place in the legends.
    const auto fit = std::find_if(fits.begin(), fits.end(),
                                  [set](const ROW_SET_FIT &f) { return f.Set == set; });
    Bars[s]->setVisible(shown);
    Points[s]->setVisible(shown);
    // Adding an entry already present, or removing an absent one, changes nothing, so Show can be
    // repeated.
    for (QCPAbstractPlottable *plottable : {static_cast<QCPAbstractPlottable *>(Bars[s]),
                                            static_cast<QCPAbstractPlottable *>(Points[s])})
      if (shown)
        plottable->addToLegend();
      else
        plottable->removeFromLegend();
    // The name carries R into the legend; a set missing from the fits shows "?".
    Points[s]->setName(ToQt(RowSetName(set)) + QStringLiteral(", R = ") +
                       (fit == fits.end() ? QStringLiteral("?") : ToQt(FormatReal(fit->R))));
  }
  // Two points with equal coordinates, (Lowest, Lowest) and (Highest, Highest), make the line.
  Diagonal->setData({points.Lowest, points.Highest}, {points.Lowest, points.Highest}, true);
  // Only now are the names and entries final, so the legends are measured here, before the plots
  // are drawn.
  FitLegend(Histogram);
  FitLegend(Regression);
  HistogramView->Refresh();
  RegressionView->Refresh();
}

void DiagnosticsView::NewData()
{
  // Draws nothing: the next Show fits the axes again.
  HistogramView->ForgetUserView();
  RegressionView->ForgetUserView();
}
