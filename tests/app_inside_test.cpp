// Seeing inside: the "Síť" tab's drawing against the network's weights (lines and the matrix of
// a large network), the values under the mouse over the Data chart, the learning curve and the
// drawing, kept live while a run trains; the learning curve's log axis labels, the axes'
// decimal point under a Czech locale, the Data chart's bands kept apart, the drawing saved, and
// the charts and the drawing saved as PDF with the window's text sizes.
#include "app_support.h"

#include "ChartExplorer.h"
#include "ChartTips.h"
#include "LearningCurve.h"
#include "NetworkView.h"
#include "NeuronChart.h"
#include "Numbers.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

namespace
{
// The pixel that holds a point of a drawing.
QPoint Pixel(QPointF at)
{
  return QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
}

// Which sign's colour a pixel leans to: +1 blue, -1 orange, 0 neither.
int SignOf(QRgb pixel)
{
  const int lean = qBlue(pixel) - qRed(pixel);
  return lean > 20 ? 1 : lean < -20 ? -1 : 0;
}

QString Cell(const char *header, int row)
{
  return ToQt(Bench.Table.Cells(Bench.Table.FindHeader(header), row));
}

// The labels of the ticks in view.
QStringList LabelsInView(const QCPAxis *axis)
{
  QStringList labels;
  const QVector<double> ticks = axis->tickVector();
  const QVector<QString> texts = axis->tickVectorLabels();
  for (int i = 0; i < ticks.size(); ++i)
    if (axis->range().contains(ticks[i]))
      labels << texts[i];
  return labels;
}

// A word on a PDF's page as the system's renderer lays it out: its text and its box in points.
struct PDF_WORD {
  QString Text;
  QRectF Box;
};

// The page's size and words of a one-page PDF, read by poppler's pdftotext; an empty size when
// the file cannot be read.
QSizeF PdfWords(const QString &path, QList<PDF_WORD> &words)
{
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  if (!pdftotext.waitForFinished() || pdftotext.exitCode() != 0)
    return {};
  QSizeF page;
  QXmlStreamReader xml(pdftotext.readAllStandardOutput());
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement)
      continue;
    const QXmlStreamAttributes at = xml.attributes();
    const auto number = [&at](const char *name) {
      return at.value(QLatin1String(name)).toDouble();
    };
    if (xml.name() == QLatin1String("page"))
      page = QSizeF(number("width"), number("height"));
    if (xml.name() == QLatin1String("word")) {
      const QRectF box(QPointF(number("xMin"), number("yMin")),
                       QPointF(number("xMax"), number("yMax")));
      words << PDF_WORD{xml.readElementText(), box};
    }
  }
  return page;
}

// Whether a word's box is as tall and as wide as the word in `font` on the screen (or as wide and
// as tall: an axis title turned on its side).
bool DrawnIn(const PDF_WORD &word, const QFont &font)
{
  const QFontMetricsF metrics(font);
  const double along = metrics.horizontalAdvance(word.Text), across = metrics.height();
  const auto near = [](double size, double expected) {
    return std::abs(size - expected) <= 0.12 * expected;
  };
  const QSizeF box = word.Box.size();
  return (near(box.width(), along) && near(box.height(), across)) ||
         (near(box.height(), along) && near(box.width(), across));
}

