#include "LearningCurve.h"

#include "Axes.h"
#include "ChartExplorer.h"
#include "WindowFont.h"

#include <algorithm>
#include <cmath>

LearningCurve::LearningCurve(QWidget *parent) : QCustomPlot(parent)
{
  setObjectName(QStringLiteral("Curve"));
  setBackground(Qt::white);

  const QFont titleFont = WindowFont(true);
  yAxis->setLabel(QStringLiteral("Chyba Y norm out"));
  for (QCPAxis *axis : {xAxis, yAxis}) {
    axis->setLabelFont(titleFont);
    axis->setLabelColor(Qt::black);
  }
  ShowAxis();
  // The error falls over decades: each decade gets the same height.
  yAxis->setScaleType(QCPAxis::stLogarithmic);
  yAxis->setTicker(QSharedPointer<DecadeTicker>::create());
  yAxis->setNumberFormat(QStringLiteral("gb"));
  yAxis->grid()->setSubGridVisible(true);

  // The current curve's lines: the training rows', the test rows' and the validation rows'.
  AddSeries(QColor(0, 128, 255), Qt::SolidLine);
  AddSeries(QColor(230, 120, 0), Qt::DashLine);
  AddSeries(QColor(0, 140, 0), Qt::DotLine);
  legend->setFont(titleFont);
  legend->setIconSize(30, 10);
  legend->setFillOrder(QCPLegend::foColumnsFirst);
  legend->setRowSpacing(0); // many ticked series take many rows: the entries' margins suffice
  // While the legend is shown, it has a row of its own below the axes, centred between two
  // empty cells: over the axes it would cover the curves.
  LegendRow = new QCPLayoutGrid;
  // The tab's page reaches 7 pixels below the window's client area, as the Data chart's does.
  LegendRow->setMargins(QMargins(5, 0, 5, 12));
  LegendRow->addElement(0, 0, new QCPLayoutElement(this));
  LegendRow->addElement(0, 1, legend);
  LegendRow->addElement(0, 2, new QCPLayoutElement(this));
  SetName(QStringLiteral("Učení")); // the series' names in the legend and under the mouse
  ShowLegendIfNeeded();
  View = new ChartExplorer(this, [this] { FitAll(); });
  QMenu *axes = View->Menu->addMenu(QStringLiteral("Osa X"));
  AxisChoice = new QActionGroup(this);
  const std::pair<CURVE_AXIS, QString> choices[] = {
      {CURVE_AXIS::Samples, QStringLiteral("Celkem vzorů")},
      {CURVE_AXIS::Cycles, QStringLiteral("Cykly")},
      {CURVE_AXIS::Seconds, QStringLiteral("Čas učení (s)")}};
  for (const auto &[axis, text] : choices) {
    QAction *choice = axes->addAction(text, this, [this, axis] { SetAxis(axis); });
    choice->setCheckable(true);
    choice->setChecked(axis == Shown);
    AxisChoice->addAction(choice);
  }
}

LearningCurve::~LearningCurve()
{
  // Out of the plot's layout, the legend's row is the curve's to delete.
  if (!LegendRow->layout())
    delete LegendRow;
}

// Every point is marked, so that a series of one point shows too: a line needs two.
QCPGraph *LearningCurve::AddSeries(const QColor &colour, Qt::PenStyle style)
{
  QCPGraph *series = addGraph();
  series->setPen(QPen(colour, 2, style));
  series->setLineStyle(QCPGraph::lsLine);
  series->setScatterStyle(QCPScatterStyle(
      style == Qt::SolidLine ? QCPScatterStyle::ssDisc : QCPScatterStyle::ssCircle, 4));
  return series;
}

// A logarithmic axis has no place for 0 or for numbers that are not finite.
static bool Drawable(double error)
{
  return error > 0 && std::isfinite(error);
}

double LearningCurve::Key(const CURVE_POINT &point) const
{
  switch (Shown) {
  case CURVE_AXIS::Samples:
    break;
  case CURVE_AXIS::Cycles:
    return point.Cycles;
  case CURVE_AXIS::Seconds:
    return point.Seconds;
  }
  return point.Samples;
}

// The key axis titled and numbered for the axis in use.
void LearningCurve::ShowAxis()
{
  xAxis->setLabel(Shown == CURVE_AXIS::Samples  ? QStringLiteral("Celkem vzorů")
                  : Shown == CURVE_AXIS::Cycles ? QStringLiteral("Cykly")
                                                : QStringLiteral("Čas učení (s)"));
  // Sample and cycle counts run into millions: plain numbers, not 1e+06; seconds have digits
  // after the point.
  const bool whole = Shown != CURVE_AXIS::Seconds;
  xAxis->setNumberFormat(whole ? QStringLiteral("f") : QStringLiteral("g"));
  xAxis->setNumberPrecision(whole ? 0 : 4);
}

// The errors of a point's three lines, in the order of the current curve's graphs.
static constexpr double CURVE_POINT::*const LineErrors[] = {
    &CURVE_POINT::Error, &CURVE_POINT::TestError, &CURVE_POINT::ValidationError};

void LearningCurve::Add(const CURVE_POINT &point)
{
  Points.append(point);
  if (std::none_of(std::begin(LineErrors), std::end(LineErrors),
                   [&](auto error) { return Drawable(point.*error); }))
    return;
  for (int line = 0; line < CurrentLines; ++line)
    if (Drawable(point.*LineErrors[line]))
      graph(line)->addData(Key(point), point.*LineErrors[line]);
  ShowLegendIfNeeded();
  View->FitUnlessZoomed();
  ReplotIfShown();
}

