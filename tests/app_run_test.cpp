// A training run while the window answers: stopping it at once, closing the window, the
// commands that wait during a run, input that must not be carried out later, the progress and
// the network shown on the way, the learning curve; and the table, the chart and the labels
// agreeing after any generation.
#include "app_support.h"

#include "ChartExplorer.h"
#include "Evaluation.h"
#include "LearningCurve.h"
#include "Numbers.h"
#include "Training.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <cmath>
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

// The whole cycles that the progress label shows ("Cyklus 12/1000, ..."); -1 when none.
int CyclesShown(const TFormBase &form)
{
  static const QRegularExpression cycle(QStringLiteral("Cyklus (\\d+)/"));
  const QRegularExpressionMatch match = cycle.match(form.LabelPrubeh->text());
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class RunTest : public WindowFixture
{
  Q_OBJECT

  // Starts a run of a million cycles (64 rows of 1-8-1: about a quarter of a minute) and calls
  // `during` once `cycles` cycles are done. The run is stopped afterwards, unless `during` has
  // ended it, and has ended when this returns.
  void TrainWhile(int cycles, const std::function<void()> &during)
  {
    Form->EditPocet->setText(QStringLiteral("1000000"));
    Form->ButtonNaucitClick();
    QVERIFY(Form->Run->Running());
    const auto stop = qScopeGuard([&] {
      Form->Run->Stop();
      WaitForRunEnd();
    });
    QTRY_VERIFY_WITH_TIMEOUT(CyclesShown(*Form) >= cycles, 10000);
    during();
  }

  // A sweep of `rows` rows of y=sin(x) and the network `shape`.
  void LargeTable(int rows, const char *shape)
  {
    Form->EditDo->setText(QString::number((rows - 1) * 0.1, 'f', 1));
    Form->EditNet->setText(QLatin1String(shape));
    Form->ButtonBuildClick();
    WaitForWork();
    QCOMPARE(Bench.Table.RowCount() - 1, rows);
  }

  // The commands that could change the network, the table or the run, and the edits that
  // feed them.
  QList<QAction *> WaitingCommands() const
  {
    return {Form->ActionBuild,   Form->ActionData, Form->ActionSoubor, Form->ActionNaucit,
            Form->ActionVypocet, Form->ActionSave, Form->ActionLoad};
  }
  QList<QWidget *> WaitingControls() const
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
    DATA_TABLE table = Bench.Table;
    const EVALUATION_RESULT evaluation = EvaluateTable(Net, table);
    QCOMPARE(Column("Y norm out"), [&] {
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

  void stopEndsTheRunBeforeItsNextStep_data()
  {
    QTest::addColumn<QString>("how");
    QTest::newRow("Zastavit") << "button";
    QTest::newRow("Esc") << "escape";
  }

  void stopEndsTheRunBeforeItsNextStep()
  {
    QFETCH(QString, how);
    const QString labelBefore = Form->LabelChybaNW->text();
    int cycles = 0;
    TrainWhile(3, [&] {
      QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Zastavit"));
      QCOMPARE(Form->ButtonNaucit->toolTip(), QStringLiteral("Zastavit (Esc)"));
      if (how == QLatin1String("button"))
        QTest::mouseClick(Form->ButtonNaucit, Qt::LeftButton);
      else
        QTest::keyClick(Form.get(), Qt::Key_Escape);
      WaitForRunEnd();
      cycles = CyclesShown(*Form);
    });
    // The steps made are counted, whole cycles or not; the label names the whole ones.
    QVERIFY(cycles >= 3 && cycles < 1000000);
    QVERIFY(Net.SampleCount >= cycles * 64.0 && Net.SampleCount < (cycles + 1) * 64.0);
    QCOMPARE(Form->LabelCelkem->text(), ToQt(FormatSampleCount(Net.SampleCount)));
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Zastaveno: Cyklus %1/1000000").arg(cycles));
    // The run ended as every run does: evaluated, and the next run goes on from here.
    QVERIFY(Form->LabelChybaNW->text() != labelBefore);
    VerifyViewsShowTheTable();
    QVERIFY(!Form->CheckBoxStart->isChecked());
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Naučit"));
    const double steps = Net.SampleCount;
    Train(QStringLiteral("1"));
    QCOMPARE(Net.SampleCount, steps + 64);
    QVERIFY(Recorder->Errors.isEmpty());
  }

  void stopOnALargeTableDoesNotWaitForTheCycle()
  {
    // 200,000 rows of 1-64-64-1: a cycle lasts about a second; the stop comes in the first one.
    LargeTable(200000, "1-64-64-1");
    QStringList progress;
    connect(Form->Run, &TrainingRun::Progress, Form.get(),
            [&](int, const QString &text) { progress << text; });
    Form->EditPocet->setText(QStringLiteral("5"));
    Form->ButtonNaucitClick();
    QTest::qWait(300);
    QTest::mouseClick(Form->ButtonNaucit, Qt::LeftButton);
    WaitForRunEnd();
    // Stopped between two rows of a cycle, all steps counted.
    QVERIFY(Net.SampleCount > 0);
    QVERIFY(std::fmod(Net.SampleCount, 200000.0) != 0);
    QCOMPARE(Form->LabelCelkem->text(), ToQt(FormatSampleCount(Net.SampleCount)));
    const int cycles = int(Net.SampleCount / 200000);
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Zastaveno: Cyklus %1/5").arg(cycles));
    // The evaluation that ends the run said so while it lasted.
    QVERIFY(progress.contains(QStringLiteral("Cyklus %1/5, vyhodnocuji…").arg(cycles)));
    VerifyViewsShowTheTable();
  }

  // "Celkem vzorů" follows the run: within a cycle too, a cycle of a large table lasting long.
  void sampleCountFollowsTheRun()
  {
    LargeTable(200000, "1-64-64-1"); // a cycle lasts about a second
    Form->CheckBoxStart->setChecked(false);
    const double before = Net.SampleCount;
    Form->EditPocet->setText(QStringLiteral("5"));
    Form->ButtonNaucitClick();
    QTRY_VERIFY_WITH_TIMEOUT(LabelNumber(Form->LabelCelkem) > before, 10000);
    const double shown = LabelNumber(Form->LabelCelkem);
    QVERIFY(Form->Run->Running());
    QVERIFY2(std::fmod(shown, 200000.0) != 0, qPrintable(Form->LabelCelkem->text()));
    QTRY_VERIFY_WITH_TIMEOUT(LabelNumber(Form->LabelCelkem) > shown, 10000);
    Form->ButtonZastavitClick();
    WaitForRunEnd();
    QCOMPARE(Form->LabelCelkem->text(), ToQt(FormatSampleCount(Net.SampleCount)));
  }

  void stopUnderAutoUnticksAutoAndStartsNoRun()
  {
    Form->EditPocet->setText(QStringLiteral("1000000"));
    Form->CheckBoxAuto->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(Form->Run->Running(), 2000);
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    WaitForRunEnd();
    const double steps = Net.SampleCount;
    QTest::qWait(400); // four ticks
    QVERIFY(!Form->Run->Running());
    QCOMPARE(Net.SampleCount, steps);
    QVERIFY(Form->LabelPrubeh->text().startsWith(QStringLiteral("Zastaveno: ")));
  }

  // Under Auto a run is in progress or about to start all along: from the tick of the box to
  // its untick the button reads "Zastavit", and it or Esc stops Auto between two short runs too
  // (where "Naučit" would have started one more).
  void stopUnderAutoWorksBetweenRuns_data()
  {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("betweenRuns");
    for (const char *how : {"button", "escape"}) {
      QTest::addRow("%s, before the first run", how) << how << false;
      QTest::addRow("%s, between two runs", how) << how << true;
    }
  }

  void stopUnderAutoWorksBetweenRuns()
  {
    QFETCH(QString, how);
    QFETCH(bool, betweenRuns);
    Form->EditPocet->setText(QStringLiteral("1"));
    bool pressed = false;
    const auto press = [&] {
      pressed = true;
      QVERIFY(!Form->Busy());
      QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Zastavit"));
      if (how == QLatin1String("button"))
        QTest::mouseClick(Form->ButtonNaucit, Qt::LeftButton);
      else
        QTest::keyClick(Form.get(), Qt::Key_Escape);
    };
    // At the end of a run, before the tick that starts the next.
    const QMetaObject::Connection atRunEnd = connect(Form.get(), &TFormBase::Idle, Form.get(), [&] {
      if (betweenRuns && !pressed && Net.SampleCount >= 2 * 64)
        press();
    });
    Form->CheckBoxAuto->setChecked(true);
    if (!betweenRuns)
      press(); // the first tick is up to 100 ms away
    QTRY_VERIFY_WITH_TIMEOUT(pressed, 10000);
    disconnect(atRunEnd);
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Naučit"));
    const double steps = Net.SampleCount;
    QTest::qWait(400); // four ticks
    QVERIFY(!Form->Run->Running());
    QCOMPARE(Net.SampleCount, steps);
    QVERIFY(Recorder->Errors.isEmpty());
  }

  void closingTheWindowStopsTheRunAndCloses()
  {
    Form->EditPocet->setText(QStringLiteral("1000000"));
    Form->CheckBoxAuto->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(Form->Run->Running(), 2000);
    QSignalSpy ended(Form.get(), &TFormBase::Idle);
    // The run ends before its next step, and Auto starts none after it; then the window asks
    // about the network the run leaves (Neukládat) and closes.
    QVERIFY(!Form->close());
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QVERIFY(ended.wait(5000));
    QVERIFY(Form->LabelPrubeh->text().startsWith(QStringLiteral("Zastaveno: ")));
    QTRY_VERIFY_WITH_TIMEOUT(!Form->isVisible(), 5000);
    QCOMPARE(Recorder->SaveQuestions.size(), 1);
    QTest::qWait(300);
    QVERIFY(!Form->Run->Running());
    QCOMPARE(Recorder->SaveQuestions.size(), 1);
  }

  void commandsWaitDuringTheRunOnly()
  {
    QTemporaryDir folder;
    const QString dataFile = folder.filePath(QStringLiteral("data.txt"));
    WriteFile(dataFile, "1\t2\n3\t4\n");
    for (QAction *command : WaitingCommands())
      QVERIFY(command->isEnabled());
    QVERIFY(!Form->ActionZastavit->isEnabled());
    const QString formula = Form->EditFce->text();
    TrainWhile(1, [&] {
      for (QAction *command : WaitingCommands())
        QVERIFY2(!command->isEnabled(), qPrintable(command->text()));
      for (QWidget *control : WaitingControls())
        QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
      // The run can be stopped, Auto unticked, the table and the chart looked at.
      for (QWidget *control :
           {static_cast<QWidget *>(Form->ButtonNaucit), static_cast<QWidget *>(Form->CheckBoxAuto),
            static_cast<QWidget *>(Form->StringGridData), static_cast<QWidget *>(Form->ChartTabs)})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));

      // Every way to a waiting command is refused: a click, its keys, a dropped file.
      QTest::mouseClick(Form->ButtonBuild, Qt::LeftButton);
      QTest::mouseClick(Form->ButtonData, Qt::LeftButton);
      QTest::keyClick(Form.get(), Qt::Key_F9);
      QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
      QTest::keyClick(Form.get(), Qt::Key_S, Qt::ControlModifier);
      QTest::keyClick(Form.get(), Qt::Key_F5); // neither a second run nor a stop
      QVERIFY(!DropFile(Form.get(), dataFile));
      QVERIFY(!DropFile(Form->EditFce, dataFile));
      QVERIFY(
          !DropFile(Form->StringGridData->viewport(), folder.filePath(QStringLiteral("n.ini"))));
      QCoreApplication::processEvents();
      QVERIFY(Form->Run->Running());
      QCOMPARE(Form->EditFce->text(), formula);
      QVERIFY(Recorder->FileDialogsAsked.isEmpty());
      QCOMPARE(Form->LabelSynapse->text(), QStringLiteral("Synapse 16"));
    });
    for (QAction *command : WaitingCommands())
      QVERIFY(command->isEnabled());
    for (QWidget *control : WaitingControls())
      QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));
    QVERIFY(!Form->ActionZastavit->isEnabled());
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Naučit"));
    QCOMPARE(Form->ButtonNaucit->toolTip(), QStringLiteral("Naučit (F5)"));
    QCOMPARE(Bench.Table.RowCount(), 65);
    // The same ways work once the run is over.
    QVERIFY(DropFile(Form.get(), dataFile));
    WaitForWork();
    QCOMPARE(Bench.Table.RowCount(), 3);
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
    QCOMPARE(Bench.Table.RowCount(), 65); // still y=sin(x) from 0 to 6.3
    QCOMPARE(Column("Y").at(10), QStringLiteral("0.8414709848"));
  }

  void autoTicksNeitherStopNorStartRunsDuringOne()
  {
    Form->CheckBoxAuto->setChecked(true);
    TrainWhile(1, [&] {
      // Three ticks fall due; a tick that went to "Naučit" would stop the run.
      const int before = CyclesShown(*Form);
      QTest::qWait(350);
      QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Zastavit"));
      QTRY_VERIFY(CyclesShown(*Form) > before);
      Form->CheckBoxAuto->setChecked(false);
    });
    const double steps = Net.SampleCount;
    QTest::qWait(300);
    QCOMPARE(Net.SampleCount, steps);
  }

  void progressShowsTheCycleAndTheTimeLeft()
  {
    TrainWhile(2, [&] {
      const QRegularExpression shown(QStringLiteral(
          "^Cyklus (\\d+)/1000000, zbývá (\\d+ s|\\d+ min \\d\\d s|\\d+ h \\d\\d min)"
          "(, chyba posledních kroků [-+.e0-9]+)?$"));
      const QRegularExpressionMatch match = shown.match(Form->LabelPrubeh->text());
      QVERIFY2(match.hasMatch(), qPrintable(Form->LabelPrubeh->text()));
      QVERIFY(match.captured(1).toInt() >= 2);
    });
    Train(QStringLiteral("7"));
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Cyklus 7/7"));
    QCOMPARE(Form->ProgressBar->value(), Form->ProgressBar->maximum());
  }

  void singleLongCycleShowsItsProgressAndTheTimeLeft()
  {
    // 200,000 rows of 1-64-64-1: the one cycle lasts about a second. The bar and the time left
    // count the learning steps, so they move within it.
    LargeTable(200000, "1-64-64-1");
    QList<int> bar;
    QStringList texts;
    const QMetaObject::Connection shown =
        connect(Form->Run, &TrainingRun::Progress, Form.get(), [&] {
          bar << Form->ProgressBar->value();
          texts << Form->LabelPrubeh->text();
        });
    Train(QStringLiteral("1"));
    disconnect(shown);
    const int full = Form->ProgressBar->maximum();
    const QRegularExpression during(QStringLiteral("^Cyklus 0/1, zbývá \\d+ s"));
    bool partlyFilled = false;
    for (int i = 0; i < texts.size(); ++i)
      partlyFilled =
          partlyFilled || (during.match(texts[i]).hasMatch() && bar[i] > 0 && bar[i] < full);
    QVERIFY2(partlyFilled, qPrintable(texts.join(QLatin1Char('\n'))));
    QVERIFY(std::is_sorted(bar.begin(), bar.end()));
    QCOMPARE(bar.last(), full);
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Cyklus 1/1"));
  }

  void failedRunUnticksAuto()
  {
    // Every run is refused at once: the repetition stops at the first refusal.
    Form->EditPocet->setText(QStringLiteral("-5"));
    Form->CheckBoxAuto->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(Recorder->Messages.size(), 1, 3000);
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QTest::qWait(400);
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("Počet cyklů musí být celé číslo od 0 do 2147483647.")});
    QVERIFY(Recorder->Errors.isEmpty());
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Naučit"));
  }

  void generationShowsTheSameDataEverywhere_data()
  {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("noData"); // the generation makes no point
    QTest::newRow("open parenthesis") << "y=sin("
                                      << "0.1" << true;
    QTest::newRow("no y") << "q=1"
                          << "0.1" << true;
    QTest::newRow("error at the third point") << "y=1/(x-0.2)"
                                              << "0.1" << false;
    QTest::newRow("X po 0") << "y=x"
                            << "0" << true;
    QTest::newRow("missing file") << "file=/no/such/file.txt"
                                  << "0.1" << false;
    QTest::newRow("good") << "y=x*x"
                          << "0.5" << false;
  }

  void generationShowsTheSameDataEverywhere()
  {
    QFETCH(QString, formula);
    QFETCH(QString, step);
    QFETCH(bool, noData);
    Train(QStringLiteral("5")); // labels and chart of the old data, after training
    Form->EditFce->setText(formula);
    Form->EditPo->setText(step);
    Form->ButtonDataClick();
    WaitForWork();
    VerifyViewsShowTheTable();
    // Without a point the labels show no error: a number there would be the network's answer
    // to the empty row's 0 beside "Chyba Y out 0".
    QCOMPARE(Form->LabelChybaNW->text().endsWith(QStringLiteral(" –")), noData);
    QCOMPARE(Form->LabelChyba->text().endsWith(QStringLiteral(" –")), noData);
  }

  // An evaluation writes the new answers into the chart's points in the chart's order: data
  // out of order by X, with equal X, after a run shown on its way and after "Výpočet".
  void evaluationShowsTheSameAnswersEverywhere()
  {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("unsorted.txt"));
    QByteArray lines;
    for (int row = 0; row < 20000; ++row)
      lines += QByteArray::number((row * 7919) % 5000 * 0.01) + '\t' +
               QByteArray::number(row % 13) + '\n';
    WriteFile(path, lines);
    Form->EditFce->setText(QStringLiteral("file=") + path);
    Form->ButtonDataClick();
    WaitForWork();
    VerifyViewsShowTheTable();
    TrainWhile(0, [&] { // until the chart has shown a refresh of a few rows
      QTRY_VERIFY_WITH_TIMEOUT(Form->Chart->graph(1)->dataCount() < 20000, 10000);
    });
    VerifyViewsShowTheTable();
    Net.Layers[2].Neurons[0].Bias += 0.5;
    QTest::keyClick(Form.get(), Qt::Key_F9);
    WaitForWork();
    VerifyViewsShowTheTable();
  }

  void windowRunLearnsAsTheTrainingLoopDoes_data()
  {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cycles");
    QTest::newRow("short run") << 64 << 25;
    // Long enough to be shown on its way: the answers asked for between steps change nothing.
    QTest::newRow("run shown on its way") << 20000 << 1000;
  }

  void windowRunLearnsAsTheTrainingLoopDoes()
  {
    QFETCH(int, rows);
    QFETCH(int, cycles);
    if (rows != 64)
      LargeTable(rows, "1-8-1");
    // The same seed draws the same weights: the window's run and the loop alone must end
    // with the same network, to the last bit.
    SeedRandomWeights(7);
    Form->CheckBoxStart->setChecked(true);
    int refreshes = 0;
    connect(Form->Run, &TrainingRun::Answered, Form.get(), [&] { ++refreshes; });
    Train(QString::number(cycles));
    QVERIFY(rows == 64 || refreshes > 0);
    NILO_NETWORK reference;
    QVERIFY(reference.Build("1-8-1"));
    SeedRandomWeights(7);
    bool start = true;
    TRAINING_SETTINGS settings;
    settings.Seed = Bench.LastSeed; // the seed the window's start-over recorded
    QVERIFY(settings.Seed);
    TrainNetwork(reference, TrainingData(Bench.Table, {}), cycles, start, {}, nullptr, settings);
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
    QCOMPARE(Form->ChartTabs->count(), 5);
    QCOMPARE(Form->ChartTabs->tabText(0), QStringLiteral("Data"));
    QCOMPARE(Form->ChartTabs->widget(0), Form->Chart);
    QCOMPARE(Form->ChartTabs->tabText(1), QStringLiteral("Učení"));
    QCOMPARE(Form->ChartTabs->widget(1), Form->Curve);
    QCOMPARE(Form->Curve->yAxis->scaleType(), QCPAxis::stLogarithmic);
    QVERIFY(CurvePoints(*Form->Curve).isEmpty());

    // The first run of the series starts over: its first point is the untrained network's, the
    // weights drawn from the seed it recorded, at 0 samples.
    QVERIFY(Form->CheckBoxStart->isChecked());
    QList<double> errors;
    for (const char *cycles : {"3", "2", "0"}) {
      Train(QString::fromLatin1(cycles));
      errors << LabelNumber(Form->LabelChybaNW);
    }
    NILO_NETWORK drawn;
    drawn.Build(Net.Shape);
    SeedRandomWeights(*Bench.LastSeed);
    drawn.RandomizeWeights();
    errors.prepend(MeanNormalisedError(drawn, TrainingData(Bench.Table, {})));

    // Then one point per run: SampleCount and the value that "Chyba Y norm out" shows.
    const QList<QPointF> points = CurvePoints(*Form->Curve);
    QCOMPARE(points.size(), 4);
    const double steps[] = {0, 192, 320, 320};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(points[i].x(), steps[i]);
      QVERIFY(std::abs(points[i].y() - errors[i]) <= 1e-9 * errors[i]);
    }

    // A start-over begins a new curve.
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("1"));
    QCOMPARE(CurvePoints(*Form->Curve).size(), 2);
    QCOMPARE(CurvePoints(*Form->Curve).first().x(), 0.0);
    QCOMPARE(CurvePoints(*Form->Curve).last().x(), 64.0);

    // So do a build and a load.
    QTemporaryDir folder;
    Recorder->FileAnswers << folder.filePath(QStringLiteral("net.ini"));
    Form->BitBtnSaveClick();
    Form->ButtonBuildClick();
    WaitForWork();
    QVERIFY(CurvePoints(*Form->Curve).isEmpty());
    Train(QStringLiteral("1"));
    QCOMPARE(CurvePoints(*Form->Curve).size(), 2);
    Recorder->FileAnswers << folder.filePath(QStringLiteral("net.ini"));
    Form->BitBtnLoadClick();
    WaitForWork();
    QVERIFY(CurvePoints(*Form->Curve).isEmpty());
    QVERIFY(Recorder->Errors.isEmpty());

    // A loaded network goes on: its series starts where the file left it, with the error the
    // label showed after the load.
    const double loadedError = LabelNumber(Form->LabelChybaNW);
    Train(QStringLiteral("1"));
    const QList<QPointF> loaded = CurvePoints(*Form->Curve);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.first().x(), 64.0);
    QVERIFY(std::abs(loaded.first().y() - loadedError) <= 1e-9 * loadedError);
    QCOMPARE(loaded.last().x(), 128.0);
  }

  void longRunAddsCurvePointsOnItsWay()
  {
    QElapsedTimer running;
    int pointsDuring = 0;
    TrainWhile(1, [&] {
      running.start();
      QTRY_VERIFY_WITH_TIMEOUT(CurvePoints(*Form->Curve).size() >= 2, 5000);
      pointsDuring = CurvePoints(*Form->Curve).size();
    });
    // At most one point every half second, at whole cycles, rising SampleCount; then the
    // point of the evaluation that ended the run.
    QVERIFY(pointsDuring <= running.elapsed() / 500 + 2);
    const QList<QPointF> points = CurvePoints(*Form->Curve);
    QCOMPARE(points.size(), pointsDuring + 1);
    for (int i = 0; i < points.size(); ++i) {
      if (i + 1 < points.size())
        QCOMPARE(std::fmod(points[i].x(), 64.0), 0.0);
      if (i > 0)
        QVERIFY(points[i].x() > points[i - 1].x());
    }
    QCOMPARE(points.last().x(), Net.SampleCount);
  }

  void longRunShowsTheNetworkOnItsWay()
  {
    // 20,000 rows: more than the chart has pixel columns.
    LargeTable(20000, "1-8-1");
    const QStringList before = Column("Y norm out");
    const int shownRows =
        Form->StringGridData->rowAt(Form->StringGridData->viewport()->height() - 1);
    QVERIFY(shownRows > 3);
    TrainWhile(0, [&] {
      // The error shown on the way is the steps' own, named so: not the network's.
      QTRY_VERIFY_WITH_TIMEOUT(
          Form->LabelPrubeh->text().contains(QStringLiteral(", chyba posledních kroků ")), 5000);
      // The rows in view and the chart show the network as it stands; the rest of the table
      // waits for the evaluation that ends the run.
      const QStringList during = Column("Y norm out");
      for (int row = 0; row <= shownRows; ++row)
        QVERIFY2(during[row] != before[row], qPrintable(QString::number(row)));
      // (Which rows a refresh picks beyond those in view depends on the chart's width: counted,
      // not named.)
      int changed = 0;
      for (int row = 0; row < during.size(); ++row)
        changed += during[row] != before[row];
      QVERIFY2(changed < during.size() / 4, qPrintable(QString::number(changed)));
      // The axis rectangle narrows when wider tick labels come with new values: the chart's
      // own width bounds every width the rows were picked for.
      const int columns = Form->Chart->axisRect()->width();
      QVERIFY(Form->Chart->graph(1)->dataCount() <= Form->Chart->width() + shownRows + 1);
      QVERIFY(Form->Chart->graph(1)->dataCount() >= columns / 2);
      QCOMPARE(Form->Chart->graph(0)->dataCount(), 20000);
      const double error = Form->LabelPrubeh->text().section(QLatin1Char(' '), -1).toDouble();
      QVERIFY(error > 0 && error < 1);
    });
    QCOMPARE(Form->Chart->graph(1)->dataCount(), 20000);
    VerifyViewsShowTheTable();
  }

  void curveKeepsTheUsersZoomUnderAuto()
  {
    Train(QStringLiteral("3"));
    Train(QStringLiteral("3"));
    Form->ChartTabs->setCurrentWidget(Form->Curve);
    QCPAxis *x = Form->Curve->xAxis;
    const QCPRange full = x->range();
    // A wheel turn over the curve zooms in.
    const QPoint middle = Form->Curve->axisRect()->rect().center();
    QWheelEvent wheel(middle, Form->Curve->mapToGlobal(middle), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Form->Curve, &wheel);
    const QCPRange zoomed = x->range();
    QVERIFY(zoomed.size() < full.size());

    const int points = int(CurvePoints(*Form->Curve).size());
    Form->CheckBoxAuto->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(CurvePoints(*Form->Curve).size() >= points + 3, 5000);
    Form->CheckBoxAuto->setChecked(false);
    WaitForRunEnd();
    QCOMPARE(x->range(), zoomed);

    // A double-click shows every point again, and the next run keeps them all in view.
    Form->Curve->View->ShowFullView();
    Train(QStringLiteral("3"));
    QVERIFY(x->range().contains(CurvePoints(*Form->Curve).last().x()));
    QVERIFY(x->range().contains(CurvePoints(*Form->Curve).first().x()));
  }

  // The progress takes the tab row's width beside the titles: a common text shows whole, the
  // longest ones are cut to it with the whole text in the tooltip, and in a wider window they
  // show whole.
  void progressLabelFitsBesideTheOtherControls()
  {
    // The longest texts a run shows: nine-digit counts, hours left, an error.
    const QString longest[] = {
        QStringLiteral(
            "Cyklus 999999999/999999999, zbývá 999 h 59 min, chyba posledních kroků 0.0001234"),
        QStringLiteral("Zastaveno: Cyklus 999999999/999999999"),
        QStringLiteral("Cyklus 999999999/999999999, zastavuji…")};
    ElidedLabel *label = Form->LabelPrubeh;
    label->setText(
        QStringLiteral("Cyklus 5000/10000, zbývá 12 min, chyba posledních kroků 0.01234"));
    QCOMPARE(label->ShownText(), label->text());
    for (const QString &text : longest) {
      label->setText(text);
      QVERIFY2(label->ShownSize().width() <= label->width(), qPrintable(text));
      if (label->ShownText() == text)
        continue;
      QVERIFY(label->ShownText().endsWith(QChar(0x2026)));
      QVERIFY(text.startsWith(label->ShownText().chopped(1)));
      QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
      QCoreApplication::sendEvent(label, &help);
      QVERIFY2(QToolTip::text().startsWith(text + QStringLiteral("\n\nChyba posledních kroků")),
               qPrintable(QToolTip::text()));
      QToolTip::hideText();
    }
    QVERIFY(label->isVisible());
    const QRect place(label->mapTo(Form.get(), QPoint(0, 0)), label->size());
    const QRect text = place.adjusted(0, 0, -label->contentsMargins().right(), 0);
    QVERIFY(Form->rect().contains(text));
    // Clear of every control of the window, and of the chart's tabs.
    for (QWidget *control : Form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
      if (control != Form->ChartTabs && control->isVisible())
        QVERIFY2(!control->geometry().intersects(place), qPrintable(control->objectName()));
    const QTabBar *tabs = Form->ChartTabs->tabBar();
    for (int tab = 0; tab < tabs->count(); ++tab)
      QVERIFY(
          !QRect(tabs->mapTo(Form.get(), tabs->tabRect(tab).topLeft()), tabs->tabRect(tab).size())
               .intersects(place));
    // Its text's right edge at the table's.
    QCOMPARE(text.right(), Form->StringGridData->geometry().right());

    // A wider window gives the progress the width it gains.
    const int before = label->width();
    Form->resize(Form->width() + 200, Form->height());
    QCOMPARE(label->width(), before + 200);
    for (const QString &text : longest) {
      label->setText(text);
      QCOMPARE(label->ShownText(), text);
    }
  }
};

NILO_WINDOW_TEST_MAIN(RunTest)
#include "app_run_test.moc"
