// The "Síť" tab: the network drawn as columns of neurons, the input layer on the left and the
// output layer on the right. A synapse is a line whose colour gives its weight's sign (blue +,
// orange −) and whose width and strength give its size; a neuron's fill gives its bias the same
// way. Between two layers with more synapses than MostLines, the weights are drawn as a matrix
// (a heat map) instead: row n is neuron n of the right layer, column k neuron k of the left one.
// The first line of the drawing says which is shown. The mouse shows exact values.
#pragma once

#include "Dialogs.h"
#include "Nilo.h"

#include <QWidget>
#include <functional>

class LiveTip;
class QMenu;
class QPainter;

class NetworkView : public QWidget
{
public:
  explicit NetworkView(QWidget *parent = nullptr);

  // More synapses than this between two layers are drawn as a matrix: lines would be a blur.
  static constexpr int MostLines = 1024;

  // Draws `net` as it stands. The view keeps a copy, so that the drawing and its values hold
  // while the network trains on.
  void Show(const NILO_NETWORK &net);
  // The drawing's first line: what it shows and how to read it.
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

  QMenu *Menu;           // the context menu: save or copy the drawing
  FileDialog SaveDialog; // "Uložit graf jako..."

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  NILO_NETWORK Shown;
  double Scale = 1; // the largest size of a weight or bias of layers 1 and up: full colour
  LiveTip *Tip;

  void Paint(QPainter &painter) const;
  void PaintLines(QPainter &painter, int layer) const;
  void PaintMatrix(QPainter &painter, int layer) const;
  void PaintNeurons(QPainter &painter, int layer) const;
  double ColumnX(int layer) const;
  double RowHeight(int layer) const;
  double Radius(int layer) const;
  QRectF MatrixRect(int layer) const;
  // The matrix's image: a pixel per synapse, or fewer when the synapses outnumber the pixels.
  QSize MatrixCells(int layer) const;
  QString NeuronTip(int layer, int neuron);
};
