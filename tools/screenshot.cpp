// Draws the window as it stands after start-up (and, with more file names, after one training
// run, with the learning curve after Auto has run a while, during a long run on a table of
// 63,001 rows, shown on its way and about to be stopped, with two series of runs compared in the
// learning curve, then the "Síť" tab of a trained 1-8-1 network, the tooltip of a row of the Data
// chart, the "Síť" tab of 1-256-256-1, two methods compared in the learning curve over the
// seconds of training, the "Diagnostika" tab of a trained 1-8-1 network with a fifth of the rows
// held out, the curves of a trained 1-8-1 network's hidden neurons, and a sweep in "Pokusy"
// sorted by its error with the curves of its best lines laid over each other in "Učení") into PNG
// files, on Qt's offscreen platform.
#include "Application.h"
#include "Base.h"
#include "DataChart.h"
#include "DiagnosticsView.h"
#include "DriverWaits.h"
#include "ExperimentLog.h"
#include "LearningCurve.h"
#include "NetworkView.h"
#include "SweepDialog.h"
#include "TrainingRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <cstdio>
#include <qcustomplot.h>
#include <utility>

int main(int argc, char *argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2) {
    std::fprintf(stderr, "usage: nilo_screenshot start-up.png [after-training.png "
                         "[learning-curve.png [stopping.png [experiments.png [network.png "
                         "[tooltip.png [network-large.png [methods.png [diagnostics.png "
                         "[neuron-curves.png [sweep.png [sweep-curves.png]]]]]]]]]]]]\n");
    return 2;
  }
  NiloApplication application(argc, argv);
  TFormBase form;
  form.resize(720, 786); // the form's size, as a desktop shows it (the offscreen screen is lower)
  form.show();
  WaitForWork(form);
  // A network of `shape` built, and one run of `cycles` cycles, each waited for.
  const auto build = [&](const QString &shape) {
    form.EditNet->setText(shape);
    form.ButtonBuildClick();
    WaitForWork(form);
  };
  const auto train = [&](const QString &cycles) {
    form.EditPocet->setText(cycles);
    form.ButtonNaucitClick();
    WaitForWork(form);
  };
  const auto save = [&](const char *name) {
    QCoreApplication::processEvents();
    return form.grab().save(QString::fromLocal8Bit(name));
  };
  bool saved = save(argv[1]);
  if (saved && argc > 2) {
    form.ButtonNaucitClick();
    WaitForWork(form);
    saved = save(argv[2]);
  }
  if (saved && argc > 3) {
    // Auto for a few seconds, then the run in progress ends.
    form.CheckBoxAuto->setChecked(true);
    RunFor(4000);
    form.CheckBoxAuto->setChecked(false);
    WaitForWork(form);
    form.ChartTabs->setCurrentIndex(1);
    saved = save(argv[3]);
  }
  if (saved && argc > 4) {
    // A long run on a large table, drawn while it goes and shows the network on its way; then
    // "Zastavit".
    form.EditPo->setText(QStringLiteral("0.0001"));
    form.ButtonDataClick();
    WaitForWork(form);
    form.ChartTabs->setCurrentIndex(0);
    form.CheckBoxStart->setChecked(true);
    form.EditPocet->setText(QStringLiteral("1000000"));
    form.ButtonNaucitClick();
    RunFor(2500);
    saved = save(argv[4]);
    form.ButtonNaucit->click();
    WaitForWork(form);
  }
  if (saved && argc > 5) {
    // Two series from the same start, learning rate 0.1 against 0.5, with a fifth of the rows
    // held out: the second series' curve with the first one ticked in "Pokusy".
    form.EditPo->setText(QStringLiteral("0.1"));
    form.ButtonBuildClick();
    WaitForWork(form);
    form.EditTestovaci->setText(QStringLiteral("20"));
    form.CheckBoxStejnyStart->setChecked(true);
    form.EditPocet->setText(QStringLiteral("300"));
    for (const char *rate : {"0.1", "0.5"}) {
      form.EditRychlost->setText(QString::fromLatin1(rate));
      form.CheckBoxStart->setChecked(true);
      for (int run = 0; run < 8; ++run) {
        form.ButtonNaucitClick();
        WaitForWork(form);
      }
    }
    form.Pokusy->SetTicked(int(form.Pokusy->Lines().size()) - 2, true); // the rate of 0.1
    form.ChartTabs->setCurrentIndex(1);
    saved = save(argv[5]);
  }
  if (saved && argc > 6) {
    // A 1-8-1 network trained a while on the default data, with the default settings.
    form.EditTestovaci->setText(QStringLiteral("0"));
    form.EditRychlost->setText(QStringLiteral("0.1"));
    form.CheckBoxStejnyStart->setChecked(false);
    form.EditPo->setText(QStringLiteral("0.1"));
    build(QStringLiteral("1-8-1"));
    train(QStringLiteral("3000"));
    form.ChartTabs->setCurrentWidget(form.NetView);
    saved = save(argv[6]);
  }
  if (saved && argc > 7) {
    // The mouse over the Data chart at X = 2: the row's values beside a marker on the curve.
    form.ChartTabs->setCurrentWidget(form.Chart);
    QCoreApplication::processEvents();
    const QPoint at(int(form.Chart->xAxis->coordToPixel(2.0)),
                    int(form.Chart->yAxis->coordToPixel(0.0)));
    QMouseEvent move(QEvent::MouseMove, at, form.Chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(form.Chart, &move);
    RunFor(300);
    // The tooltip is a window of its own: drawn over the window's picture where it shows.
    QPixmap picture = form.grab();
    for (QWidget *window : QApplication::topLevelWidgets())
      if (window->inherits("QTipLabel") && window->isVisible()) {
        QPainter painter(&picture);
        painter.drawPixmap(window->pos() - form.mapToGlobal(QPoint()), window->grab());
      }
    saved = picture.save(QString::fromLocal8Bit(argv[7]));
  }
  if (saved && argc > 8) {
    build(QStringLiteral("1-256-256-1"));
    train(QStringLiteral("20"));
    form.ChartTabs->setCurrentWidget(form.NetView);
    saved = save(argv[8]);
  }
  if (saved && argc > 9) {
    // On-line back-propagation against Levenberg–Marquardt from the same start on 1-8-1, both
    // with the choices of "Aproximace funkce", over the seconds of training: the second series'
    // curve with the first one ticked in "Pokusy".
    build(QStringLiteral("1-8-1"));
    form.Pokusy->ClearAllClick();
    form.ActionAproximace->trigger();
    form.CheckBoxStejnyStart->setChecked(true);
    const struct {
      const char *Method, *Cycles;
      int Runs;
    } series[] = {{"online", "100", 15}, {"lm", "2", 10}};
    for (const auto &[method, cycles, runs] : series) {
      form.ComboBoxMetoda->setCurrentIndex(
          form.ComboBoxMetoda->findData(QString::fromLatin1(method)));
      form.EditPocet->setText(QString::fromLatin1(cycles));
      form.CheckBoxStart->setChecked(true);
      for (int run = 0; run < runs; ++run) {
        form.ButtonNaucitClick();
        WaitForWork(form);
      }
    }
    form.Pokusy->SetTicked(0, true);
    form.Curve->SetAxis(CURVE_AXIS::Seconds);
    form.ChartTabs->setCurrentWidget(form.Curve);
    saved = save(argv[9]);
  }
  if (saved && argc > 10) {
    // The default data and learning choices, a fifth of the rows held out, 1-8-1 trained from a
    // fixed start.
    form.ActionVychozi->trigger();
    build(QStringLiteral("1-8-1"));
    form.EditTestovaci->setText(QStringLiteral("20"));
    form.CheckBoxStejnyStart->setChecked(true);
    Bench.LastSeed = 2;
    Bench.LastSeedSizes = {1, 8, 1};
    train(QStringLiteral("3000"));
    form.ChartTabs->setCurrentWidget(form.Diagnostics);
    WaitForWork(form);
    saved = save(argv[10]);
  }
  if (saved && argc > 11) {
    // A 1-8-1 network trained a while on the default data, every hidden neuron chosen: the output
    // neuron's inputs, which add up to "Y out".
    form.EditTestovaci->setText(QStringLiteral("0"));
    form.CheckBoxStejnyStart->setChecked(false);
    build(QStringLiteral("1-8-1"));
    train(QStringLiteral("3000"));
    form.ChartTabs->setCurrentWidget(form.NetView);
    QCoreApplication::processEvents();
    for (const auto &[neuron, keys] :
         {std::pair(0, Qt::NoModifier), std::pair(7, Qt::ShiftModifier)}) {
      const QPointF at = form.NetView->NeuronCentre(1, neuron);
      QMouseEvent press(QEvent::MouseButtonPress, at, form.NetView->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, keys);
      QCoreApplication::sendEvent(form.NetView, &press);
    }
    saved = save(argv[11]);
  }
  if (saved && argc > 12) {
    // A 1-8-1 network trained in ten runs of 200 cycles, then "Série pokusů..." of three shapes
    // and two rates, three starts each, ten runs of 200 cycles, sorted by "Chyba"; the best start
    // of each shape ticked.
    form.ActionVychozi->trigger();
    build(QStringLiteral("1-8-1"));
    form.Pokusy->ClearAllClick();
    form.EditPocet->setText(QStringLiteral("200"));
    for (int run = 0; run < 10; ++run) {
      form.ButtonNaucitClick();
      WaitForWork(form);
    }
    form.PokusySerieClick();
    SweepDialog &dialog = *form.DialogSerie;
    dialog.List("--shape")->setText(QStringLiteral("1-4-1 1-8-1 1-16-1"));
    dialog.List("--rate")->setText(QStringLiteral("0.1 0.5"));
    dialog.Starts->setValue(3);
    dialog.Runs->setValue(10);
    dialog.EditSeed->setText(QStringLiteral("2024"));
    form.SerieSpustitClick();
    WaitForWork(form);
    form.ChartTabs->setCurrentWidget(form.Pokusy);
    form.Pokusy->Table->sortByColumn(7, Qt::AscendingOrder);
    QStringList shapesTicked;
    for (int row = 0; row < form.Pokusy->Table->model()->rowCount(); ++row) {
      const int line = form.Pokusy->LineInRow(row);
      const QString shape = form.Pokusy->Lines()[line].Shape;
      if (form.Pokusy->IsBest(line) && !shapesTicked.contains(shape)) {
        form.Pokusy->SetTicked(line, true);
        shapesTicked << shape;
      }
    }
    saved = save(argv[12]);
    if (saved && argc > 13) {
      form.ChartTabs->setCurrentIndex(1);
      saved = save(argv[13]);
    }
  }
  if (!saved) {
    std::fprintf(stderr, "nilo_screenshot: cannot write the picture\n");
    return 1;
  }
  return 0;
}
