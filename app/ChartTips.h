// Values under the mouse: a tooltip that says what lies under the mouse over a widget and that
// follows the values while they change (a run that trains), and its uses on the Data chart and
// on the learning curve.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QCPItemTracer;
class QCustomPlot;
class DATA_TABLE;

// The tooltip over `widget`: `text` says what lies at a point of the widget (empty: nothing).
// It shows at once wherever the mouse moves, and Refresh writes it again: by `again` when given
// (what the last point showed, as it stands now), else by `text` at the same point.
class LiveTip : public QObject
{
public:
  LiveTip(QWidget *widget, std::function<QString(QPoint)> text,
          std::function<QString()> again = {});

  // The values under the mouse may have changed: the tooltip shows them anew.
  void Refresh();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *Widget;
  std::function<QString(QPoint)> Text;
  std::function<QString()> Again;
  QPoint Where;      // the mouse's last place in the widget
  bool Open = false; // the mouse rests over the widget where the tooltip says something

  void ShowAt(QPoint at);
  void ShowText(const QString &text);
};

// Over the Data chart: the row nearest to the mouse by X, its "X", "Y", "Y out" and "Chyba" as
// the table holds them, with markers on "Y" and "Y out"; while the mouse rests, the tooltip
// follows that row's values. The row stays marked when the mouse leaves (the "Síť" tab tells a
// neuron's output for it) until the data are made anew.
class DataChartTips : public QObject
{
public:
  DataChartTips(QCustomPlot *chart, const DATA_TABLE &table);

  // The data row marked, 0 when none.
  int MarkedRow() const;
  // Marks the row nearest to the point by X and says its values; empty outside the axes.
  QString TipAt(QPoint at);
  // New data: no row is marked.
  void Forget();

private:
  QCustomPlot *Chart;
  const DATA_TABLE &Table;
  int Row = 0;
  QCPItemTracer *OnY, *OnYOut;
  LiveTip *Tip;

  QString RowText() const;
  void PlaceMarkers();
};

// Over a chart of points such as the learning curve: the point nearest to the mouse on the
// screen over all graphs, its key (named as the key axis is titled: samples, cycles or seconds)
// and value (error), and its graph's name.
QString NearestPointTip(const QCustomPlot *plot, QPoint at, const QString &valueName);
// The tooltip of NearestPointTip over `plot`, said anew after every replot.
LiveTip *AddNearestPointTips(QCustomPlot *plot, const QString &valueName);
