// The learning curve: the mean normalised error, the value that "Chyba Y norm out" shows,
// against "Celkem vzorů" (SampleCount), the cycles or the seconds of training since the
// start-over, on a logarithmic error axis: methods whose cycles cost differently compare fairly
// over seconds. The window adds a point after every training run, and a long run adds some on
// its way (TrainingRun). It offers the Data chart's zoom and menu, where the axis is chosen too,
// and keeps the part the user zoomed to while points come. Every point is marked; the legend,
// shown once there is more than the one curve, lies below the axes.
#pragma once

#include "RunLog.h"

#include <QList>
#include <cmath>
#include <qcustomplot.h>

class ChartExplorer;

// What the curve is drawn against.
enum class CURVE_AXIS { Samples, Cycles, Seconds };

class LearningCurve : public QCustomPlot
{
public:
  explicit LearningCurve(QWidget *parent = nullptr);
  ~LearningCurve() override;

  // The graphs of the current curve, its training, test and validation rows' lines; the
  // overlays' graphs follow them.
  static constexpr int CurrentLines = 3;

  // A point of the curve, and of the test rows' and the validation rows' lines beside it when
  // their errors are numbers; the view is drawn again once the window's events go on.
  void Add(const CURVE_POINT &point);
  ChartExplorer *View;
  // Starts a new curve (a start-over, a build or a load).
  void Clear();
  // Curves of earlier series drawn beside the current one, each in a colour of its own with a
  // legend entry: `name` and the points of its training rows' and test rows' lines.
  struct OVERLAY {
    QString Name;
    QList<CURVE_POINT> Points;
  };
  void SetOverlays(const QList<OVERLAY> &overlays);
  // The legend's name of the current curve (its test line adds " (test)", its validation line
  // " (validace)").
  void SetName(const QString &name);
  // Draws every curve, the overlays too, against `axis` ("Osa X" in the context menu), shown
  // whole.
  void SetAxis(CURVE_AXIS axis);
  CURVE_AXIS Axis() const { return Shown; }
  QActionGroup *AxisChoice; // the menu's three axes, the one in use checked

protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QCPLayoutGrid *LegendRow; // below the axes: the legend between two empty cells
  CURVE_AXIS Shown = CURVE_AXIS::Samples;
  QList<CURVE_POINT> Points; // the current curve's
  QList<OVERLAY> Overlays;

  QCPGraph *AddSeries(const QColor &colour, Qt::PenStyle style);
  double Key(const CURVE_POINT &point) const;
  void ShowAxis();
  void DrawCurves();
  void FitAll();
  void ReplotIfShown();
  void ShowLegendIfNeeded();
  void FitLegendColumns();
};