void LearningCurve::SetOverlays(const QList<OVERLAY> &overlays)
{
  Overlays = overlays;
  DrawCurves();
  View->Refresh();
}

void LearningCurve::SetAxis(CURVE_AXIS axis)
{
  Shown = axis;
  for (QAction *choice : AxisChoice->actions())
    choice->setChecked(choice == AxisChoice->actions().at(int(axis)));
  ShowAxis();
  DrawCurves();
  View->ForgetUserView(); // the other axis' zoom means nothing on this one
  View->Refresh();
}

// Every graph filled anew from the points, against the axis in use.
void LearningCurve::DrawCurves()
{
  while (graphCount() > CurrentLines)
    removeGraph(graphCount() - 1);
  const auto fill = [this](QCPGraph *line, const QList<CURVE_POINT> &points,
                           double CURVE_POINT::*error) {
    for (const CURVE_POINT &point : points)
      if (Drawable(point.*error))
        line->addData(Key(point), point.*error);
  };
  for (int line = 0; line < CurrentLines; ++line) {
    graph(line)->data()->clear();
    fill(graph(line), Points, LineErrors[line]);
  }
  static const QColor colours[] = {QColor(0, 160, 0),   QColor(200, 0, 160), QColor(120, 80, 0),
                                   QColor(0, 160, 160), QColor(220, 0, 0),   QColor(90, 90, 90)};
  int index = 0;
  for (const OVERLAY &overlay : Overlays) {
    const QColor colour = colours[index++ % std::size(colours)];
    QCPGraph *errors = AddSeries(colour, Qt::SolidLine);
    errors->setName(overlay.Name);
    fill(errors, overlay.Points, &CURVE_POINT::Error);
    if (std::none_of(overlay.Points.begin(), overlay.Points.end(),
                     [](const CURVE_POINT &point) { return !std::isnan(point.TestError); }))
      continue;
    QCPGraph *testErrors = AddSeries(colour, Qt::DashLine);
    testErrors->setName(QStringLiteral("%1 (test)").arg(overlay.Name));
    fill(testErrors, overlay.Points, &CURVE_POINT::TestError);
  }
  ShowLegendIfNeeded();
}

void LearningCurve::SetName(const QString &name)
{
  graph(0)->setName(name);
  graph(1)->setName(QStringLiteral("%1 (test)").arg(name));
  graph(2)->setName(QStringLiteral("%1 (validace)").arg(name));
  FitLegendColumns();
}

// The legend names the lines once there is more than the one curve: a test or validation line,
// or overlays.
void LearningCurve::ShowLegendIfNeeded()
{
  bool heldOut = false;
  for (int line = 1; line < CurrentLines; ++line) {
    const bool drawn = !graph(line)->data()->isEmpty();
    if (drawn)
      graph(line)->addToLegend();
    else
      graph(line)->removeFromLegend();
    heldOut = heldOut || drawn;
  }
  const bool shown = heldOut || graphCount() > CurrentLines;
  legend->setVisible(shown);
  // An element hidden in a layout keeps its room: the row leaves the layout with the legend.
  if (shown && !LegendRow->layout()) {
    plotLayout()->addElement(1, 0, LegendRow);
    plotLayout()->setRowStretchFactor(1, 0.001);
  } else if (!shown && LegendRow->layout()) {
    plotLayout()->take(LegendRow);
    plotLayout()->simplify();
  }
  FitLegendColumns();
}

// The legend's entries in as many columns as the curve's width holds, each as wide as the
// widest entry, and the legend no wider than its columns, so that it stays centred.
void LearningCurve::FitLegendColumns()
{
  int widest = 1;
  for (int i = 0; i < legend->itemCount(); ++i)
    if (const QCPAbstractLegendItem *entry = legend->item(i))
      widest = std::max(widest, entry->minimumOuterSizeHint().width());
  const QMargins around = LegendRow->margins() + legend->margins();
  const int room = width() - around.left() - around.right();
  const int columns =
      std::max(1, (room + legend->columnSpacing()) / (widest + legend->columnSpacing()));
  if (columns != legend->wrap()) {
    legend->setWrap(columns);
    legend->setFillOrder(QCPLegend::foColumnsFirst, true); // the entries again, in the new rows
  }
  legend->setMaximumSize(legend->minimumOuterSizeHint());
}

void LearningCurve::resizeEvent(QResizeEvent *event)
{
  FitLegendColumns();
  QCustomPlot::resizeEvent(event);
}

void LearningCurve::FitAll()
{
  rescaleAxes();
  // A little room around the points, so that the first and last ones are not on the frame.
  xAxis->scaleRange(1.05);
  // At least a decade about the middle: room for a few of its labels at 1, 2 and 5.
  const QCPRange range = yAxis->range();
  const double spread = std::max(range.upper / range.lower * 1.5, 10.0);
  const double middle = std::sqrt(range.upper * range.lower);
  yAxis->setRange(middle / std::sqrt(spread), middle * std::sqrt(spread));
}

void LearningCurve::Clear()
{
  Points.clear();
  for (int line = 0; line < CurrentLines; ++line)
    graph(line)->data()->clear();
  ShowLegendIfNeeded();
  View->ForgetUserView(); // a new curve is shown whole
  ReplotIfShown();
}

// Behind the "Data" tab the curve is drawn when it comes into view, not after every run.
void LearningCurve::ReplotIfShown()
{
  if (isVisible())
    replot(rpQueuedReplot);
}

void LearningCurve::showEvent(QShowEvent *event)
{
  replot();
  QCustomPlot::showEvent(event);
}
