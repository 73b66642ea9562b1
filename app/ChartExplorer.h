// A chart the user can explore and keep: the mouse wheel zooms and a drag pans the X axis and
// the value axes, a double-click restores the full view, and a context menu saves the picture
// as PNG or PDF, copies it to the clipboard or restores the full view. Works on any QCustomPlot.
#pragma once

#include "Dialogs.h"

#include <QObject>
#include <QSize>
#include <functional>

class QCPPainter;
class QCustomPlot;
class QMenu;
class QWidget;

// Draws a picture to keep on a painter of the picture's size.
using PICTURE_PAINT = std::function<void(QCPPainter &painter)>;
// Writes the picture as PDF (vectors, a page of `size` in points) when the name ends in .pdf, as
// PNG otherwise, with WriteFileSafely. False when the file cannot be written.
bool SavePicture(const QString &fileName, QSize size, const PICTURE_PAINT &paint);
// "Uložit graf jako...": asks for the file in `dialog`, gives a name without .png or .pdf the
// extension of the chosen filter, asks before replacing and says when the file cannot be written.
void SavePictureAs(QWidget *parent, FileDialog &dialog, QSize size, const PICTURE_PAINT &paint);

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
  // The file that "Uložit graf jako..." writes for the name and the filter chosen: a name that
  // ends in .png or .pdf as it is, any other with the extension of the filter (PNG's when the
  // filter names neither).
  static QString FileNameToWrite(const QString &fileName, const QString &filter);
  // The chart as SavePicture writes it.
  bool Save(const QString &fileName);
  // The picture as an image on the clipboard.
  void Copy();

  QMenu *Menu;           // the context menu
  FileDialog SaveDialog; // "Uložit graf jako..."

private:
  QCustomPlot *Chart;
  std::function<void()> FitAll;
  bool UserView = false; // the user has zoomed or panned since the last full view
  bool Fitting = false;  // the explorer itself is changing the ranges

  void Paint(QCPPainter &painter);
};
