// A training run while the window answers: stopping it, closing the window, the locked
// controls, input that must not be carried out later, the progress, the learning curve; and
// the table, the chart and the labels agreeing after any generation.
#include "app_support.h"

#include "DataSet.h"
#include "Fields.h"
#include "LearningCurve.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <qcustomplot.h>

namespace
{
// A click on `widget` as the window system delivers it: queued, carried out when the event
// loop next runs.
void PostClick(QWidget *widget)
{
  const QPointF centre = QRectF(widget->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(widget,
                                new QMouseEvent(type, centre, widget->mapToGlobal(centre),
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
}

// The number after the words of "Chyba Y norm out 0.123".
double LabelNumber(const QLabel *label)
{
  return NumberIn(FromQt(label->text().section(QLatin1Char(' '), -1)));
}
} // namespace

class RunTest : public WindowFixture
{
  Q_OBJECT

  // Starts a run of a million cycles (64 rows of 1-8-1: about a quarter of a minute) and calls
  // `during` from the window's event loop once `cycles` cycles are done. The run is stopped
  // afterwards, unless `during` has ended it.
  void TrainWhile(int cycles, const std::function<void()> &during)
  {
    bool called = false;
    QTimer::singleShot(0, Form.get(), [&] {
      const auto stop = qScopeGuard([&] {
        if (Form->ButtonNaucit->text() == QStringLiteral("Zastavit"))
          Form->ButtonNaucitClick();
      });
      QTRY_VERIFY_WITH_TIMEOUT(Form->ProgressBar->value() >= cycles, 10000);
      called = true;
      during();
    });
    Train(QStringLiteral("1000000"));
    QVERIFY(called);
  }

  // The controls that could change the network, the table or the run.
  QList<QWidget *> LockedControls() const
  {
    return {Form->EditNet,       Form->ButtonBuild,  Form->BitBtnSave, Form->BitBtnLoad,
            Form->CheckBoxStart, Form->EditFce,      Form->EditOd,     Form->EditDo,
            Form->EditPo,        Form->ButtonSoubor, Form->ButtonData, Form->EditPocet,
            Form->ButtonVypocet};
  }

  // The table's data rows as the chart and the labels must show them: what an evaluation of
  // the table as it stands gives.
  void VerifyViewsShowTheTable()
  {
    StringGridData table = Form->Table;
    const EVALUATION_RESULT evaluation = EvaluateTable(Net, table);
    QCOMPARE(Column(*Form, "Y norm out"), [&] {
      QStringList texts;
      for (int row = 1; row < table.RowCount(); ++row)
        texts << ToQt(table.Cells(table.FindHeader("Y norm out"), row));
      return texts;
    }());
    QCOMPARE(Form->LabelChyba->text(), ToQt(evaluation.LabelChyba));
    QCOMPARE(Form->LabelChybaNW->text(), ToQt(evaluation.LabelChybaNW));
    const CHART_SERIES series = ChartSeriesFromTable(table);
    double CHART_POINT::*const values[] = {&CHART_POINT::Y, &CHART_POINT::YOut,
                                           &CHART_POINT::Error};
    for (int graph = 0; graph < 3; ++graph) {
      const auto data = Form->Chart->graph(graph)->data();
      QCOMPARE(data->size(), int(series.size()));
      for (int i = 0; i < data->size(); ++i) {
        QCOMPARE(data->at(i)->key, series[size_t(i)].X);
        QCOMPARE(data->at(i)->value, series[size_t(i)].*values[graph]);
      }
    }
  }

private slots:
  void init() { QVERIFY(OpenWindow()); }

  void cleanup() { CloseWindow(); }

  void stopEndsTheRunAfterItsCycle_data()
  {
    QTest::addColumn<QString>("how");
    QTest::newRow("Zastavit") << "button";
    QTest::newRow("Esc") << "escape";
  }

  void stopEndsTheRunAfterItsCycle()
  {
    QFETCH(QString, how);
    const QString labelBefore = Form->LabelChybaNW->text();
    TrainWhile(3, [&] {
      QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Zastavit"));
      if (how == QLatin1String("button"))
        QTest::mouseClick(Form->ButtonNaucit, Qt::LeftButton);
      else
        QTest::keyClick(Form.get(), Qt::Key_Escape);
    });
    // Every cycle begun was finished: the steps are whole cycles over the 64 rows.
    const int cycles = Form->ProgressBar->value();
    QVERIFY(cycles >= 3 && cycles < 1000000);
    QCOMPARE(Net.SampleCount, cycles * 64.0);
    QCOMPARE(Form->LabelCelkem->text(), QString::number(cycles * 64));
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Zastaveno: Cyklus %1/1000000").arg(cycles));
    // The run ended as every run does: evaluated, and the next run goes on from here.
    QVERIFY(Form->LabelChybaNW->text() != labelBefore);
    VerifyViewsShowTheTable();
    QVERIFY(!Form->CheckBoxStart->isChecked());
    Train(QStringLiteral("1"));
    QCOMPARE(Net.SampleCount, (cycles + 1) * 64.0);
    QVERIFY(Recorder->Errors.isEmpty());
  }

  void closingTheWindowStopsTheRunAndCloses()
  {
    TrainWhile(2, [&] {
      Form->close();
      // The window stays until the cycle in progress is done.
      QVERIFY(Form->isVisible());
    });
    QVERIFY(!Form->isVisible());
    const int cycles = Form->ProgressBar->value();
    QVERIFY(cycles < 1000000);
    QCOMPARE(Form->LabelCelkem->text(), QString::number(cycles * 64));
  }

  void controlsAreLockedDuringTheRunOnly()
  {
    for (QWidget *control : LockedControls())
      QVERIFY(control->isEnabled());
    TrainWhile(1, [&] {
      for (QWidget *control : LockedControls())
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
      // The run can be stopped, Auto unticked, the table and the chart looked at.
      for (QWidget *control :
           {static_cast<QWidget *>(Form->ButtonNaucit), static_cast<QWidget *>(Form->CheckBoxAuto),
            static_cast<QWidget *>(Form->StringGridData), static_cast<QWidget *>(Form->ChartTabs)})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
      // Handlers called by other ways (shortcuts, dropped files) leave the network alone.
      const int synapses = Net.SynapseCount;
      Form->EditNet->setText(QStringLiteral("1-3-1"));
      Form->ButtonBuildClick();
      Form->ButtonDataClick();
      QCOMPARE(Net.SynapseCount, synapses);
    });
    for (QWidget *control : LockedControls())
      QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Naučit"));
    QCOMPARE(Form->LabelSynapse->text(), QStringLiteral("Synapse 16"));
  }

  void inputMadeDuringARunIsNotCarriedOutAfterwards()
  {
    // Clicks that wait in the queue while the run starts: "Vytvořit síť" would start over,
    // "Nová data" regenerate from the new formula.
    Form->EditFce->setText(QStringLiteral("y=x"));
    PostClick(Form->ButtonBuild);
    PostClick(Form->ButtonData);
    Train(QStringLiteral("50"));
    QTest::qWait(200);
    QCOMPARE(Net.SampleCount, 50 * 64.0);
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("3200"));
    QCOMPARE(Form->Table.RowCount(), 65); // still y=sin(x) from 0 to 6.3
    QCOMPARE(Column(*Form, "Y").at(10), QStringLiteral("0.8414709848"));
  }

  void autoTicksNeitherStopNorStartRunsDuringOne()
  {
    Form->CheckBoxAuto->setChecked(true);
    TrainWhile(1, [&] {
      // Three ticks fall due; a tick that went to "Naučit" would stop the run.
      const int before = Form->ProgressBar->value();
      QTest::qWait(350);
      QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Zastavit"));
      QTRY_VERIFY(Form->ProgressBar->value() > before);
      Form->CheckBoxAuto->setChecked(false);
    });
    const double steps = Net.SampleCount;
    QCOMPARE(steps, Form->ProgressBar->value() * 64.0);
    QTest::qWait(300);
    QCOMPARE(Net.SampleCount, steps);
  }

  void progressShowsTheCycleAndTheTimeLeft()
  {
    TrainWhile(2, [&] {
      const QRegularExpression shown(QStringLiteral(
          "^Cyklus (\\d+)/1000000, zbývá (\\d+ s|\\d+ min \\d\\d s|\\d+ h \\d\\d min)$"));
      const QRegularExpressionMatch match = shown.match(Form->LabelPrubeh->text());
      QVERIFY2(match.hasMatch(), qPrintable(Form->LabelPrubeh->text()));
      QVERIFY(match.captured(1).toInt() >= 2);
      // Under the progress bar, its right edge at the bar's.
      QCOMPARE(Form->LabelPrubeh->geometry().right(), Form->ProgressBar->geometry().right());
      QVERIFY(Form->LabelPrubeh->y() >= Form->ProgressBar->geometry().bottom());
    });
    Train(QStringLiteral("7"));
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Cyklus 7/7"));
    QCOMPARE(Form->ProgressBar->value(), 7);
  }

  void failedRunUnticksAuto()
  {
    // Every run fails at once: the repetition stops at the first error.
    Form->EditPocet->setText(QStringLiteral("-5"));
    Form->CheckBoxAuto->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(Recorder->Errors.size(), 1, 3000);
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QTest::qWait(400);
    QCOMPARE(Recorder->Errors, QStringList{QStringLiteral("TProgressBar property out of range.")});
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Naučit"));
  }

  void generationShowsTheSameDataEverywhere_data()
  {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("step");
    QTest::newRow("open parenthesis") << "y=sin("
                                      << "0.1";
    QTest::newRow("no y") << "q=1"
                          << "0.1";
    QTest::newRow("error at the third point") << "y=1/(x-0.2)"
                                              << "0.1";
    QTest::newRow("X po 0") << "y=x"
                            << "0";
    QTest::newRow("missing file") << "file=/no/such/file.txt"
                                  << "0.1";
    QTest::newRow("good") << "y=x*x"
                          << "0.5";
  }

  void generationShowsTheSameDataEverywhere()
  {
    QFETCH(QString, formula);
    QFETCH(QString, step);
    Train(QStringLiteral("5")); // labels and chart of the old data, after training
    Form->EditFce->setText(formula);
    Form->EditPo->setText(step);
    Form->ButtonDataClick();
    VerifyViewsShowTheTable();
  }

  void longWorkShowsTheBusyCursorAndDropsItsInput()
  {
    // The busy cursor is up while the table is rebuilt and while it is evaluated.
    QList<bool> busy;
    const auto busyNow = [&] {
      const QCursor *cursor = QGuiApplication::overrideCursor();
      busy << (cursor && cursor->shape() == Qt::WaitCursor);
    };
    connect(Form->StringGridData->model(), &QAbstractItemModel::modelReset, Form.get(), busyNow);
    connect(Form->StringGridData->model(), &QAbstractItemModel::dataChanged, Form.get(), busyNow);
    // A click on "Auto" queued while a million points are made is dropped, not carried out
    // later.
    PostClick(Form->CheckBoxAuto);
    Form->EditDo->setText(QStringLiteral("99.99"));
    Form->EditPo->setText(QStringLiteral("0.0001"));
    Form->ButtonDataClick();
    QVERIFY(Form->Table.RowCount() > 999000);
    QCOMPARE(busy, (QList<bool>{true, true}));
    QVERIFY(!QGuiApplication::overrideCursor());
    QTest::qWait(300);
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("0"));
  }

  void windowRunLearnsAsTheTrainingLoopDoes()
  {
    // The same seed draws the same weights: the window's run and the loop alone must end
    // with the same network, to the last bit.
    SeedRandomWeights(7);
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("25"));
    NILO_NETWORK reference;
    QVERIFY(reference.Build("1-8-1"));
    SeedRandomWeights(7);
    bool start = true;
    TrainNetwork(reference, Form->Table, 25, start, {});
    QCOMPARE(Net.SampleCount, reference.SampleCount);
    NILO_DATA input(1), output(1), expected(1);
    for (double x : {0.0, 0.3, 0.77, 1.0}) {
      input.Set(0, x);
      Net.Compute(input, output);
      reference.Compute(input, expected);
      QVERIFY(output.Get(0) == expected.Get(0)); // QCOMPARE would allow a fuzzy difference
    }
  }

