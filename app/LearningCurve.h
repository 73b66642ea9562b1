// The learning curve: the mean normalised error, the value that "Chyba Y norm out" shows,
// against SampleCount, on a logarithmic error axis. The window adds a point after every
// training run, and a long run adds some on its way (TrainingRun). It offers the Data chart's
// zoom and menu, and keeps the part the user zoomed to while points come.
#pragma once

#include <qcustomplot.h>

class ChartExplorer;

class LearningCurve : public QCustomPlot
{
public:
  explicit LearningCurve(QWidget *parent = nullptr);

  // A point of the curve; the view is drawn again once the window's events go on.
  void Add(double sampleCount, double error);
  ChartExplorer *View;
  // Starts a new curve (a start-over, a build or a load).
  void Clear();
  // The points, in the order added (for the window's tests).
  QList<QPointF> Points() const;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void FitAll();
  void ReplotIfShown();
};
