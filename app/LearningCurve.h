// The learning curve: the mean normalised error, the value that "Chyba Y norm out" shows,
// against SampleCount, on a logarithmic error axis. The window adds a point after every
// training run, and a long run adds some on its way (TrainingRun). It offers the Data chart's
// zoom and menu, and keeps the part the user zoomed to while points come. Every point is
// marked; the legend, shown once there is more than the one curve, lies below the axes.
#pragma once

#include <cmath>
#include <qcustomplot.h>

class ChartExplorer;

class LearningCurve : public QCustomPlot
{
public:
  explicit LearningCurve(QWidget *parent = nullptr);
  ~LearningCurve() override;

  // The graphs of the current curve, its training, test and validation rows' lines; the
  // overlays' graphs follow them.
  static constexpr int CurrentLines = 3;

  // A point of the curve, and of the test rows' and the validation rows' lines beside it when
  // testError and validationError are numbers; the view is drawn again once the window's events
  // go on.
  void Add(double sampleCount, double error, double testError = NAN, double validationError = NAN);
  ChartExplorer *View;
  // Starts a new curve (a start-over, a build or a load).
  void Clear();
  // Curves of earlier series drawn beside the current one, each in a colour of its own with a
  // legend entry: `name`, the training rows' points and the test rows' (perhaps none).
  struct OVERLAY {
    QString Name;
    QList<QPointF> Points, TestPoints;
  };
  void SetOverlays(const QList<OVERLAY> &overlays);
  // The legend's name of the current curve (its test line adds " (test)", its validation line
  // " (validace)").
  void SetName(const QString &name);

protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QCPLayoutGrid *LegendRow; // below the axes: the legend between two empty cells

  QCPGraph *AddSeries(const QColor &colour, Qt::PenStyle style);
  void FitAll();
  void ReplotIfShown();
  void ShowLegendIfNeeded();
  void FitLegendColumns();
};