QByteArray FileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class InsideTest : public WindowFixture
{
  Q_OBJECT

  QTemporaryDir Folder;

  void BuildNetwork(const char *shape)
  {
    Form->EditNet->setText(QLatin1String(shape));
    Form->ButtonBuildClick();
    WaitForWork();
  }
  void ShowTab(QWidget *page)
  {
    Form->ChartTabs->setCurrentWidget(page);
    QCoreApplication::processEvents();
  }
  QImage Drawing() { return Form->NetView->grab().toImage(); }
  // The mouse moves to `at` over `widget`: the tooltip's text then.
  QString TipAfterMove(QWidget *widget, QPointF at)
  {
    QTest::mouseMove(widget, Pixel(at));
    QCoreApplication::processEvents();
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
  // The mouse moves to `at` over `widget`: whether the tooltip closes (it fades out).
  bool TipClosesAfterMove(QWidget *widget, QPointF at)
  {
    QTest::mouseMove(widget, Pixel(at));
    for (int wait = 0; wait < 100 && QToolTip::isVisible(); ++wait)
      QTest::qWait(20);
    return !QToolTip::isVisible();
  }
  QPoint ChartPoint(double x, double y) const
  {
    return QPoint(int(std::lround(Form->Chart->xAxis->coordToPixel(x))),
                  int(std::lround(Form->Chart->yAxis->coordToPixel(y))));
  }
  // The 1-2-1 network with known weights: the strongest weight and bias are 0.9 in size.
  void KnownSmallNetwork()
  {
    BuildNetwork("1-2-1");
    NILO_LAYER &hidden = Net.Layers[1], &output = Net.Layers[2];
    hidden.Neurons[0].Weight[0] = 0.9;
    hidden.Neurons[1].Weight[0] = -0.9;
    hidden.Neurons[0].Bias = 0.9;
    hidden.Neurons[1].Bias = -0.9;
    output.Neurons[0].Weight[0] = 0.5;
    output.Neurons[0].Weight[1] = -0.25;
    output.Neurons[0].Bias = 0.125;
    Form->ButtonVypocetClick();
    WaitForWork();
  }

private slots:
  void init()
  {
    QVERIFY(Folder.isValid());
    QVERIFY(OpenWindow());
  }
  void cleanup()
  {
    QToolTip::hideText();
    CloseWindow();
  }

  void networkTabComesAfterTheCharts()
  {
    const int last = Form->ChartTabs->count() - 1;
    QCOMPARE(Form->ChartTabs->tabText(last), QStringLiteral("Síť"));
    QCOMPARE(Form->ChartTabs->widget(last), Form->NetView);
  }

  void drawingShowsEachWeightBySign()
  {
    ShowTab(Form->NetView);
    KnownSmallNetwork();
    NetworkView &view = *Form->NetView;
    QVERIFY(!view.DrawnAsMatrix(1) && !view.DrawnAsMatrix(2));
    QVERIFY(view.Caption().startsWith(QStringLiteral("Všechny synapse jako čáry")));
    QVERIFY(view.Caption().contains(QStringLiteral("±0.9")));
    const QImage drawing = Drawing();
    const auto at = [&](QPointF p) { return drawing.pixel(Pixel(p)); };
    QCOMPARE(SignOf(at(view.SynapseMiddle(1, 0, 0))), 1);
    QCOMPARE(SignOf(at(view.SynapseMiddle(1, 1, 0))), -1);
    QCOMPARE(SignOf(at(view.SynapseMiddle(2, 0, 0))), 1);
    QCOMPARE(SignOf(at(view.SynapseMiddle(2, 0, 1))), -1);
    // The neurons' fills by their biases; the input neuron has none.
    QCOMPARE(SignOf(at(view.NeuronCentre(1, 0))), 1);
    QCOMPARE(SignOf(at(view.NeuronCentre(1, 1))), -1);
    QCOMPARE(SignOf(at(view.NeuronCentre(0, 0))), 0);
    // A strong line is drawn stronger than a weak one of the same sign.
    QVERIFY(qGray(at(view.SynapseMiddle(1, 0, 0))) < qGray(at(view.SynapseMiddle(2, 0, 0))));
  }

  void drawingFollowsTraining()
  {
    ShowTab(Form->NetView);
    KnownSmallNetwork();
    const QPointF middle = Form->NetView->SynapseMiddle(2, 0, 1);
    const QRgb before = Drawing().pixel(Pixel(middle));
    const double weightBefore = Net.Layers[2].Neurons[0].Weight[1];
    Form->CheckBoxStart->setChecked(false);
    Train(QStringLiteral("300"));
    const double weightAfter = Net.Layers[2].Neurons[0].Weight[1];
    QVERIFY2(std::abs(weightAfter - weightBefore) > 0.05, "training moved the weight");
    const QRgb after = Drawing().pixel(Pixel(middle));
    QVERIFY(after != before);
    QCOMPARE(SignOf(after), weightAfter > 0 ? 1 : -1);
    QVERIFY(Form->NetView->TipAt(Pixel(middle)).endsWith(ToQt(FormatReal(weightAfter))));
  }

  void drawingFollowsALongRunAndABuild()
  {
    // Behind its tab the drawing waits; in view it follows the run through the copies the
    // worker hands over.
    Form->EditPo->setText(QStringLiteral("0.0001"));
    Form->ButtonDataClick();
    WaitForWork();
    ShowTab(Form->NetView);
    const QPoint middle = Pixel(Form->NetView->SynapseMiddle(2, 0, 0));
    const QString before = Form->NetView->TipAt(middle);
    Form->CheckBoxStart->setChecked(false);
    Form->EditPocet->setText(QStringLiteral("1000000"));
    Form->ButtonNaucitClick();
    QTRY_VERIFY_WITH_TIMEOUT(Form->NetView->TipAt(middle) != before, 10000);
    QVERIFY(Form->Run->Running());
    Form->ButtonZastavitClick();
    WaitForRunEnd();
    QVERIFY(Form->NetView->TipAt(middle).endsWith(
        ToQt(FormatReal(Net.Layers[2].Neurons[0].Weight[0]))));

    BuildNetwork("1-3-2-1");
    QCOMPARE(Form->NetView->TipAt(Pixel(Form->NetView->NeuronCentre(2, 1))),
             QStringLiteral("Neuron 2 vrstvy 3\nBias: %1\nAktivace: logistická")
                 .arg(ToQt(FormatReal(Net.Layers[2].Neurons[1].Bias))));
  }

  // A click on a hidden neuron: its output over the table's whole X range, a sample for each pixel
  // column of the chart, each the network's forward pass at the sample's "X norm"; for the last
  // hidden layer the output neuron's inputs, weight × output, which add up to "Y out".
  void hiddenNeuronsCurvesSpanTheXRange()
  {
    ShowTab(Form->NetView);
    BuildNetwork("1-3-2-1");
    NetworkView &view = *Form->NetView;
    NeuronChart &chart = *view.Curves;
    QVERIFY(chart.isHidden());
    const auto click = [&](int layer, int neuron, Qt::KeyboardModifiers keys = {}) {
      QTest::mouseClick(&view, Qt::LeftButton, keys, Pixel(view.NeuronCentre(layer, neuron)));
    };
    const COLUMN_NUMBERS y = ColumnNumbers(Bench.Table, "Y");
    const int yOutCol = Bench.Table.FindHeader("Y out");
    // The points of every curve: X across 0 .. 6.3, the neurons' values as `expected` gives them
    // for the forward pass at X's "X norm", and "Y out" of the network's answer.
    const auto verifyCurves = [&](const std::function<double(int curve)> &expected) {
      QCOMPARE(chart.YOut->data()->size(), chart.width());
      NILO_DATA input(1), output(1);
      for (int i = 0; i < chart.YOut->data()->size(); ++i) {
        const double x = chart.YOut->data()->at(i)->key;
        QVERIFY(std::abs(x - 6.3 * i / (chart.width() - 1)) < 1e-12);
        input.Set(0, Normalize(x, 0, 6.3));
        Net.Compute(input, output);
        for (int curve = 0; curve < chart.Neurons.size(); ++curve) {
          QCOMPARE(chart.Neurons[curve]->data()->at(i)->key, x);
          QVERIFY(std::abs(chart.Neurons[curve]->data()->at(i)->value - expected(curve)) < 1e-12);
        }
        QVERIFY(std::abs(chart.YOut->data()->at(i)->value -
                         Denormalize(output.Get(0), y.Min, y.Max)) < 1e-12);
      }
      // At the first and the last row, "Y out" as the table has it.
      const auto yOutAt = [&](int i) { return chart.YOut->data()->at(i)->value; };
      QVERIFY(std::abs(yOutAt(0) - Bench.Table.Number(yOutCol, 1)) < 1e-9);
      QVERIFY(std::abs(yOutAt(chart.width() - 1) - Bench.Table.Number(yOutCol, 64)) < 1e-9);
    };

    click(1, 1);
    QVERIFY(!chart.isHidden());
    QCOMPARE(chart.Neurons.size(), 1);
    QCOMPARE(chart.Neurons[0]->name(), QStringLiteral("Neuron 2 vrstvy 2"));
    QCOMPARE(chart.yAxis->label(), QStringLiteral("Výstup"));
    verifyCurves([&](int) { return Net.Layers[1].Neurons[1].Output; });
    // Its ring in the curve's colour, beside the circle.
    const QImage drawing = Drawing();
    const QColor ring = drawing.pixelColor(Pixel(view.NeuronCentre(1, 1) + QPointF(13, 0)));
    QVERIFY2(ring.red() > 150 && ring.green() < 100, qPrintable(ring.name()));

    // Shift adds the neurons from the one clicked last; Ctrl adds one or takes it away.
    click(1, 2, Qt::ShiftModifier);
    click(1, 0, Qt::ShiftModifier);
    QCOMPARE(chart.Neurons.size(), 3);
    click(1, 1, Qt::ControlModifier);
    QCOMPARE(chart.Neurons.size(), 2);
    QCOMPARE(chart.Neurons[1]->name(), QStringLiteral("Neuron 3 vrstvy 2"));
    const int shown[] = {0, 2};
    verifyCurves([&](int curve) { return Net.Layers[1].Neurons[shown[curve]].Output; });

    // The last hidden layer: the inputs of the output neuron, whose sum less its bias, through the
    // activation and the denormalisation, is "Y out".
    click(2, 0);
    click(2, 1, Qt::ControlModifier);
    QCOMPARE(chart.yAxis->label(), QStringLiteral("Váha × výstup"));
    const NILO_NEURON &out = Net.Layers[3].Neurons[0];
    verifyCurves(
        [&](int curve) { return out.Weight[curve] * Net.Layers[2].Neurons[curve].Output; });
    for (int i = 0; i < chart.width(); ++i) {
      const double sum = chart.Neurons[0]->data()->at(i)->value +
                         chart.Neurons[1]->data()->at(i)->value - out.Bias;
      QVERIFY(std::abs(Denormalize(1 / (1 + std::exp(-sum)), y.Min, y.Max) -
                       chart.YOut->data()->at(i)->value) < 1e-12);
    }

    // The drawing saved as a picture holds the chart under it.
    Recorder->FileAnswers << Folder.filePath(QStringLiteral("krivky.png"));
    view.Menu->actions().first()->trigger();
    QImage saved(Folder.filePath(QStringLiteral("krivky.png")));
    QCOMPARE(saved.size(), view.size());
    int curvePixels = 0;
    for (int y = chart.y(); y < saved.height(); ++y)
      for (int x = 0; x < saved.width(); ++x)
        curvePixels += saved.pixelColor(x, y) == chart.Neurons[0]->pen().color();
    QVERIFY2(curvePixels > 50, qPrintable(QString::number(curvePixels)));

    // The input and the output neuron have no curve; a click beside the neurons closes the chart,
    // and a network of other layer sizes starts with none.
    click(0, 0);
    click(3, 0);
    QCOMPARE(chart.Neurons.size(), 2);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(view.width() / 3, 20));
    QVERIFY(chart.isHidden());
    click(1, 0);
    BuildNetwork("1-4-1");
    QVERIFY(chart.isHidden());
  }

  // The curves follow a run through the copies of the network it hands out, and new data.
  void hiddenNeuronsCurveFollowsALongRun()
  {
    Form->EditPo->setText(QStringLiteral("0.0001"));
    Form->ButtonDataClick();
    WaitForWork();
    ShowTab(Form->NetView);
    NetworkView &view = *Form->NetView;
    QTest::mouseClick(&view, Qt::LeftButton, {}, Pixel(view.NeuronCentre(1, 3)));
    const QCPGraph *curve = view.Curves->Neurons.value(0);
    QVERIFY(curve);
    const double before = curve->data()->at(0)->value;
    Form->CheckBoxStart->setChecked(false);
    Form->EditPocet->setText(QStringLiteral("1000000"));
    Form->ButtonNaucitClick();
    QTRY_VERIFY_WITH_TIMEOUT(curve->data()->at(0)->value != before, 10000);
    QVERIFY(Form->Run->Running());
    Form->ButtonZastavitClick();
    WaitForRunEnd();
    NILO_DATA input(1), output(1);
    input.Set(0, 0.0);
    Net.Compute(input, output);
    // The one hidden layer is the last: the curve is the output neuron's input.
    QVERIFY(std::abs(curve->data()->at(0)->value -
                     Net.Layers[2].Neurons[0].Weight[3] * Net.Layers[1].Neurons[3].Output) < 1e-12);

    Form->EditDo->setText(QStringLiteral("10"));
    Form->EditPo->setText(QStringLiteral("0.5"));
    Form->ButtonDataClick();
    WaitForWork();
    QCOMPARE((curve->data()->constEnd() - 1)->key, 10.0);
  }

  void largeNetworkIsDrawnAsAMatrix()
  {
    ShowTab(Form->NetView);
    BuildNetwork("1-256-256-1");
    NetworkView &view = *Form->NetView;
    QVERIFY(!view.DrawnAsMatrix(1));
    QVERIFY(view.DrawnAsMatrix(2));
    QVERIFY(!view.DrawnAsMatrix(3));
    QVERIFY(view.Caption().startsWith(QStringLiteral("Vrstvy 2→3: matice vah")));
    // One weight far stronger than the rest, among more synapses than pixels: its cell shows it.
    Net.Layers[2].Neurons[100].Weight[37] = -5;
    Net.Layers[2].Neurons[200].Weight[180] = 4.5;
    view.Show(Net);
    QElapsedTimer took;
    took.start();
    view.repaint();
    qInfo("1-256-256-1 drawn in %.1f ms", took.nsecsElapsed() * 1e-6);
    const QImage drawing = Drawing();
    QCOMPARE(SignOf(drawing.pixel(Pixel(view.SynapseMiddle(2, 100, 37)))), -1);
    QCOMPARE(SignOf(drawing.pixel(Pixel(view.SynapseMiddle(2, 200, 180)))), 1);
    QCOMPARE(view.TipAt(Pixel(view.SynapseMiddle(2, 100, 37))),
             QStringLiteral("Synapse z neuronu 38 vrstvy 2 do neuronu 101 vrstvy 3\nVáha: -5"));
    QCOMPARE(view.TipAt(Pixel(view.SynapseMiddle(2, 200, 180))),
             QStringLiteral("Synapse z neuronu 181 vrstvy 2 do neuronu 201 vrstvy 3\nVáha: 4.5"));
  }

  void dataChartTipSaysTheNearestRow()
  {
    // X 0, 0.5, 1, 1.5 and 2; Y = 2x.
    Form->EditFce->setText(QStringLiteral("y=2*x"));
    Form->EditDo->setText(QStringLiteral("2"));
    Form->EditPo->setText(QStringLiteral("0.5"));
    Form->ButtonDataClick();
    WaitForWork();
    ShowTab(Form->Chart);
    QCOMPARE(Form->Chart->Tips->MarkedRow(), 0);
    const QString tip = TipAfterMove(Form->Chart, ChartPoint(1.2, 0));
    QCOMPARE(Form->Chart->Tips->MarkedRow(), 3);
    QCOMPARE(
        tip,
        QStringLiteral("X: 1\nY: 2\nY out: %1\nChyba: %2").arg(Cell("Y out", 3), Cell("Chyba", 3)));
    // The markers sit on "Y" and "Y out" of the row.
    Form->Chart->replot();
    QList<QPointF> markers;
    for (int i = 0; i < Form->Chart->itemCount(); ++i)
      if (auto *tracer = qobject_cast<QCPItemTracer *>(Form->Chart->item(i)); tracer->visible())
        markers << tracer->position->coords();
    QCOMPARE(markers.size(), 2);
    QVERIFY(markers.contains(QPointF(1, 2)));
    QVERIFY(markers.contains(QPointF(1, Bench.Table.Number(Bench.Table.FindHeader("Y out"), 3))));

    // Open, the tooltip follows the table as a run changes it.
    const QString beforeRun = QToolTip::text();
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("50"));
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text() != beforeRun);
    QCOMPARE(
        QToolTip::text(),
        QStringLiteral("X: 1\nY: 2\nY out: %1\nChyba: %2").arg(Cell("Y out", 3), Cell("Chyba", 3)));

    // Outside the axes nothing; new data forget the marked row.
    QVERIFY(TipClosesAfterMove(Form->Chart, QPoint(2, 2)));
    Form->ButtonDataClick();
    WaitForWork();
    QCOMPARE(Form->Chart->Tips->MarkedRow(), 0);
  }

  void openTipFollowsALongRun()
  {
    // 63,001 rows: the run shows the network on its way, and the marked row with it.
    Form->EditPo->setText(QStringLiteral("0.0001"));
    Form->ButtonDataClick();
    WaitForWork();
    ShowTab(Form->Chart);
    Form->CheckBoxStart->setChecked(false);
    Form->EditPocet->setText(QStringLiteral("1000000"));
    Form->ButtonNaucitClick();
    const QString before = TipAfterMove(Form->Chart, ChartPoint(3, 0));
    const int row = Form->Chart->Tips->MarkedRow();
    QCOMPARE(before.section(QLatin1Char('\n'), 0, 0), QStringLiteral("X: ") + Cell("X", row));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::text() != before, 10000);
    QVERIFY(Form->Run->Running());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("X: %1\nY: %2\nY out: %3\nChyba: %4")
                 .arg(Cell("X", row), Cell("Y", row), Cell("Y out", row), Cell("Chyba", row)));
    Form->ButtonZastavitClick();
    WaitForRunEnd();
  }

  void networkTipSaysWeightBiasAndOutputForTheMarkedRow()
  {
    ShowTab(Form->NetView);
    KnownSmallNetwork();
    NetworkView &view = *Form->NetView;
    QCOMPARE(TipAfterMove(&view, view.SynapseMiddle(1, 1, 0)),
             QStringLiteral("Synapse z neuronu 1 vrstvy 1 do neuronu 2 vrstvy 2\nVáha: -0.9"));
    QCOMPARE(TipAfterMove(&view, view.NeuronCentre(1, 1)),
             QStringLiteral("Neuron 2 vrstvy 2\nBias: -0.9\nAktivace: logistická"));
    QCOMPARE(TipAfterMove(&view, view.NeuronCentre(0, 0)),
             QStringLiteral("Neuron 1 vrstvy 1 (vstup)"));
    QVERIFY(TipClosesAfterMove(&view, QPointF(view.width() / 2.0, view.height() - 2)));

    // With a row marked on the Data chart: the neuron's output for its input.
    ShowTab(Form->Chart);
    TipAfterMove(Form->Chart, ChartPoint(2, 0));
    const int row = Form->Chart->Tips->MarkedRow();
    QCOMPARE(Cell("X", row), QStringLiteral("2"));
    NILO_DATA input(1), output(1);
    input.Set(0, Bench.Table.Number(Bench.Table.FindHeader("X norm"), row));
    Net.Compute(input, output);
    ShowTab(Form->NetView);
    QCOMPARE(
        TipAfterMove(&view, view.NeuronCentre(1, 0)),
        QStringLiteral("Neuron 1 vrstvy 2\nBias: 0.9\nAktivace: logistická\nVýstup pro X = 2: %1")
            .arg(ToQt(FormatReal(Net.Layers[1].Neurons[0].Output))));
    QCOMPARE(
        TipAfterMove(&view, view.NeuronCentre(2, 0)),
        QStringLiteral("Neuron 1 vrstvy 3\nBias: 0.125\nAktivace: logistická\nVýstup pro X = 2: %1")
            .arg(ToQt(FormatReal(output.Get(0)))));

    // Other activations: the tooltips name them, and the outputs follow them.
    Net.HiddenActivation = NILO_ACTIVATION::Tanh;
    Net.OutputActivation = NILO_ACTIVATION::Linear;
    view.Show(Net);
    Net.Compute(input, output);
    const double hidden = Net.Layers[1].Neurons[0].Output;
    QCOMPARE(hidden, std::tanh(Net.Layers[1].Neurons[0].Sum));
    QCOMPARE(TipAfterMove(&view, view.NeuronCentre(1, 0)),
             QStringLiteral("Neuron 1 vrstvy 2\nBias: 0.9\nAktivace: tanh\nVýstup pro X = 2: %1")
                 .arg(ToQt(FormatReal(hidden))));
    QCOMPARE(output.Get(0), Net.Layers[2].Neurons[0].Sum);
    QCOMPARE(
        TipAfterMove(&view, view.NeuronCentre(2, 0)),
        QStringLiteral("Neuron 1 vrstvy 3\nBias: 0.125\nAktivace: lineární\nVýstup pro X = 2: %1")
            .arg(ToQt(FormatReal(output.Get(0)))));
  }

  void curveTipSaysTheNearestPointAndItsSeries()
  {
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("2"));
    Train(QStringLiteral("3"));
    ShowTab(Form->Curve);
    LearningCurve &curve = *Form->Curve;
    curve.replot();
    // The untrained network's point, then one per run.
    const QPointF last = CurvePoints(curve)[2];
    QCOMPARE(last.x(), 320.0);
    const QPointF third = curve.graph(0)->coordsToPixels(last.x(), last.y());
    // The current series is named by its settings, as in the legend.
    QVERIFY(curve.graph(0)->name().startsWith(QStringLiteral("1-8-1, 0.1/0.5")));
    QCOMPARE(TipAfterMove(&curve, third + QPointF(3, -2)),
             QStringLiteral("%1\nCelkem vzorů: 320\nChyba: %2")
                 .arg(curve.graph(0)->name(), ToQt(FormatReal(last.y()))));
    // A series laid over the curve is named by its graph.
    QCPGraph *other = curve.addGraph();
    other->setName(QStringLiteral("Jiná řada"));
    other->addData(300, last.y());
    curve.replot();
    QVERIFY(TipAfterMove(&curve, curve.graph(0)->coordsToPixels(300, last.y()))
                .startsWith(QStringLiteral("Jiná řada\nCelkem vzorů: 300\n")));
    // Far from every point nothing.
    QVERIFY(TipClosesAfterMove(&curve, curve.axisRect()->bottomLeft() + QPoint(2, -2)));
  }

  void logAxisLabels_data()
  {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("four decades") << 1e-4 << 1.0
                                  << QStringList{"0.0001", "0.001", "0.01", "0.1", "1"};
    QTest::newRow("within one decade")
        << 0.02 << 0.05 << QStringList{"0.01", "0.02", "0.05", "0.1"};
    QTest::newRow("one and a half decades")
        << 0.003 << 0.08 << QStringList{"0.005", "0.01", "0.02", "0.05"};
  }

  void logAxisLabels()
  {
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(QStringList, labels);
    ShowTab(Form->Curve);
    Form->Curve->Add({100, 0, 0, high});
    Form->Curve->Add({200, 0, 0, low});
    Form->Curve->replot();
    QCOMPARE(LabelsInView(Form->Curve->yAxis), labels);
  }

  void logAxisOfManyDecadesStaysReadable()
  {
    ShowTab(Form->Curve);
    Form->Curve->Add({100, 0, 0, 1});
    Form->Curve->Add({200, 0, 0, 1e-40});
    Form->Curve->replot();
    const QVector<double> ticks = Form->Curve->yAxis->tickVector();
    int inView = 0;
    for (double tick : ticks)
      if (Form->Curve->yAxis->range().contains(tick)) {
        ++inView;
        const double decade = std::log10(tick);
        QVERIFY(std::abs(decade - std::round(decade)) < 1e-9);
      }
    QVERIFY(inView >= 5);
    QVERIFY(inView <= 13);
  }

  // However far the user zooms, the error axis keeps three labels or more, none alike.
  void zoomedLogAxisKeepsThreeLabels_data()
  {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("two decades") << 0.015 << 1.5;
    QTest::newRow("between 2 and 5") << 0.021 << 0.049;
    QTest::newRow("part of a decade") << 0.3 << 0.9;
    QTest::newRow("a hundredth of a decade") << 0.0201 << 0.0202;
    QTest::newRow("a millionth") << 1.00001 << 1.00002;
  }

  void zoomedLogAxisKeepsThreeLabels()
  {
    QFETCH(double, low);
    QFETCH(double, high);
    ShowTab(Form->Curve);
    Form->Curve->Add({100, 0, 0, 1});
    Form->Curve->Add({200, 0, 0, 0.01});
    Form->Curve->yAxis->setRange(low, high);
    Form->Curve->replot();
    const QStringList labels = LabelsInView(Form->Curve->yAxis);
    QVERIFY2(labels.size() >= 3, qPrintable(labels.join(' ')));
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    for (const QString &label : labels) {
      const double value = label.toDouble();
      QVERIFY2(value >= low && value <= high, qPrintable(label));
    }
  }

  void axesWriteNumbersAsTheTableDoes()
  {
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(",")); // the test runs under cs_CZ
    Form->CheckBoxStart->setChecked(true);
    Form->EditPocet->setText(QStringLiteral("20"));
    for (int run = 0; run < 3; ++run)
      Train(QStringLiteral("20"));
    ShowTab(Form->Chart);
    Form->Chart->replot();
    QVERIFY(LabelsInView(Form->Chart->yAxis).contains(QStringLiteral("0.5")));
    ShowTab(Form->Curve);
    Form->Curve->replot();
    QStringList all;
    for (const QCPAxis *axis : {Form->Chart->xAxis, Form->Chart->yAxis, Form->Chart->yAxis2,
                                Form->Curve->xAxis, Form->Curve->yAxis})
      all << LabelsInView(axis);
    QVERIFY(all.contains(QStringLiteral("2000"))); // samples: no group separator either
    for (const QString &label : all)
      QVERIFY2(!label.contains(QLatin1Char(',')) && !label.contains(QChar(0xA0)),
               qPrintable(label));
  }

  void denseChartKeepsTheErrorApart()
  {
    ShowTab(Form->Chart);
    QCPAxis *data = Form->Chart->yAxis, *error = Form->Chart->yAxis2;
    // A few points per pixel: the curves overlap as they are.
    Form->ButtonDataClick();
    WaitForWork();
    QVERIFY(data->range().lower > -1.2);
    // 20,000 points over a wide range are bands: "Chyba" below "Y" and "Y out".
    Form->EditDo->setText(QStringLiteral("1999.9"));
    Form->ButtonDataClick();
    WaitForWork();
    double lowestData = 1e300, highestError = -1e300;
    for (int graph : {0, 1})
      for (const QCPGraphData &point : *Form->Chart->graph(graph)->data())
        lowestData = std::min(lowestData, point.value);
    for (const QCPGraphData &point : *Form->Chart->graph(2)->data())
      highestError = std::max(highestError, point.value);
    QVERIFY(data->coordToPixel(lowestData) < error->coordToPixel(highestError));
    QVERIFY(data->range().contains(1) && error->range().lower <= highestError);
  }

  // A chart or the drawing saved as PDF shows its texts as the window does: every word on the
  // page has the size it has in one of the fonts that the window draws that picture with, and
  // every axis title and the drawing's header line are there.
  void pdfShowsTheTextsAtTheWindowsSizes_data()
  {
    QTest::addColumn<QString>("tab");
    for (const char *tab : {"Data", "Učení", "Síť"})
      QTest::newRow(tab) << QString::fromUtf8(tab);
  }

  void pdfShowsTheTextsAtTheWindowsSizes()
  {
    QFETCH(QString, tab);
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is missing: scripts/setup installs it");
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("20"));
    Train(QStringLiteral("20"));
    QWidget *page = nullptr;
    for (int i = 0; i < Form->ChartTabs->count(); ++i)
      if (Form->ChartTabs->tabText(i) == tab)
        page = Form->ChartTabs->widget(i);
    QVERIFY(page);
    ShowTab(page);

    QList<QFont> fonts;
    QStringList texts;
    QMenu *menu = Form->NetView->Menu;
    if (auto *plot = qobject_cast<QCustomPlot *>(page)) {
      menu = plot->findChild<ChartExplorer *>()->Menu;
      for (const QCPAxis *axis : plot->axisRect()->axes())
        if (axis->visible()) {
          fonts << axis->tickLabelFont() << axis->labelFont();
          texts << axis->label();
        }
      if (plot->legend->visible())
        fonts << plot->legend->font();
    } else {
      fonts << page->font();
      texts << Form->NetView->Caption();
    }
    const QString file = Folder.filePath(QStringLiteral("obrazek.pdf"));
    Recorder->FileAnswers << file;
    menu->actions().first()->trigger();
    QVERIFY(Recorder->Errors.isEmpty());

    QList<PDF_WORD> words;
    QCOMPARE(PdfWords(file, words), QSizeF(page->size()));
    const QRectF onPage(QPointF(), QSizeF(page->size()));
    QStringList found;
    for (const PDF_WORD &word : words) {
      QVERIFY2(std::any_of(fonts.begin(), fonts.end(),
                           [&word](const QFont &font) { return DrawnIn(word, font); }),
               qPrintable(QStringLiteral("%1 in %2 x %3")
                              .arg(word.Text)
                              .arg(word.Box.width())
                              .arg(word.Box.height())));
      QVERIFY2(onPage.contains(word.Box), qPrintable(word.Text));
      found << word.Text;
    }
    for (const QString &word :
         texts.join(QLatin1Char(' ')).split(QRegularExpression(QStringLiteral("\\s+"))))
      QVERIFY2(found.contains(word), qPrintable(word));
  }

  void drawingIsSavedAsPngOrPdf_data()
  {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("PNG") << "sit.png"
                         << "sit.png" << QByteArray("\x89PNG");
    QTest::newRow("PDF") << "sit.pdf"
                         << "sit.pdf" << QByteArray("%PDF");
    QTest::newRow("no extension") << "sit"
                                  << "sit.png" << QByteArray("\x89PNG");
  }

  void drawingIsSavedAsPngOrPdf()
  {
    QFETCH(QString, asked);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    ShowTab(Form->NetView);
    KnownSmallNetwork();
    Recorder->FileAnswers << Folder.filePath(asked);
    Form->NetView->Menu->actions().first()->trigger();
    QCOMPARE(Form->NetView->Menu->actions().first()->text(), QStringLiteral("Uložit graf jako..."));
    const QByteArray bytes = FileBytes(Folder.filePath(written));
    QVERIFY(bytes.startsWith(magic));
    QVERIFY(Recorder->Errors.isEmpty());
    if (magic.startsWith("\x89PNG")) {
      QImage saved;
      QVERIFY(saved.loadFromData(bytes));
      QCOMPARE(saved.size(), Form->NetView->size());
      const QPointF middle = Form->NetView->SynapseMiddle(1, 1, 0);
      QCOMPARE(SignOf(saved.pixel(Pixel(middle))), -1);
    }
    Recorder->FileAnswers << Folder.filePath(QStringLiteral("no such folder/sit.png"));
    Form->NetView->Menu->actions().first()->trigger();
    QCOMPARE(Recorder->Errors.size(), 1);
  }
};

NILO_WINDOW_TEST_MAIN(InsideTest)
#include "app_inside_test.moc"
