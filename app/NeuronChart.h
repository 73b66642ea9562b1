// The chart under the "Síť" tab's drawing: the curves of the hidden neurons chosen there over the
// table's whole X range (NEURON_CURVES), each in the colour of its neuron's ring, and "Y out" on
// the right axis. For the last hidden layer the curves are the output neuron's inputs, weight ×
// output, which add up to "Y out". The zoom, the menu and the values under the mouse are those of
// the other charts.
#pragma once

#include "NeuronCurves.h"

#include <QColor>
#include <QStringList>
#include <qcustomplot.h>

class ChartExplorer;

class NeuronChart : public QCustomPlot
{
public:
  explicit NeuronChart(QWidget *parent);

  // Most curves that the legend names; with more, the values under the mouse name them.
  static constexpr int MostInLegend = 8;
  // The colour of the curve of the `index`-th neuron chosen.
  static QColor CurveColour(int index);

  // Shows `curves`, of the neurons `names` (as the legend names them, in the same order).
  void Show(const NEURON_CURVES &curves, const QStringList &names);

  QCPGraph *YOut;            // on the right axis
  QList<QCPGraph *> Neurons; // the neurons' curves, in the order of Show's names
  ChartExplorer *View;
};
