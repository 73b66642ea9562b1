#include "LearningCurve.h"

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
  yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
  yAxis->setNumberFormat(QStringLiteral("gb"));
  yAxis->grid()->setSubGridVisible(true);

  QCPGraph *curve = addGraph();
  curve->setPen(QPen(QColor(0, 128, 255), 2));
  curve->setLineStyle(QCPGraph::lsLine);
  curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
}

void LearningCurve::Add(double sampleCount, double error)
{
  // A logarithmic axis has no place for 0 or for numbers that are not finite.
  if (!(error > 0) || !std::isfinite(error))
    return;
  graph(0)->addData(sampleCount, error);
  rescaleAxes();
  // A little room around the points, so that the first and last ones are not on the frame.
  xAxis->scaleRange(1.05);
  yAxis->scaleRange(1.2);
  ReplotIfShown();
}

void LearningCurve::Clear()
{
  graph(0)->data()->clear();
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
