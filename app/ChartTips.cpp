#include "ChartTips.h"

#include "DataTable.h"
#include "Encoding.h"
#include "Numbers.h"

#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

LiveTip::LiveTip(QWidget *widget, std::function<QString(QPoint)> text,
                 std::function<QString()> again)
    : QObject(widget), Widget(widget), Text(std::move(text)), Again(std::move(again))
{
  widget->setMouseTracking(true);
  widget->installEventFilter(this);
}

bool LiveTip::eventFilter(QObject *, QEvent *event)
{
  switch (event->type()) {
  case QEvent::MouseMove:
    if (const auto *move = static_cast<QMouseEvent *>(event); move->buttons() == Qt::NoButton)
      ShowAt(move->position().toPoint());
    break;
  // The mouse has gone, or works the widget (a drag pans a chart): the tooltip waits for the
  // next move.
  case QEvent::Leave:
  case QEvent::Hide:
  case QEvent::MouseButtonPress:
  case QEvent::Wheel:
    if (Open)
      QToolTip::hideText();
    Open = false;
    break;
  default:
    break;
  }
  return false;
}

void LiveTip::ShowAt(QPoint at)
{
  Where = at;
  ShowText(Text(at));
}

void LiveTip::ShowText(const QString &text)
{
  Open = !text.isEmpty();
  if (Open)
    QToolTip::showText(Widget->mapToGlobal(Where), text, Widget);
  else
    QToolTip::hideText();
}

// While the mouse rests over the widget: also when Qt has closed the tooltip meanwhile (a run's
// start or end moves the keyboard focus, which closes it).
void LiveTip::Refresh()
{
  if (!Open || !Widget->isVisible() || !Widget->isActiveWindow())
    return;
  if (Again)
    ShowText(Again());
  else
    ShowAt(Where);
}

DataChartTips::DataChartTips(QCustomPlot *chart, const DATA_TABLE &table)
    : QObject(chart), Chart(chart), Table(table)
{
  for (QCPItemTracer **marker : {&OnY, &OnYOut}) {
    *marker = new QCPItemTracer(chart);
    (*marker)->setStyle(QCPItemTracer::tsCircle);
    (*marker)->setSize(9);
    (*marker)->setPen(QPen(Qt::black, 1.5));
    (*marker)->setBrush(Qt::NoBrush);
    (*marker)->setVisible(false);
  }
  OnYOut->position->setAxes(chart->xAxis, chart->yAxis);
  OnY->position->setAxes(chart->xAxis, chart->yAxis);
  Tip = new LiveTip(
      chart, [this](QPoint at) { return TipAt(at); }, [this] { return RowText(); });
  // Every replot shows the table as it stands: the markers go with the marked row's values
  // before it, the open tooltip says them after it.
  connect(chart, &QCustomPlot::beforeReplot, this, &DataChartTips::PlaceMarkers);
  connect(chart, &QCustomPlot::afterReplot, Tip, &LiveTip::Refresh);
}

int DataChartTips::MarkedRow() const
{
  return Row > 0 && Row < Table.RowCount() ? Row : 0;
}

void DataChartTips::Forget()
{
  Row = 0;
}

QString DataChartTips::TipAt(QPoint at)
{
  if (!Chart->axisRect()->rect().contains(at))
    return {};
  // The rows need not be sorted by X (a data file keeps its order): all of them are looked at.
  const double x = Chart->xAxis->pixelToCoord(at.x());
  const int xCol = Table.FindHeader("X");
  double nearest = std::numeric_limits<double>::infinity();
  int found = 0;
  for (int row = 1; row < Table.RowCount(); ++row)
    if (const double distance = std::abs(Table.Number(xCol, row) - x); distance < nearest) {
      nearest = distance;
      found = row;
    }
  if (found != Row) {
    Row = found;
    Chart->replot(QCustomPlot::rpQueuedReplot); // the markers move
  }
  return RowText();
}

QString DataChartTips::RowText() const
{
  const int row = MarkedRow();
  if (row == 0)
    return {};
  QString text;
  for (const char *header : {"X", "Y", "Y out", "Chyba"})
    text += QStringLiteral("%1%2: %3")
                .arg(text.isEmpty() ? QString() : QStringLiteral("\n"), QLatin1String(header),
                     ToQt(Table.Cells(Table.FindHeader(header), row)));
  return text;
}

void DataChartTips::PlaceMarkers()
{
  const int row = MarkedRow();
  OnY->setVisible(row > 0);
  OnYOut->setVisible(row > 0);
  if (row == 0)
    return;
  const double x = Table.Number(Table.FindHeader("X"), row);
  OnY->position->setCoords(x, Table.Number(Table.FindHeader("Y"), row));
  OnYOut->position->setCoords(x, Table.Number(Table.FindHeader("Y out"), row));
}

QString NearestPointTip(const QCustomPlot *plot, QPoint at, const QString &valueName)
{
  // Within this many pixels of the mouse a point counts as under it.
  constexpr double Reach = 30;
  if (!plot->axisRect()->rect().contains(at))
    return {};
  double nearest = Reach * Reach;
  int foundGraph = -1;
  QCPGraphData found;
  for (int i = 0; i < plot->graphCount(); ++i) {
    const QCPGraph *graph = plot->graph(i);
    if (!graph->visible())
      continue;
    for (const QCPGraphData &point : *graph->data()) {
      const QPointF pixel = graph->coordsToPixels(point.key, point.value);
      const double dx = pixel.x() - at.x(), dy = pixel.y() - at.y();
      if (dx * dx + dy * dy < nearest) {
        nearest = dx * dx + dy * dy;
        foundGraph = i;
        found = point;
      }
    }
  }
  if (foundGraph < 0)
    return {};
  QString name = plot->graph(foundGraph)->name();
  if (name.isEmpty())
    name = QStringLiteral("Řada %1").arg(foundGraph + 1);
  return QStringLiteral("%1\n%2: %3\n%4: %5")
      .arg(name, plot->xAxis->label(), ToQt(FormatReal(found.key)), valueName,
           ToQt(FormatReal(found.value)));
}

LiveTip *AddNearestPointTips(QCustomPlot *plot, const QString &valueName)
{
  auto *tip = new LiveTip(plot, [=](QPoint at) { return NearestPointTip(plot, at, valueName); });
  QObject::connect(plot, &QCustomPlot::afterReplot, tip, &LiveTip::Refresh);
  return tip;
}
