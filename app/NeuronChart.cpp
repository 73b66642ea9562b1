#include "NeuronChart.h"

#include "Axes.h"
#include "ChartExplorer.h"
#include "ChartTips.h"
#include "WindowFont.h"

#include <iterator>

NeuronChart::NeuronChart(QWidget *parent) : QCustomPlot(parent)
{
  setObjectName(QStringLiteral("NeuronChart"));
  WriteNumbersAsTable(this);
  setBackground(Qt::white);
  // Line segments drawn one by one: window_bench's task=neuron-curves line for the 256 neurons of
  // 1-256-256-1 takes 0.10 s with them against 0.33 s with stroked polylines.
  setPlottingHint(QCP::phFastPolylines, true);
  const QFont titleFont = WindowFont(true);
  xAxis->setLabel(QStringLiteral("X"));
  yAxis2->setLabel(QStringLiteral("Y out"));
  yAxis2->setVisible(true);
  for (QCPAxis *axis : {xAxis, yAxis, yAxis2}) {
    axis->setLabelFont(titleFont);
    axis->setLabelColor(Qt::black);
  }
  YOut = addGraph(xAxis, yAxis2);
  YOut->setName(QStringLiteral("Y out"));
  YOut->setPen(QPen(QColor(0, 128, 255), 2, Qt::DashLine));
  // In the corner of the axes, see-through, in rows of three: the chart is low, a row of its own
  // or a column of many entries would take much of it.
  legend->setFont(font());
  legend->setIconSize(30, 10);
  legend->setBrush(QColor(255, 255, 255, 200));
  legend->setRowSpacing(0);
  legend->setWrap(3);
  legend->setFillOrder(QCPLegend::foColumnsFirst);
  View = new ChartExplorer(this);
  AddNearestPointTips(this, QStringLiteral("Hodnota"));
}

QColor NeuronChart::CurveColour(int index)
{
  static const QColor colours[] = {QColor(220, 0, 0),   QColor(0, 150, 0),   QColor(150, 0, 200),
                                   QColor(230, 120, 0), QColor(0, 160, 160), QColor(200, 0, 120),
                                   QColor(120, 80, 0),  QColor(90, 90, 90)};
  return colours[size_t(index) % std::size(colours)];
}

void NeuronChart::Show(const NEURON_CURVES &curves, const QStringList &names)
{
  yAxis->setLabel(curves.Inputs ? QStringLiteral("Váha × výstup") : QStringLiteral("Výstup"));
  while (Neurons.size() > names.size())
    removeGraph(Neurons.takeLast());
  while (Neurons.size() < names.size())
    Neurons << addGraph(xAxis, yAxis);
  const auto points = [&curves](const std::vector<double> &values) {
    QVector<QCPGraphData> data;
    data.reserve(qsizetype(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
      data.append(QCPGraphData(curves.X[i], values[i]));
    return data;
  };
  // A table of one X gives one sample: a point, which no line shows.
  const QCPScatterStyle marker(
      curves.X.size() == 1 ? QCPScatterStyle::ssDisc : QCPScatterStyle::ssNone, 6);
  for (int i = 0; i < names.size(); ++i) {
    Neurons[i]->setName(names[i]);
    // Many curves thin, so that they stay apart (and draw in half the time: 0.05 s against 0.10 s
    // for the 256 of window_bench's task=neuron-curves line).
    Neurons[i]->setPen(QPen(CurveColour(i), names.size() <= MostInLegend ? 2 : 1));
    Neurons[i]->setScatterStyle(marker);
    Neurons[i]->data()->set(points(curves.Values[size_t(i)]), true); // in X order already
  }
  YOut->setScatterStyle(marker);
  YOut->data()->set(points(curves.YOut), true);
  legend->setVisible(names.size() <= MostInLegend);
  View->Refresh();
}