  void learningCurveHasAPointAfterEveryRun()
  {
    QCOMPARE(Form->ChartTabs->count(), 2);
    QCOMPARE(Form->ChartTabs->tabText(0), QStringLiteral("Data"));
    QCOMPARE(Form->ChartTabs->widget(0), Form->Chart);
    QCOMPARE(Form->ChartTabs->tabText(1), QStringLiteral("Učení"));
    QCOMPARE(Form->ChartTabs->widget(1), Form->Curve);
    QCOMPARE(Form->Curve->yAxis->scaleType(), QCPAxis::stLogarithmic);
    QVERIFY(Form->Curve->Points().isEmpty());

    // One point per run: SampleCount and the value that "Chyba Y norm out" shows.
    QList<double> errors;
    for (const char *cycles : {"3", "2", "0"}) {
      Train(QString::fromLatin1(cycles));
      errors << LabelNumber(Form->LabelChybaNW);
    }
    const QList<QPointF> points = Form->Curve->Points();
    QCOMPARE(points.size(), 3);
    const double steps[] = {192, 320, 320};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(points[i].x(), steps[i]);
      QVERIFY(std::abs(points[i].y() - errors[i]) <= 1e-9 * errors[i]);
    }

    // A start-over begins a new curve.
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("1"));
    QCOMPARE(Form->Curve->Points().size(), 1);
    QCOMPARE(Form->Curve->Points().first().x(), 64.0);

    // So do a build and a load.
    QTemporaryDir folder;
    Recorder->FileAnswers << folder.filePath(QStringLiteral("net.ini"));
    Form->BitBtnSaveClick();
    Form->ButtonBuildClick();
    QVERIFY(Form->Curve->Points().isEmpty());
    Train(QStringLiteral("1"));
    QCOMPARE(Form->Curve->Points().size(), 1);
    Recorder->FileAnswers << folder.filePath(QStringLiteral("net.ini"));
    Form->BitBtnLoadClick();
    QVERIFY(Form->Curve->Points().isEmpty());
    QVERIFY(Recorder->Errors.isEmpty());
  }

  void longRunAddsCurvePointsOnItsWay()
  {
    QElapsedTimer running;
    int pointsDuring = 0;
    TrainWhile(1, [&] {
      running.start();
      QTRY_VERIFY_WITH_TIMEOUT(Form->Curve->Points().size() >= 2, 5000);
      pointsDuring = Form->Curve->Points().size();
    });
    // At most one point every half second, at whole cycles, rising SampleCount; then the
    // point of the evaluation that ended the run.
    QVERIFY(pointsDuring <= running.elapsed() / 500 + 2);
    const QList<QPointF> points = Form->Curve->Points();
    QCOMPARE(points.size(), pointsDuring + 1);
    for (int i = 0; i < points.size(); ++i) {
      QCOMPARE(std::fmod(points[i].x(), 64.0), 0.0);
      if (i > 0)
        QVERIFY(points[i].x() > points[i - 1].x());
    }
    QCOMPARE(points.last().x(), Net.SampleCount);
  }
};

NILO_WINDOW_TEST_MAIN(RunTest)
#include "app_run_test.moc"
