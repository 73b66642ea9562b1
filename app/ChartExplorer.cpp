/*
 * Adds zooming, panning and a picture menu to a chart, and decides when new points may move its
 * axes. A range change made outside FitUnlessZoomed sets UserView, and while that is set Refresh
 * only redraws. ShowFullView or ForgetUserView clears it, so the next fit applies again.
 */
#include "ChartExplorer.h"

#include "PictureMenu.h"

#include <QMenu>
#include <cmath>
#include <qcustomplot.h>

namespace
{
constexpr double ValueMargin = 0.05; // of the value range, above and below

// The range widened by `margin` of its size on each side; on a logarithmic axis by the same
// share of its decades.
QCPRange WithMargin(const QCPRange &range, QCPAxis::ScaleType scale, double margin)
{
  // With a margin of 0.05, a linear 0 to 10 becomes -0.5 to 10.5, and a logarithmic 1 to 100
  // becomes about 0.79 to 126. A lower bound of zero or less has no usable ratio and takes the
  // linear way.
  if (scale == QCPAxis::stLogarithmic && range.lower > 0) {
    const double factor = std::pow(range.upper / range.lower, margin);
    return QCPRange(range.lower / factor, range.upper * factor);
  }
  const double pad = range.size() * margin;
  return QCPRange(range.lower - pad, range.upper + pad);
}
} // namespace

ChartExplorer::ChartExplorer(QCustomPlot *chart, std::function<void()> fitAll)
    : QObject(chart), Chart(chart), FitAll(std::move(fitAll))
{
  if (!FitAll)
    FitAll = [chart] { FitEveryAxis(chart); };
  QCPAxisRect *area = chart->axisRect();
  const QList<QCPAxis *> keyAxes = area->axes(QCPAxis::atBottom);
  const QList<QCPAxis *> valueAxes = area->axes(QCPAxis::atLeft | QCPAxis::atRight);
  area->setRangeDragAxes(keyAxes, valueAxes);
  area->setRangeZoomAxes(keyAxes, valueAxes);
  chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  for (QCPAxis *axis : keyAxes + valueAxes)
    connect(axis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this] {
      if (!Fitting)
        UserView = true;
    });
  connect(chart, &QCustomPlot::mouseDoubleClick, this, &ChartExplorer::ShowFullView);

  Menu = AddPictureMenu(chart, SaveDialog, [chart](QCPPainter &painter) {
    chart->toPainter(&painter, chart->width(), chart->height());
  });
  Menu->addAction(QStringLiteral("Obnovit zobrazení"), this, &ChartExplorer::ShowFullView);
}

void ChartExplorer::Refresh()
{
  FitUnlessZoomed();
  Chart->replot();
}

void ChartExplorer::FitUnlessZoomed()
{
  if (UserView)
    return;
  // FitAll fires rangeChanged too; without the flag, the first fit would count as the user's zoom
  // and block later ones.
  Fitting = true;
  FitAll();
  Fitting = false;
}

void ChartExplorer::FitEveryAxis(QCustomPlot *chart)
{
  chart->rescaleAxes();
  // An axis without plottables keeps its range in rescaleAxes, so adding the margin there would
  // widen it at every call.
  for (QCPAxis *axis : chart->axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight))
    if (!axis->plottables().isEmpty())
      axis->setRange(WithMargin(axis->range(), axis->scaleType(), ValueMargin));
}

void ChartExplorer::ShowFullView()
{
  UserView = false;
  Refresh();
}
