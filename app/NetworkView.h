// The "Síť" tab: the network drawn as columns of neurons, the input layer on the left and the
// output layer on the right. A synapse is a line whose colour gives its weight's sign (blue +,
// orange −) and whose width and strength give its size; a neuron's fill gives its bias the same
// way. Between two layers with more synapses than MostLines, the weights are drawn as a matrix
// (a heat map) instead: row n is neuron n of the right layer, column k neuron k of the left one.
// The first lines of the drawing say which is shown and what a click shows. The mouse shows exact
// values.
//
// A click on a hidden neuron shows its curve over the table's whole X range in a chart under the
// drawing (NeuronChart), a ring of the curve's colour around the neuron; Ctrl+click adds a neuron
// of the same layer or takes it away, Shift+click adds the neurons from the one clicked last, and
// a click beside the neurons closes the chart. The curves follow the network it shows, also
// during a run; they cost a forward pass per pixel column of the chart, which the run counts in
// the time of its refreshes.
#pragma once

#include "DataTable.h"
#include "Dialogs.h"
#include "Nilo.h"

#include <QWidget>
#include <functional>
#include <vector>

class LiveTip;
class NeuronChart;
class QMenu;
class QPainter;

class NetworkView : public QWidget
{
public:
  // The curves are drawn over the X range of `table`, which the view reads whenever it shows them.
  explicit NetworkView(const DATA_TABLE &table, QWidget *parent = nullptr);

  // More synapses than this between two layers are drawn as a matrix: lines would be a blur.
  static constexpr int MostLines = 1024;

  // Draws `net` as it stands, with the curves of the neurons chosen (none when its layer sizes
  // differ from the last network's). The view keeps a copy, so that the drawing and its values
  // hold while the network trains on.
  void Show(const NILO_NETWORK &net);
  // The drawing's first lines: what it shows, how to read it and what a click shows.
  QString Caption() const;
  // Whether the weights into `layer` (1 and up) are drawn as a matrix rather than as lines.
  bool DrawnAsMatrix(int layer) const;
  // Where the drawing puts a neuron's centre, and the middle of the synapse from neuron `input`
  // of layer-1 to `neuron` of `layer`: its line's middle, or the centre of the matrix cell that
  // shows it (a cell shows the strongest of the synapses that fall on it).
  QPointF NeuronCentre(int layer, int neuron) const;
  QPointF SynapseMiddle(int layer, int neuron, int input) const;
  // What lies at a point: a neuron with its bias and its output for the row marked on the Data
  // chart, or a synapse with its weight; empty over nothing.
  QString TipAt(QPoint at);
  // The "X" and "X norm" of the row marked on the Data chart; false when none is.
  std::function<bool(double &x, double &xNorm)> MarkedInput;

  QMenu *Menu;           // the context menu: save or copy the drawing (with the chart, if open)
  FileDialog SaveDialog; // "Uložit graf jako..."
  NeuronChart *Curves;   // the chosen neurons' curves, under the drawing while any are chosen

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  const DATA_TABLE &Table;
  NILO_NETWORK Shown;
  double Scale = 1; // the largest size of a weight or bias of layers 1 and up: full colour
  LiveTip *Tip;
  int ChosenLayer = 0;
  std::vector<int> Chosen; // the neurons of ChosenLayer whose curves are shown, ascending
  int LastClicked = -1;    // of ChosenLayer: where a Shift+click's neurons start

  // The height of the drawing: all of the view, or the part above the chart.
  int DrawingHeight() const;
  // The neuron drawn at `p`; false over none.
  bool NeuronAt(QPointF p, int &layer, int &neuron) const;
  // The chart for the neurons chosen, placed under the drawing; hidden while none are.
  void ShowCurves();

  void Paint(QPainter &painter) const;
  void PaintLines(QPainter &painter, int layer) const;
  void PaintMatrix(QPainter &painter, int layer) const;
  void PaintNeurons(QPainter &painter, int layer) const;
  void PaintChosen(QPainter &painter) const;
  double ColumnX(int layer) const;
  double RowHeight(int layer) const;
  double Radius(int layer) const;
  QRectF MatrixRect(int layer) const;
  // The matrix's image: a pixel per synapse, or fewer when the synapses outnumber the pixels.
  QSize MatrixCells(int layer) const;
  QString NeuronTip(int layer, int neuron);
};
