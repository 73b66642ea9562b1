#include "NetworkView.h"

#include "Bench.h"
#include "ChartTips.h"
#include "Encoding.h"
#include "Experiment.h"
#include "NeuronChart.h"
#include "NeuronCurves.h"
#include "Numbers.h"
#include "PictureMenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>
#include <utility>
#include <vector>

namespace
{
// The drawing's margins: the caption's line at the top, room for the round neurons at the sides.
constexpr double CaptionHeight = 50; // three lines of the caption
constexpr double BottomMargin = 8;
constexpr double SideMargin = 36;
constexpr double LargestRadius = 10;
constexpr double MatrixGap = 14;   // between a matrix and the neuron columns beside it
constexpr double Reach = 4;        // pixels around a line that count as over it
constexpr double ChartShare = 0.5; // of the view's height, while neurons' curves are shown
constexpr double RingWidth = 3;    // around a chosen neuron, in its curve's colour

const QColor Positive(0, 100, 220);
const QColor Negative(230, 100, 0);
const QColor NotFinite(128, 128, 128);

// The share of full colour that a weight of this size gets.
double Strength(double weight, double scale)
{
  return std::min(std::abs(weight) / scale, 1.0);
}

QColor SignColour(double weight)
{
  if (!std::isfinite(weight))
    return NotFinite;
  return weight < 0 ? Negative : Positive;
}

// A fill on white: white for 0, the sign's colour for the full scale.
QColor Fill(double weight, double scale)
{
  const QColor full = SignColour(weight);
  const double t = std::isfinite(weight) ? Strength(weight, scale) : 1;
  const auto mix = [t](int colour) { return int(std::lround(255 + (colour - 255) * t)); };
  return QColor(mix(full.red()), mix(full.green()), mix(full.blue()));
}

double DistanceToSegment(QPointF p, QPointF a, QPointF b)
{
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  const double t =
      length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
  const QPointF nearest = a + t * ab;
  return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

// The elements of `count` that fall on cell `cell` of `cells` (element i on cell i * cells / count,
// as the matrix is drawn): the first and the one past the last.
std::pair<int, int> OnCell(int cell, int cells, int count)
{
  cell = std::clamp(cell, 0, cells - 1);
  const auto first = [cells, count](int c) {
    return int((int64_t(c) * count + cells - 1) / cells);
  };
  return {first(cell), first(cell + 1)};
}

QString Number(double value)
{
  return ToQt(FormatReal(value));
}
} // namespace

NetworkView::NetworkView(const DATA_TABLE &table, QWidget *parent) : QWidget(parent), Table(table)
{
  setObjectName(QStringLiteral("NetView"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
  Tip = new LiveTip(this, [this](QPoint at) { return TipAt(at); });

  Curves = new NeuronChart(this);
  Curves->hide();
  Menu = AddPictureMenu(this, SaveDialog, [this](QCPPainter &painter) {
    Paint(painter);
    if (Curves->isHidden())
      return;
    painter.save();
    painter.translate(Curves->pos());
    Curves->toPainter(&painter, Curves->width(), Curves->height());
    painter.restore();
  });
}

void NetworkView::Show(const NILO_NETWORK &net)
{
  // The same neurons of another network are not the neurons chosen.
  if (LayerSizes(net) != LayerSizes(Shown)) {
    Chosen.clear();
    LastClicked = -1;
  }
  Shown.CopyFrom(net);
  Scale = 0;
  for (int L = 1; L < Shown.LayerCount; ++L)
    for (const NILO_NEURON &neuron : Shown.Layers[L].Neurons) {
      for (int k = 0; k < neuron.InputCount; ++k)
        if (std::isfinite(neuron.Weight[k]))
          Scale = std::max(Scale, std::abs(neuron.Weight[k]));
      if (std::isfinite(neuron.Bias))
        Scale = std::max(Scale, std::abs(neuron.Bias));
    }
  if (!(Scale > 0))
    Scale = 1;
  ShowCurves();
  update();
  Tip->Refresh();
}

int NetworkView::DrawingHeight() const
{
  return Chosen.empty() ? height() : int(height() * (1 - ChartShare));
}

void NetworkView::ShowCurves()
{
  if (Chosen.empty()) {
    Curves->hide();
    return;
  }
  Curves->setGeometry(0, DrawingHeight(), width(), height() - DrawingHeight());
  QStringList names;
  for (int neuron : Chosen)
    names << QStringLiteral("Neuron %1 vrstvy %2").arg(neuron + 1).arg(ChosenLayer + 1);
  Curves->Show(NeuronCurves(Shown, Table, ChosenLayer, Chosen, Curves->width()), names);
  Curves->show();
}

void NetworkView::mousePressEvent(QMouseEvent *event)
{
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  int layer = 0, neuron = 0;
  const bool onNeuron = NeuronAt(event->position(), layer, neuron);
  if (onNeuron && (layer == 0 || layer == Shown.LayerCount - 1))
    return; // the input and the output neuron have no curve of their own here
  const Qt::KeyboardModifiers keys = event->modifiers();
  if (!onNeuron) {
    Chosen.clear();
  } else if (layer != ChosenLayer || Chosen.empty() ||
             !(keys & (Qt::ControlModifier | Qt::ShiftModifier))) {
    Chosen = {neuron};
  } else if (keys & Qt::ShiftModifier) {
    const int from = LastClicked >= 0 ? LastClicked : neuron;
    for (int n = std::min(from, neuron); n <= std::max(from, neuron); ++n)
      Chosen.push_back(n);
  } else if (const auto found = std::find(Chosen.begin(), Chosen.end(), neuron);
             found != Chosen.end()) {
    Chosen.erase(found);
  } else {
    Chosen.push_back(neuron);
  }
  std::sort(Chosen.begin(), Chosen.end());
  Chosen.erase(std::unique(Chosen.begin(), Chosen.end()), Chosen.end());
  ChosenLayer = layer;
  LastClicked = onNeuron ? neuron : -1;
  ShowCurves();
  update();
  Tip->Refresh();
}

void NetworkView::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  ShowCurves(); // a sample for each of the chart's new pixel columns
}

bool NetworkView::DrawnAsMatrix(int layer) const
{
  if (layer < 1 || layer >= Shown.LayerCount)
    return false;
  return double(Shown.Layers[layer].NeuronCount) * Shown.Layers[layer - 1].NeuronCount > MostLines;
}

QString NetworkView::Caption() const
{
  if (Shown.LayerCount == 0)
    return QStringLiteral("Síť nemá žádné vrstvy.");
  QStringList matrices;
  for (int L = 1; L < Shown.LayerCount; ++L)
    if (DrawnAsMatrix(L))
      matrices << QStringLiteral("%1→%2").arg(L).arg(L + 1);
  const QString shown =
      matrices.isEmpty()
          ? QStringLiteral("Všechny synapse jako čáry")
          : QStringLiteral("Vrstvy %1: matice vah (řádek: neuron vpravo, sloupec: neuron "
                           "vlevo), ostatní synapse jako čáry")
                .arg(matrices.join(QStringLiteral(", ")));
  // The scale in three digits, with the table's decimal point.
  return QStringLiteral("%1.\nVáha: modrá +, oranžová −, plná barva ±%2; výplň neuronu: bias.\n"
                        "Klepnutí na skrytý neuron: jeho výstup v celém rozsahu X (Ctrl, Shift: "
                        "další neurony).")
      .arg(shown, QString::number(Scale, 'g', 3));
}

double NetworkView::ColumnX(int layer) const
{
  if (Shown.LayerCount < 2)
    return width() / 2.0;
  return SideMargin + (width() - 2 * SideMargin) * layer / (Shown.LayerCount - 1);
}

double NetworkView::RowHeight(int layer) const
{
  return (DrawingHeight() - CaptionHeight - BottomMargin) /
         std::max(Shown.Layers[layer].NeuronCount, 1);
}

// A neuron is a circle while there is room for one; below 3 pixels it is a bar across its row.
double NetworkView::Radius(int layer) const
{
  return std::min(LargestRadius, RowHeight(layer) * 0.4);
}

QPointF NetworkView::NeuronCentre(int layer, int neuron) const
{
  return QPointF(ColumnX(layer), CaptionHeight + (neuron + 0.5) * RowHeight(layer));
}

QRectF NetworkView::MatrixRect(int layer) const
{
  const double left = ColumnX(layer - 1) + MatrixGap, right = ColumnX(layer) - MatrixGap;
  return QRectF(left, CaptionHeight, std::max(right - left, 1.0),
                DrawingHeight() - CaptionHeight - BottomMargin);
}

QSize NetworkView::MatrixCells(int layer) const
{
  const QRectF rect = MatrixRect(layer);
  return QSize(std::clamp(int(rect.width()), 1, Shown.Layers[layer - 1].NeuronCount),
               std::clamp(int(rect.height()), 1, Shown.Layers[layer].NeuronCount));
}

QPointF NetworkView::SynapseMiddle(int layer, int neuron, int input) const
{
  if (!DrawnAsMatrix(layer))
    return (NeuronCentre(layer - 1, input) + NeuronCentre(layer, neuron)) / 2;
  const QRectF rect = MatrixRect(layer);
  const QSize cells = MatrixCells(layer);
  const int64_t column = int64_t(input) * cells.width() / Shown.Layers[layer - 1].NeuronCount;
  const int64_t row = int64_t(neuron) * cells.height() / Shown.Layers[layer].NeuronCount;
  return QPointF(rect.left() + (column + 0.5) * rect.width() / cells.width(),
                 rect.top() + (row + 0.5) * rect.height() / cells.height());
}

void NetworkView::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  Paint(painter);
}

void NetworkView::Paint(QPainter &painter) const
{
  painter.fillRect(rect(), Qt::white);
  painter.setPen(Qt::black);
  // A painter on a picture to keep starts with the application's font, not the view's.
  painter.setFont(font());
  painter.drawText(QRectF(6, 0, width() - 12, CaptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   Caption());
  painter.setRenderHint(QPainter::Antialiasing);
  for (int L = 1; L < Shown.LayerCount; ++L) {
    if (DrawnAsMatrix(L))
      PaintMatrix(painter, L);
    else
      PaintLines(painter, L);
  }
  for (int L = 0; L < Shown.LayerCount; ++L)
    PaintNeurons(painter, L);
  PaintChosen(painter);
}

void NetworkView::PaintLines(QPainter &painter, int layer) const
{
  struct LINE {
    double Weight;
    int Neuron, Input;
  };
  std::vector<LINE> lines;
  const NILO_LAYER &to = Shown.Layers[layer];
  for (int n = 0; n < to.NeuronCount; ++n)
    for (int k = 0; k < to.Neurons[n].InputCount; ++k)
      lines.push_back({to.Neurons[n].Weight[k], n, k});
  // The strong lines over the weak ones.
  std::sort(lines.begin(), lines.end(),
            [](const LINE &a, const LINE &b) { return std::abs(a.Weight) < std::abs(b.Weight); });
  // Lines no wider than the rows of the denser column, so that a fan of many stays apart.
  const double widest =
      std::clamp(0.8 * std::min(RowHeight(layer - 1), RowHeight(layer)), 0.8, 3.0);
  for (const LINE &line : lines) {
    const double t = std::isfinite(line.Weight) ? Strength(line.Weight, Scale) : 1;
    QColor colour = SignColour(line.Weight);
    colour.setAlphaF(float(0.15 + 0.85 * t));
    painter.setPen(QPen(colour, widest * (0.25 + 0.75 * t), Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(NeuronCentre(layer - 1, line.Input), NeuronCentre(layer, line.Neuron));
  }
}

// Each pixel of the matrix shows the strongest weight of the synapses that fall on it, so that
// no strong weight is lost when there are more synapses than pixels.
void NetworkView::PaintMatrix(QPainter &painter, int layer) const
{
  const QRectF rect = MatrixRect(layer);
  const NILO_LAYER &to = Shown.Layers[layer];
  const int inputs = Shown.Layers[layer - 1].NeuronCount;
  const int rows = MatrixCells(layer).height(), columns = MatrixCells(layer).width();
  std::vector<double> strongest(size_t(rows) * columns, 0.0);
  for (int n = 0; n < to.NeuronCount; ++n) {
    double *row = &strongest[size_t(int64_t(n) * rows / to.NeuronCount) * columns];
    for (int k = 0; k < to.Neurons[n].InputCount; ++k) {
      double &cell = row[int64_t(k) * columns / inputs];
      const double weight = to.Neurons[n].Weight[k];
      if (!(std::abs(weight) <= std::abs(cell))) // a nan or inf shows too
        cell = weight;
    }
  }
  QImage image(columns, rows, QImage::Format_RGB32);
  for (int y = 0; y < rows; ++y) {
    auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < columns; ++x)
      pixels[x] = Fill(strongest[size_t(y) * columns + x], Scale).rgb();
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // crisp cells
  painter.drawImage(rect, image);
  painter.setPen(QPen(Qt::gray, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect);
  painter.restore();
}

void NetworkView::PaintNeurons(QPainter &painter, int layer) const
{
  const NILO_LAYER &neurons = Shown.Layers[layer];
  const double radius = Radius(layer), rowHeight = RowHeight(layer);
  const bool round = radius >= 3;
  painter.setPen(round ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
  for (int n = 0; n < neurons.NeuronCount; ++n) {
    // The input layer passes its inputs on: no bias of its own.
    painter.setBrush(layer == 0 ? QColor(Qt::lightGray) : Fill(neurons.Neurons[n].Bias, Scale));
    const QPointF centre = NeuronCentre(layer, n);
    if (round)
      painter.drawEllipse(centre, radius, radius);
    else
      painter.drawRect(QRectF(centre.x() - 4, centre.y() - rowHeight / 2, 8, rowHeight));
  }
}

// A chosen neuron's ring in its curve's colour: around its circle, or around its bar.
void NetworkView::PaintChosen(QPainter &painter) const
{
  if (Chosen.empty())
    return;
  const double radius = Radius(ChosenLayer), rowHeight = RowHeight(ChosenLayer);
  painter.setBrush(Qt::NoBrush);
  for (size_t i = 0; i < Chosen.size(); ++i) {
    painter.setPen(QPen(NeuronChart::CurveColour(int(i)), RingWidth));
    const QPointF centre = NeuronCentre(ChosenLayer, Chosen[i]);
    if (radius >= 3)
      painter.drawEllipse(centre, radius + RingWidth, radius + RingWidth);
    else
      painter.drawRect(QRectF(centre.x() - 6, centre.y() - rowHeight / 2, 12, rowHeight));
  }
}

bool NetworkView::NeuronAt(QPointF p, int &layer, int &neuron) const
{
  if (p.y() >= DrawingHeight())
    return false;
  for (int L = 0; L < Shown.LayerCount; ++L) {
    const int count = Shown.Layers[L].NeuronCount;
    if (count == 0)
      continue;
    // A circle is hit within it, a bar across its row.
    const bool round = Radius(L) >= 3;
    if (std::abs(p.x() - ColumnX(L)) > (round ? Radius(L) + 1 : 5))
      continue;
    const int n = int(std::floor((p.y() - CaptionHeight) / RowHeight(L)));
    if (n >= 0 && n < count &&
        (!round || std::abs(p.y() - NeuronCentre(L, n).y()) <= Radius(L) + 1)) {
      layer = L;
      neuron = n;
      return true;
    }
  }
  return false;
}

QString NetworkView::TipAt(QPoint at)
{
  const QPointF p = QPointF(at) + QPointF(0.5, 0.5); // the middle of the pixel
  if (int layer = 0, neuron = 0; NeuronAt(p, layer, neuron))
    return NeuronTip(layer, neuron);
  const auto synapseTip = [this](int layer, int neuron, int input) {
    return QStringLiteral("Synapse z neuronu %1 vrstvy %2 do neuronu %3 vrstvy %4\nVáha: %5")
        .arg(input + 1)
        .arg(layer)
        .arg(neuron + 1)
        .arg(layer + 1)
        .arg(Number(Shown.Layers[layer].Neurons[neuron].Weight[input]));
  };
  for (int L = 1; L < Shown.LayerCount; ++L) {
    const NILO_LAYER &to = Shown.Layers[L];
    const int inputs = Shown.Layers[L - 1].NeuronCount;
    if (to.NeuronCount == 0 || inputs == 0 || to.Neurons[0].InputCount == 0)
      continue;
    if (DrawnAsMatrix(L)) {
      const QRectF rect = MatrixRect(L);
      if (!rect.contains(p))
        continue;
      // The synapse that the cell under the mouse shows: the strongest of those on it.
      const QSize cells = MatrixCells(L);
      const auto [firstNeuron, endNeuron] =
          OnCell(int((p.y() - rect.top()) / rect.height() * cells.height()), cells.height(),
                 to.NeuronCount);
      const auto [firstInput, endInput] =
          OnCell(int((p.x() - rect.left()) / rect.width() * cells.width()), cells.width(), inputs);
      int strongestNeuron = firstNeuron, strongestInput = firstInput;
      for (int n = firstNeuron; n < endNeuron; ++n)
        for (int k = firstInput; k < endInput; ++k)
          if (!(std::abs(to.Neurons[n].Weight[k]) <=
                std::abs(to.Neurons[strongestNeuron].Weight[strongestInput])))
            strongestNeuron = n, strongestInput = k;
      return synapseTip(L, strongestNeuron, strongestInput);
    }
    if (p.x() < ColumnX(L - 1) || p.x() > ColumnX(L))
      continue;
    double nearest = Reach;
    int foundNeuron = -1, foundInput = -1;
    for (int n = 0; n < to.NeuronCount; ++n)
      for (int k = 0; k < inputs; ++k)
        if (const double distance =
                DistanceToSegment(p, NeuronCentre(L - 1, k), NeuronCentre(L, n));
            distance <= nearest) {
          nearest = distance;
          foundNeuron = n;
          foundInput = k;
        }
    if (foundNeuron >= 0)
      return synapseTip(L, foundNeuron, foundInput);
  }
  return {};
}

QString NetworkView::NeuronTip(int layer, int neuron)
{
  QString text = QStringLiteral("Neuron %1 vrstvy %2").arg(neuron + 1).arg(layer + 1);
  if (layer == 0) {
    text += QStringLiteral(" (vstup)");
  } else {
    text += QStringLiteral("\nBias: ") + Number(Shown.Layers[layer].Neurons[neuron].Bias);
    // The activation by the name the window's choice gives it.
    const CHOICE choice =
        layer == Shown.LayerCount - 1 ? CHOICE::OutputActivation : CHOICE::HiddenActivation;
    text += QStringLiteral("\nAktivace: ") +
            ToQt(ChoiceValueOf(ExperimentTexts(Shown, {}), choice).Label);
  }
  double x = 0, xNorm = 0;
  if (MarkedInput && MarkedInput(x, xNorm)) {
    NILO_DATA input(1), output(1);
    input.Set(0, xNorm);
    Shown.Compute(input, output);
    text += QStringLiteral("\nVýstup pro X = %1: %2")
                .arg(Number(x), Number(Shown.Layers[layer].Neurons[neuron].Output));
  }
  return text;
}
