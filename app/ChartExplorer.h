// A chart the user can explore and keep: the mouse wheel zooms and a drag pans the X axis and
// the value axes, a double-click restores the full view, and a context menu saves the picture
// as PNG or PDF, copies it to the clipboard or restores the full view. Works on any QCustomPlot.
#pragma once

#include "Dialogs.h"

#include <QObject>
#include <functional>

class QCustomPlot;
class QMenu;

class ChartExplorer : public QObject
{
  Q_OBJECT
public:
  // Becomes a child of `chart`. `fitAll` sets the axes of the full view; by default every axis
  // spans its points, the value axes with a small margin.
  explicit ChartExplorer(QCustomPlot *chart, std::function<void()> fitAll = {});

  // After the chart's points changed: shows all of them, unless the user has zoomed or panned
  // since the last full view (a run under "Auto" then keeps the part the user looks at).
  void Refresh();
  // The same without drawing the chart.
  void FitUnlessZoomed();
  // The next Refresh shows all points again (new data may lie anywhere).
  void ForgetUserView() { UserView = false; }
  // Every point in view, with a small margin on the value axes so that thick lines and peaks
  // do not touch the frame.
  void ShowFullView();
  // The full view that a chart gets unless told otherwise: every axis spans its points, the
  // value axes with a small margin.
  static void FitEveryAxis(QCustomPlot *chart);

  QMenu *Menu;           // the context menu
  FileDialog SaveDialog; // "Uložit graf jako..."

private:
  QCustomPlot *Chart;
  std::function<void()> FitAll;
  bool UserView = false; // the user has zoomed or panned since the last full view
  bool Fitting = false;  // the explorer itself is changing the ranges
};
