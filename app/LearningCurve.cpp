#include "LearningCurve.h"

#include "Axes.h"
#include "ChartView.h"

#include <algorithm>
#include <cmath>

LearningCurve::LearningCurve(QWidget *parent) : QCustomPlot(parent)
{
  setObjectName(QStringLiteral("Curve"));
  setBackground(Qt::white);

  QFont titleFont(QStringLiteral("Liberation Sans"));
  titleFont.setStyleHint(QFont::SansSerif);
  titleFont.setPixelSize(11);
  titleFont.setBold(true);
  xAxis->setLabel(QStringLiteral("Celkem vzorů"));
  yAxis->setLabel(QStringLiteral("Chyba Y norm out"));
  for (QCPAxis *axis : {xAxis, yAxis}) {
    axis->setLabelFont(titleFont);
    axis->setLabelColor(Qt::black);
  }
  // Sample counts run into millions: plain numbers, not 1e+06.
  xAxis->setNumberFormat(QStringLiteral("f"));
  xAxis->setNumberPrecision(0);
  // The error falls over decades: each decade gets the same height.
  yAxis->setScaleType(QCPAxis::stLogarithmic);
  yAxis->setTicker(QSharedPointer<DecadeTicker>::create());
  yAxis->setNumberFormat(QStringLiteral("gb"));
  yAxis->grid()->setSubGridVisible(true);

  QCPGraph *curve = addGraph();
  curve->setName(QStringLiteral("Učení")); // the series' name under the mouse
  curve->setPen(QPen(QColor(0, 128, 255), 2));
  curve->setLineStyle(QCPGraph::lsLine);
  curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
  View = new ChartExplorer(this, [this] { FitAll(); });
}

void LearningCurve::Add(double sampleCount, double error)
{
  // A logarithmic axis has no place for 0 or for numbers that are not finite.
  if (!(error > 0) || !std::isfinite(error))
    return;
  graph(0)->addData(sampleCount, error);
  View->FitUnlessZoomed();
  ReplotIfShown();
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
  graph(0)->data()->clear();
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

QList<QPointF> LearningCurve::Points() const
{
  QList<QPointF> points;
  for (const QCPGraphData &point : *graph(0)->data())
    points << QPointF(point.key, point.value);
  return points;
}
