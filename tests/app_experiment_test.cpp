// The window's experiments: rate and momentum, held-out test rows, the same start again, a goal
// error, the validation rows and their stop, the log of runs with its overlaid curves (a series
// of one run as a marker, the legend clear of every curve), its lines removed and its columns in
// view, and the settings in the network file.
#include "app_support.h"

#include "DataTableModel.h"
#include "Evaluation.h"
#include "Experiment.h"
#include "ExperimentLog.h"
#include "LearningCurve.h"
#include "NetFile.h"
#include "Training.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <cmath>
#include <qcustomplot.h>

namespace
{
// Every weight and bias of layers 1 and up.
std::vector<double> Weights(const NILO_NETWORK &net)
{
  std::vector<double> weights;
  for (int L = 1; L < net.LayerCount; ++L)
    for (const NILO_NEURON &n : net.Layers[L].Neurons) {
      for (int k = 0; k < n.InputCount; ++k)
        weights.push_back(n.Weight[k]);
      weights.push_back(n.Bias);
    }
  return weights;
}

// The text of a cell of the log's table as it shows it.
QString Cell(const ExperimentLog *log, int row, int column)
{
  return log->Table->model()->index(row, column).data().toString();
}

// Selects these lines of the log, and only these.
void SelectLines(ExperimentLog *log, std::initializer_list<int> lines)
{
  log->Table->clearSelection();
  for (int line : lines)
    log->Table->selectionModel()->select(log->Table->model()->index(line, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
} // namespace

class ExperimentTest : public WindowFixture
{
  Q_OBJECT

  QTemporaryDir Folder;

  // The network the libraries make from the window's table with the window's last seed.
  std::vector<double> LibraryRun(const char *shape, double rate, double momentum, int cycles,
                                 const TEST_ROWS *testRows = nullptr)
  {
    NILO_NETWORK net;
    net.Build(shape);
    net.LearningRate = rate;
    net.Momentum = momentum;
    bool start = true;
    TRAINING_SETTINGS settings;
    settings.Seed = Bench.LastSeed;
    TrainNetwork(net, TrainingData(Bench.Table, testRows ? *testRows : TEST_ROWS()), cycles, start,
                 {}, nullptr, settings);
    return Weights(net);
  }

  // Where a run from the window's start with the window's last seed ends by the validation
  // stop's rule, from the libraries' training one cycle at a time and the validation rows'
  // error by hand: the best cycle, the cycle after which it ends, the best cycle's weights.
  struct STOP {
    int Best = 0, End = 0;
    std::vector<double> Weights;
  };
  STOP ValidationStop(double rate, const TEST_ROWS &rows, int maxFails, int cycles)
  {
    NILO_NETWORK net;
    net.Build("1-8-1");
    net.LearningRate = rate;
    bool start = true;
    TRAINING_SETTINGS settings;
    settings.Seed = Bench.LastSeed;
    const TRAINING_DATA data = TrainingData(Bench.Table, rows);
    STOP stop;
    double best = INFINITY;
    for (int cycle = 1; cycle <= cycles && stop.End == 0; ++cycle) {
      TrainNetwork(net, data, 1, start, {}, nullptr, settings);
      double sum = 0;
      int count = 0;
      NILO_DATA input(1), output(1);
      for (int row = 1; row < Bench.Table.RowCount(); ++row)
        if (rows[row] == ValidationRow) {
          input.Set(0, data.X[row]);
          net.Compute(input, output);
          sum += std::fabs(data.Y[row] - output.Get(0));
          ++count;
        }
      if (sum / count < best) {
        best = sum / count;
        stop.Best = cycle;
        stop.Weights = Weights(net);
      } else if (cycle - stop.Best >= maxFails) {
        stop.End = cycle;
      }
    }
    return stop;
  }

  void StartOver(const QString &cycles)
  {
    Form->CheckBoxStart->setChecked(true);
    Train(cycles);
  }

private slots:
  void init() { QVERIFY(OpenWindow()); }
  void cleanup() { CloseWindow(); }

  void defaultsChangeNothing()
  {
    QCOMPARE(Form->EditRychlost->text(), QStringLiteral("0.1"));
    QCOMPARE(Form->EditMoment->text(), QStringLiteral("0.5"));
    QCOMPARE(Form->EditTestovaci->text(), QStringLiteral("0"));
    QCOMPARE(Form->EditCilova->text(), QString());
    QCOMPARE(Form->EditValidacni->text(), QStringLiteral("0"));
    QCOMPARE(Form->EditMaxSelhani->text(), QStringLiteral("6"));
    QVERIFY(!Form->CheckBoxStejnyStart->isChecked());
    QCOMPARE(Form->ChartTabs->tabText(2), QStringLiteral("Pokusy"));
    StartOver("20");
    QVERIFY(Form->LabelChybaTest->isHidden());
    QVERIFY(Form->LabelTestRows->isHidden());
    QVERIFY(Form->LabelValidationRows->isHidden());
    QCOMPARE(Form->Chart->graphCount(), 3);
    QVERIFY(TestCurvePoints(*Form->Curve).isEmpty());
    QVERIFY(ValidationCurvePoints(*Form->Curve).isEmpty());
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Cyklus 20/20"));
    QVERIFY(!Form->StringGridData->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    // The defaults train as the engine always did, and save today's file.
    QCOMPARE(Weights(Net), LibraryRun("1-8-1", 0.1, 0.5, 20));
    Recorder->FileAnswers << Folder.filePath("plain.ini");
    Form->BitBtnSaveClick();
    std::string today;
    QVERIFY(NetworkFileText(Net, "", NetworkNameText({"y=sin(x)", "0", "6.3", "0.1"}), "", today));
    QFile saved(Folder.filePath("plain.ini"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray::fromStdString(today));
  }

  void badSettingsAreRefusedByName_data()
  {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString rate = "Rychlost učení musí být číslo větší než 0.";
    const QString momentum = "Moment musí být číslo od 0 do 1 (bez 1).";
    const QString share = "Testovací data % musí být číslo od 0 do 100 (bez 100).";
    const QString goal = "Cílová chyba musí být prázdná nebo kladné číslo.";
    const QString validation = "Validační data % musí být číslo od 0 do 100 (bez 100).";
    const QString maxFails = "Max. selhání musí být celé číslo od 1 do 2147483647.";
    QTest::newRow("rate not a number") << "EditRychlost"
                                       << "rychle" << rate;
    QTest::newRow("rate 0") << "EditRychlost"
                            << "0" << rate;
    QTest::newRow("rate negative") << "EditRychlost"
                                   << "-0.1" << rate;
    QTest::newRow("momentum 1") << "EditMoment"
                                << "1" << momentum;
    QTest::newRow("momentum negative") << "EditMoment"
                                       << "-0.5" << momentum;
    QTest::newRow("momentum empty") << "EditMoment"
                                    << "" << momentum;
    QTest::newRow("share 100") << "EditTestovaci"
                               << "100" << share;
    QTest::newRow("share text") << "EditTestovaci"
                                << "deset" << share;
    QTest::newRow("goal 0") << "EditCilova"
                            << "0" << goal;
    QTest::newRow("goal text") << "EditCilova"
                               << "malá" << goal;
    QTest::newRow("validation share 100") << "EditValidacni"
                                          << "100" << validation;
    QTest::newRow("validation share empty") << "EditValidacni"
                                            << "" << validation;
    QTest::newRow("max fails 0") << "EditMaxSelhani"
                                 << "0" << maxFails;
    QTest::newRow("max fails empty") << "EditMaxSelhani"
                                     << "" << maxFails;
  }

  void badSettingsAreRefusedByName()
  {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Train("5");
    const std::vector<double> before = Weights(Net);
    Form->findChild<QLineEdit *>(box)->setText(text);
    Form->CheckBoxAuto->setChecked(true);
    Form->ButtonNaucitClick();
    QVERIFY(!Form->Run->Running());
    QCOMPARE(Recorder->Messages, QStringList{message});
    QVERIFY(!Form->CheckBoxAuto->isChecked()); // or every tick would say it again
    QCOMPARE(Weights(Net), before);
    QCOMPARE(Net.SampleCount, 5 * 64.0);
    // A save is refused the same way.
    Recorder->FileAnswers << Folder.filePath("refused.ini");
    Form->BitBtnSaveClick();
    QCOMPARE(Recorder->Messages.size(), 2);
    QVERIFY(!QFile::exists(Folder.filePath("refused.ini")));
  }

  void rateAndMomentumTakeTheNextRun()
  {
    Form->EditRychlost->setText("0,7");
    Form->EditMoment->setText("0");
    StartOver("15");
    QCOMPARE(Weights(Net), LibraryRun("1-8-1", 0.7, 0, 15));
    // Changed between runs, without a start-over: the next run learns with the new ones.
    NILO_NETWORK expected;
    expected.CopyFrom(Net);
    expected.LearningRate = 0.2;
    expected.Momentum = 0.9;
    bool start = false;
    TrainNetwork(expected, TrainingData(Bench.Table, {}), 5, start, {});
    Form->EditRychlost->setText("0.2");
    Form->EditMoment->setText("0.9");
    Train("5");
    QCOMPARE(Weights(Net), Weights(expected));
    QCOMPARE(Net.SampleCount, 20 * 64.0);
  }

  void testRowsAreHeldOutMarkedAndMeasured()
  {
    Form->EditTestovaci->setText("25");
    StartOver("10");
    const TEST_ROWS expected = ChooseTestRows(65, 25);
    QCOMPARE(Bench.TestRows, expected);
    QCOMPARE(Weights(Net), LibraryRun("1-8-1", 0.1, 0.5, 10, &expected));
    QCOMPARE(Net.SampleCount, 10 * 48.0);

    // The table's tint with its legend, the chart's points, the third label, the test line.
    const QAbstractItemModel *model = Form->StringGridData->model();
    for (int row = 1; row < 65; ++row)
      QCOMPARE(model->index(row - 1, 3).data(Qt::BackgroundRole).isValid(), bool(expected[row]));
    QVERIFY(!Form->LabelTestRows->isHidden());
    QCOMPARE(Form->LabelRadky->text(), QStringLiteral("Řádky: trénovací 48, testovací 16"));
    QVERIFY(Form->Chart->SeriesTest);
    QCOMPARE(Form->Chart->SeriesTest->dataCount(), 16);
    const EVALUATION_RESULT evaluation = EvaluateTable(Net, Bench.Table, expected);
    QCOMPARE(Form->LabelChybaTest->text(), ToQt(evaluation.LabelTest));
    QVERIFY(!Form->LabelChybaTest->isHidden());
    QCOMPARE(Form->LabelChybaNW->text(), ToQt(evaluation.LabelChybaNW));
    QCOMPARE(TestCurvePoints(*Form->Curve).size(), 2); // from the untrained network on
    QCOMPARE(TestCurvePoints(*Form->Curve).last().y(), evaluation.TestNormalisedError);

    // The same rows while the data and the share stay; back to 0: everything as before.
    Form->ButtonDataClick();
    WaitForWork();
    QCOMPARE(Bench.TestRows, expected);
    Form->EditTestovaci->setText("0");
    Train("1");
    QVERIFY(Bench.TestRows.empty());
    QVERIFY(Form->LabelChybaTest->isHidden());
    QVERIFY(Form->LabelTestRows->isHidden());
    QCOMPARE(Form->LabelRadky->text(), QStringLiteral("Řádky: trénovací 64"));
    QCOMPARE(Form->Chart->graphCount(), 3);
    QVERIFY(!model->index(1, 0).data(Qt::BackgroundRole).isValid());
  }

  // "Nová data" holds out the share its box holds: set back to 0, the tint, its legend and the
  // test rows' label go with the rows.
  void shareSetBackToZeroWithNewDataTakesTheTestRowsAway()
  {
    Form->EditTestovaci->setText("20");
    Train("1");
    QVERIFY(!Bench.TestRows.empty());
    QVERIFY(!Form->LabelTestRows->isHidden());
    Form->EditTestovaci->setText("0");
    Form->ButtonDataClick();
    WaitForWork();
    QVERIFY(Bench.TestRows.empty());
    QVERIFY(Form->LabelTestRows->isHidden());
    QVERIFY(Form->LabelChybaTest->isHidden());
    const QAbstractItemModel *model = Form->StringGridData->model();
    for (int row = 0; row < model->rowCount(); ++row)
      QVERIFY(!model->index(row, 0).data(Qt::BackgroundRole).isValid());
    QCOMPARE(Form->Chart->graphCount(), 3);
    // And a share that the box refuses is said by the next run, as before.
    Form->EditTestovaci->setText("150");
    Form->ButtonDataClick();
    WaitForWork();
    QVERIFY(Recorder->Messages.isEmpty());
    Train("1");
    QCOMPARE(Recorder->Messages,
             QStringList{"Testovací data % musí být číslo od 0 do 100 (bez 100)."});
  }

  // What the last run showed beside the bar ("Cyklus 1/1000", "Cílová chyba dosažena: ...") and
  // the bar itself go with a new network, a load and new data: they were not of these.
  void lastRunsProgressGoesWithANewNetworkOrNewData_data()
  {
    QTest::addColumn<QString>("action");
    QTest::newRow("new network") << "build";
    QTest::newRow("load") << "load";
    QTest::newRow("new data") << "data";
  }

  void lastRunsProgressGoesWithANewNetworkOrNewData()
  {
    QFETCH(QString, action);
    const QString path = Folder.filePath("progress.ini");
    Recorder->FileAnswers << path;
    Form->BitBtnSaveClick();
    Form->EditCilova->setText("0.5");
    Train("1000");
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Cílová chyba dosažena: Cyklus 1/1000"));
    Form->EditCilova->setText("");
    Train("3");
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Cyklus 3/3"));
    QCOMPARE(Form->ProgressBar->value(), Form->ProgressBar->maximum());
    if (action == "build") {
      Form->ButtonBuildClick();
    } else if (action == "load") {
      Recorder->FileAnswers << path;
      Form->BitBtnLoadClick();
    } else {
      Form->EditFce->setText("y=cos(x)");
      Form->ButtonDataClick();
    }
    WaitForWork();
    QCOMPARE(Form->LabelPrubeh->text(), QString());
    QCOMPARE(Form->ProgressBar->value(), 0);
    QVERIFY(Recorder->Messages.isEmpty());
  }

  void sameStartDrawsTheSameWeightsForTheSameShape()
  {
    const auto firstWeights = [&] {
      Form->EditPocet->setText("0");
      StartOver("1");
      return Weights(Net);
    };
    const std::vector<double> first = firstWeights();
    const auto seed = Bench.LastSeed;
    QVERIFY(seed);
    QVERIFY(firstWeights() != first); // a fresh draw by default
    Form->CheckBoxStejnyStart->setChecked(true);
    const std::vector<double> again = firstWeights();
    QCOMPARE(firstWeights(), again);
    // A new network of the same shape starts where the last one did; another shape does not.
    Form->ButtonBuildClick();
    WaitForWork();
    QCOMPARE(firstWeights(), again);
    const auto sameSeed = Bench.LastSeed;
    Form->EditNet->setText("1-5-1");
    Form->ButtonBuildClick();
    WaitForWork();
    firstWeights();
    QVERIFY(Bench.LastSeed != sameSeed);
  }

  // "Stejný start" without "Start" goes on with the network: steps at another rate, momentum or
  // share begin a line of their own, which says that it goes on from the one before; the earlier
  // line keeps the steps made with its settings.
  void otherSettingsWithoutAStartOverBeginALineThatGoesOn()
  {
    QVERIFY(Form->CheckBoxStejnyStart->toolTip().contains(QStringLiteral("Start")));
    Form->CheckBoxStejnyStart->setChecked(true);
    StartOver("10");
    Form->EditRychlost->setText("0.5");
    Train("10");
    Form->EditCilova->setText("0.0001"); // the goal changes no step
    Train("10");
    const QList<EXPERIMENT_LINE> &lines = Form->Pokusy->Lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].Rate, 0.1);
    QCOMPARE(lines[0].Samples, 10 * 64.0);
    QVERIFY(!lines[0].Continued);
    QCOMPARE(lines[1].Rate, 0.5);
    QCOMPARE(lines[1].Samples, 30 * 64.0);
    // Its curve starts at the network it goes on from, then a point for each of its two runs.
    QCOMPARE(lines[1].Curve.size(), 3);
    QCOMPARE(lines[1].Curve.first().Samples, 10 * 64.0);
    QVERIFY(lines[1].Continued && !lines[1].Seed);
    QCOMPARE(Cell(Form->Pokusy, 1, 4), QStringLiteral("pokračování: y=sin(x); 0..6.3/0.1"));
    QCOMPARE(lines[1].Name(), QStringLiteral("1-8-1, 0.5/0.5, pokračování"));
    QCOMPARE(Form->Curve->graph(0)->name(), lines[1].Name());
  }

  // The seed box shows the last start-over's seed; one typed there is drawn by the next
  // start-over, not by a run without one; a text that is no seed is refused by name.
  void seedBoxShowsTheLastSeedAndTakesATypedOne()
  {
    StartOver("1");
    QCOMPARE(Form->EditSeed->text(), QString::number(*Bench.LastSeed));
    const auto type = [this](const char *text) {
      Form->EditSeed->selectAll();
      QTest::keyClicks(Form->EditSeed, QString::fromLatin1(text));
    };
    const auto before = Bench.LastSeed;
    type("77");
    Train("2");
    QCOMPARE(Bench.LastSeed, before);
    QCOMPARE(Form->EditSeed->text(), QStringLiteral("77"));
    StartOver("10");
    QCOMPARE(Bench.LastSeed, 77u);
    QCOMPARE(Weights(Net), LibraryRun("1-8-1", 0.1, 0.5, 10));
    QCOMPARE(Form->Pokusy->Lines().last().Seed, 77u);
    // Shown again, not typed: without "Stejný start" the next start-over draws its own.
    QCOMPARE(Form->EditSeed->text(), QStringLiteral("77"));
    StartOver("1");
    QVERIFY(Bench.LastSeed != 77u);
    QCOMPARE(Form->EditSeed->text(), QString::number(*Bench.LastSeed));

    type("4294967296");
    const double samples = Net.SampleCount;
    StartOver("1");
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("Semínko musí být celé číslo od 0 do 4294967295.")});
    QCOMPARE(Net.SampleCount, samples);
  }

  // "Začít znovu z tohoto pokusu" puts back a line's shape, data, settings and seed: the next
  // "Naučit" with "Start" (ticked by the build) makes the line's run again, "Stejný start" or not.
  // Only a line with a start-over can be started again, one at a time, while nothing runs.
  void lineIsStartedAgainWithItsShapeSettingsAndSeed()
  {
    const auto setUp = [this](const char *shape, const char *rate, const char *momentum,
                              const char *share, const char *step) {
      Form->EditNet->setText(shape);
      Form->EditPo->setText(step);
      Form->ButtonBuildClick();
      WaitForWork();
      Form->EditRychlost->setText(rate);
      Form->EditMoment->setText(momentum);
      Form->EditTestovaci->setText(share);
    };
    setUp("1-3-1", "0.3", "0.2", "10", "0.2");
    StartOver("10");
    const std::vector<double> first = Weights(Net);
    const auto seed = Bench.LastSeed;
    setUp("1-5-1", "0.7", "0", "0", "0.1");
    StartOver("10");
    Form->EditRychlost->setText("0.6");
    Train("1"); // a line without a start-over of its own

    ExperimentLog *log = Form->Pokusy;
    auto *restart = log->findChild<QPushButton *>("ButtonPokusyZnovu");
    QVERIFY(restart);
    QCOMPARE(restart->text(), QStringLiteral("Začít znovu z tohoto pokusu"));
    QAction *menuEntry = log->Table->actions().value(0);
    QVERIFY(menuEntry && menuEntry->text() == restart->text());
    QVERIFY(!restart->isEnabled());
    SelectLines(log, {2});
    QVERIFY(!restart->isEnabled() && !menuEntry->isEnabled()); // continued: no seed
    SelectLines(log, {0, 1});
    QVERIFY(!restart->isEnabled());
    SelectLines(log, {0});
    QVERIFY(restart->isEnabled() && menuEntry->isEnabled());
    Form->EditPocet->setText("100000");
    Form->ButtonNaucitClick();
    QVERIFY(Form->Busy());
    QVERIFY(!restart->isEnabled());
    Form->ButtonZastavitClick();
    WaitForWork();
    QVERIFY(restart->isEnabled());

    restart->click();
    WaitForWork();
    QCOMPARE(Net.Shape, std::string("1-3-1"));
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-3-1"));
    QCOMPARE(Form->EditPo->text(), QStringLiteral("0.2"));
    QCOMPARE(Bench.Table.RowCount(), 33);
    QCOMPARE(Form->EditRychlost->text(), QStringLiteral("0.3"));
    QCOMPARE(Form->EditMoment->text(), QStringLiteral("0.2"));
    QCOMPARE(Form->EditTestovaci->text(), QStringLiteral("10"));
    QCOMPARE(Form->EditSeed->text(), QString::number(*seed));
    QVERIFY(Form->CheckBoxStart->isChecked());
    QVERIFY(!Form->CheckBoxStejnyStart->isChecked());
    Train("10");
    QCOMPARE(Bench.LastSeed, seed);
    QCOMPARE(Weights(Net), first);
    const EXPERIMENT_LINE &again = log->Lines().last(), &line = log->Lines().first();
    QCOMPARE(again.Name(), line.Name());
    QCOMPARE(again.Error, line.Error);
  }

  // Validation rows, drawn from the rows the test rows leave, are tinted apart in the table and
  // the chart and get their curve line; with them the run ends at the cycle the reference says,
  // the best cycle's network put back, says so, and Auto stops.
  void validationStopEndsTheRunWithTheBestCyclesNetwork()
  {
    Form->EditRychlost->setText("0.9");
    Form->EditTestovaci->setText("20");
    Form->EditValidacni->setText("20");
    Form->CheckBoxAuto->setChecked(true);
    StartOver("1000");
    const TEST_ROWS rows = ChooseTestRows(65, 20, 20);
    QCOMPARE(Bench.TestRows, rows);
    const STOP expected = ValidationStop(0.9, rows, 6, 1000);
    QVERIFY(expected.End > 0 && expected.Best > 1);
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Zastaveno validací: nejlepší cyklus %1/%2")
                                            .arg(expected.Best)
                                            .arg(expected.End));
    QCOMPARE(Weights(Net), expected.Weights);
    QCOMPARE(Net.SampleCount, expected.Best * 38.0);
    QCOMPARE(Form->LabelCelkem->text(), QString::number(expected.Best * 38));
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QTest::qWait(300); // Auto starts no more runs
    QVERIFY(!Form->Run->Running());

    // The tints, the legends beside the boxes, the chart's points, the curve's lines.
    const QAbstractItemModel *model = Form->StringGridData->model();
    for (int row = 1; row < 65; ++row) {
      const QVariant tint = model->index(row - 1, 0).data(Qt::BackgroundRole);
      QCOMPARE(tint, rows[row] == TestRow         ? QVariant(DataTableModel::TestRowColour)
                     : rows[row] == ValidationRow ? QVariant(DataTableModel::ValidationRowColour)
                                                  : QVariant());
    }
    QVERIFY(DataTableModel::TestRowColour != DataTableModel::ValidationRowColour);
    QVERIFY(Form->LabelTestRows->isVisible() && Form->LabelValidationRows->isVisible());
    QCOMPARE(Form->Chart->SeriesTest->dataCount(), 13);
    QVERIFY(Form->Chart->SeriesValidation);
    QCOMPARE(Form->Chart->SeriesValidation->dataCount(), 13);
    QCOMPARE(Form->Chart->SeriesValidation->name(), QStringLiteral("Validace"));
    const EVALUATION_RESULT evaluation = EvaluateTable(Net, Bench.Table, rows);
    QCOMPARE(Form->LabelChybaTest->text(), ToQt(evaluation.LabelTest));
    QCOMPARE(Form->LabelChybaNW->text(), ToQt(evaluation.LabelChybaNW));
    QCOMPARE(ValidationCurvePoints(*Form->Curve).last().y(), evaluation.ValidationNormalisedError);
    QCOMPARE(TestCurvePoints(*Form->Curve).last().y(), evaluation.TestNormalisedError);
    QVERIFY(Form->Pokusy->Lines().last().Name().contains(QStringLiteral("validace 20 %")));

    // Without validation rows the same run is not stopped.
    Form->EditValidacni->setText("0");
    StartOver("200");
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Cyklus 200/200"));
    QVERIFY(Form->LabelValidationRows->isHidden());
    QVERIFY(!Form->Chart->SeriesValidation);
  }

  void goalEndsTheRunAndAuto()
  {
    Form->EditCilova->setText("0.5"); // reached in the first cycle
    Form->CheckBoxStart->setChecked(true);
    Form->CheckBoxAuto->setChecked(true);
    Train("1000");
    QCOMPARE(Net.SampleCount, 64.0);
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Cílová chyba dosažena: Cyklus 1/1000"));
    QTest::qWait(300); // Auto starts no more runs
    QVERIFY(!Form->Run->Running());
    QCOMPARE(Net.SampleCount, 64.0);
    Form->EditCilova->setText("");
    Train("3");
    QCOMPARE(Net.SampleCount, 4 * 64.0);
  }

  // A series of one run is two points, its start and its end: each shows as a marker, in its
  // colour, where the point is.
  void seriesOfOneRunShowsAsAMarker()
  {
    Form->CheckBoxStejnyStart->setChecked(true);
    StartOver("10");
    Form->EditRychlost->setText("0.5");
    StartOver("10");
    Train("10");
    Form->Pokusy->SetTicked(0, true);
    LearningCurve &curve = *Form->Curve;
    const int overlay = LearningCurve::CurrentLines;
    QCOMPARE(curve.graphCount(), overlay + 1);
    QCOMPARE(curve.graph(overlay)->dataCount(), 2);
    Form->ChartTabs->setCurrentWidget(&curve);
    curve.replot();
    const QImage picture = curve.toPixmap().toImage();
    const QColor colour = curve.graph(overlay)->pen().color();
    for (const QCPGraphData &point : *curve.graph(overlay)->data()) {
      const QPoint at = curve.graph(overlay)->coordsToPixels(point.key, point.value).toPoint();
      int marked = 0;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          marked += picture.pixelColor(at + QPoint(dx, dy)) == colour;
      QVERIFY2(marked >= 4, qPrintable(QString::number(marked)));
    }
  }

  // The legend lies where no curve runs, whatever the curves do and however many are ticked:
  // no point of any line, sampled along it as drawn, falls inside it, and it stays whole in view.
  void legendCoversNoCurve()
  {
    LearningCurve &curve = *Form->Curve;
    Form->ChartTabs->setCurrentWidget(&curve);
    for (int run = 1; run <= 5; ++run)
      curve.Add({.Samples = run * 1000.0, .Error = std::pow(10.0, -run)});
    // Lines along the top and the bottom of the view and across it, each with a test line
    // across.
    const QList<CURVE_POINT> top = {{.Samples = 1000, .Error = 0.1, .TestError = 1e-5},
                                    {.Samples = 5000, .Error = 0.1, .TestError = 0.1}};
    const QList<CURVE_POINT> bottom = {{.Samples = 1000, .Error = 1e-5, .TestError = 1e-5},
                                       {.Samples = 5000, .Error = 1e-5, .TestError = 0.1}};
    const QList<CURVE_POINT> across = {{.Samples = 1000, .Error = 1e-5, .TestError = 1e-5},
                                       {.Samples = 5000, .Error = 0.1, .TestError = 0.1}};
    QList<LearningCurve::OVERLAY> overlays;
    for (int n = 0; n < 6; ++n)
      overlays.append({QStringLiteral("1-8-1, 0.%1/0.5, test 20 %, seed 1234567890").arg(n),
                       n % 3 == 0   ? top
                       : n % 3 == 1 ? bottom
                                    : across});
    for (const qsizetype count : {1, 3, 6}) {
      curve.SetOverlays(overlays.mid(0, count));
      curve.replot();
      QVERIFY(curve.legend->visible());
      // All but the current curve's empty test and validation lines.
      for (int g = 0; g < curve.graphCount(); ++g)
        QCOMPARE(curve.legend->hasItemWithPlottable(curve.graph(g)),
                 g == 0 || g >= LearningCurve::CurrentLines);
      const QRect legend = curve.legend->outerRect();
      QVERIFY2(curve.rect().contains(legend), qPrintable(QStringLiteral("%1 x %2 at %3, %4")
                                                             .arg(legend.width())
                                                             .arg(legend.height())
                                                             .arg(legend.x())
                                                             .arg(legend.y())));
      // Six ticked series with their test lines make thirteen entries: at the start size the
      // axes keep well over a third of the chart's height.
      QVERIFY2(curve.axisRect()->height() > curve.height() * 2 / 5,
               qPrintable(
                   QStringLiteral("%1 of %2").arg(curve.axisRect()->height()).arg(curve.height())));
      for (int g = 0; g < curve.graphCount(); ++g) {
        QCPGraph *graph = curve.graph(g);
        QPointF before;
        for (auto point = graph->data()->constBegin(); point != graph->data()->constEnd();
             ++point) {
          const QPointF at = graph->coordsToPixels(point->key, point->value);
          for (int step = 0; step <= 50 && point != graph->data()->constBegin(); ++step)
            QVERIFY2(!legend.contains((before + (at - before) * step / 50.0).toPoint()),
                     qPrintable(graph->name()));
          before = at;
        }
      }
    }
  }

  // "Odstranit" takes the selected lines away, with their curves; the runs of a removed series
  // start a line of their own, those of the current one go on in its line wherever it moved to.
  // "Vymazat vše" leaves none. Each button is enabled only when it has lines to remove.
  void linesAreRemovedAndCleared()
  {
    ExperimentLog *log = Form->Pokusy;
    auto *remove = log->findChild<QPushButton *>("ButtonPokusyOdstranit");
    auto *clear = log->findChild<QPushButton *>("ButtonPokusyVymazat");
    QVERIFY(remove && clear);
    QCOMPARE(remove->text(), QStringLiteral("Odstranit"));
    QCOMPARE(clear->text(), QStringLiteral("Vymazat vše"));
    QVERIFY(!remove->isEnabled());
    QVERIFY(!clear->isEnabled());
    for (const char *rate : {"0.1", "0.2", "0.3", "0.4"}) {
      Form->EditRychlost->setText(rate);
      StartOver("2");
    }
    QVERIFY(clear->isEnabled());
    log->SetTicked(0, true);
    log->SetTicked(2, true);
    const int overlays = LearningCurve::CurrentLines;
    QCOMPARE(Form->Curve->graphCount(), overlays + 2);
    const auto rates = [log] {
      QList<double> rates;
      for (const EXPERIMENT_LINE &line : log->Lines())
        rates << line.Rate;
      return rates;
    };

    SelectLines(log, {0, 1});
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(rates(), (QList<double>{0.3, 0.4}));
    QCOMPARE(log->Table->model()->rowCount(), 2);
    QCOMPARE(Cell(log, 0, 1), QStringLiteral("0.3"));
    // The ticked 0.1 goes, the ticked 0.3 stays.
    QCOMPARE(Form->Curve->graphCount(), overlays + 1);
    QCOMPARE(Form->Curve->graph(overlays)->name(), log->Lines()[0].Name());
    QVERIFY(!remove->isEnabled());
    QVERIFY(log->Text().startsWith(QStringLiteral("Tvar\t")));
    QCOMPARE(log->Text().count('\n'), 3);
    Train("3"); // the current series, now line 1
    QCOMPARE(log->Lines().size(), 2);
    QCOMPARE(log->Lines()[1].Samples, Net.SampleCount);
    QCOMPARE(Cell(log, 1, 6), QString::number(Net.SampleCount, 'f', 0));

    SelectLines(log, {1});
    remove->click();
    QCOMPARE(rates(), QList<double>{0.3});
    Train("3");
    QCOMPARE(log->Lines().size(), 2);
    QCOMPARE(log->Lines()[1].Samples, Net.SampleCount);
    QCOMPARE(log->Lines()[1].Curve.size(), 2); // its start and its run

    clear->click();
    QVERIFY(log->Lines().isEmpty());
    QCOMPARE(log->Table->model()->rowCount(), 0);
    QCOMPARE(Form->Curve->graphCount(), overlays);
    QVERIFY(!clear->isEnabled());
    QCOMPARE(log->Text().count('\n'), 1);
    Train("1");
    QCOMPARE(log->Lines().size(), 1);
  }

  // At the window's start size, every column is as wide as its header and its cells, and the
  // last one, "Čas s", is in view.
  void columnsFitTheirContentsAtTheStartSize()
  {
    Form->EditTestovaci->setText("20");
    Form->CheckBoxStejnyStart->setChecked(true);
    StartOver("10");
    Form->ChartTabs->setCurrentWidget(Form->Pokusy);
    QCoreApplication::processEvents();
    QTableView *table = Form->Pokusy->Table;
    QHeaderView *header = table->horizontalHeader();
    QStyleOptionViewItem option;
    option.widget = table;
    option.font = table->font();
    for (int col = 0; col < table->model()->columnCount(); ++col) {
      const QSize cell = table->itemDelegate()->sizeHint(option, table->model()->index(0, col));
      const int needed = std::max(cell.width(), header->sectionSizeHint(col));
      QVERIFY2(table->columnWidth(col) >= needed,
               qPrintable(QStringLiteral("%1: %2 < %3")
                              .arg(table->model()->headerData(col, Qt::Horizontal).toString())
                              .arg(table->columnWidth(col))
                              .arg(needed)));
    }
    // The results in view; the learning settings follow them.
    const int results = 9;
    QCOMPARE(table->model()->headerData(results, Qt::Horizontal).toString(),
             QStringLiteral("Čas s"));
    QVERIFY(header->sectionViewportPosition(results) + header->sectionSize(results) <=
            table->viewport()->width());
  }

  void runsAreLoggedComparedCopiedAndSaved()
  {
    Form->CheckBoxStejnyStart->setChecked(true);
    StartOver("10");
    Train("10"); // the same series
    Form->EditRychlost->setText("0.4");
    Form->EditTestovaci->setText("20");
    StartOver("10");
    ExperimentLog *log = Form->Pokusy;
    QCOMPARE(log->Lines().size(), 2);
    const EXPERIMENT_LINE &first = log->Lines()[0], &second = log->Lines()[1];
    QCOMPARE(first.Samples, 20 * 64.0);
    QCOMPARE(first.Curve.size(), 3); // the untrained network and the two runs
    QCOMPARE(first.Rate, 0.1);
    QCOMPARE(second.Rate, 0.4);
    QCOMPARE(second.TestShare, 20.0);
    QCOMPARE(first.Seed, second.Seed);
    QCOMPARE(second.Error, CurvePoints(*Form->Curve).last().y());
    QCOMPARE(second.TestError, TestCurvePoints(*Form->Curve).last().y());

    // Ticking overlays the first series' curve, with its settings in the legend.
    const int overlay = LearningCurve::CurrentLines;
    QCOMPARE(Form->Curve->graphCount(), overlay);
    log->SetTicked(0, true);
    QCOMPARE(Form->Curve->graphCount(), overlay + 1);
    QCOMPARE(Form->Curve->graph(overlay)->name(), first.Name());
    QCOMPARE(Form->Curve->graph(overlay)->dataCount(), 3);
    QVERIFY(Form->Curve->graph(overlay)->pen().color() != Form->Curve->graph(0)->pen().color());
    QVERIFY(first.Name().contains("0.1/0.5"));
    QVERIFY(Form->Curve->legend->visible());
    log->SetTicked(1, true); // the current series is drawn already
    QCOMPARE(Form->Curve->graphCount(), overlay + 1);
    log->SetTicked(0, false);
    QCOMPARE(Form->Curve->graphCount(), overlay);

    // Copied and saved as TAB lines; an existing file is replaced only when the user agrees.
    const QStringList lines = log->Text().split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].split('\t').size(), 17);
    QVERIFY(lines[0].startsWith("Tvar\tRychlost učení\tMoment\tTest %\tData\tSeed"));
    QVERIFY(lines[0].endsWith("\tČas s\tMetoda\tSkryté\tVýstup\tVáhy\tPořadí\tDávka\tValidace %"));
    QVERIFY(lines[2].startsWith("1-8-1\t0.4\t0.5\t20\ty=sin(x); 0..6.3/0.1\t"));
    QVERIFY(lines[2].endsWith("\tOn-line BP\tlogistická\tlogistická\tnáhodné ±1\ttabulky\t32\t0"));
    log->CopyClick();
    QCOMPARE(QGuiApplication::clipboard()->text(), log->Text());
    const QString path = Folder.filePath("pokusy.txt");
    Recorder->FileAnswers << path;
    log->SaveAsClick();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), log->Text());
    file.close();
    WriteFile(path, "keep");
    Recorder->FileAnswers << path;
    Recorder->QuestionAnswers << false;
    log->SaveAsClick();
    QCOMPARE(Recorder->Questions.size(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep"));
  }

  // The log is saved as the copy gives it, in UTF-8: a data file's name outside Windows-1250
  // stays whole, and a TAB or a line break in it shows as its control picture, so that every
  // line keeps its sixteen columns.
  void savedLogKeepsEveryCharacterAndItsColumns()
  {
    const QString name = QStringLiteral("данные\t1\n.txt");
    const QString path = Folder.filePath(name);
    WriteFile(path, "0\t0\n1\t1\n");
    Form->EditFce->setText(QStringLiteral("file=") + path);
    Form->ButtonDataClick();
    WaitForWork();
    QCOMPARE(Bench.Table.RowCount(), 3);
    StartOver("1");
    const QString shown = QStringLiteral("file=%1/данные\u24091\u240A.txt").arg(Folder.path());
    QCOMPARE(Cell(Form->Pokusy, 0, 4), shown);

    Recorder->FileAnswers << Folder.filePath("pokusy.txt");
    Form->Pokusy->SaveAsClick();
    QFile file(Folder.filePath("pokusy.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    Form->Pokusy->CopyClick();
    QCOMPARE(text, QGuiApplication::clipboard()->text());
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].split('\t').size(), 17);
    QCOMPARE(lines[1].split('\t')[4], shown);
  }

  void savedAndLoadedFileRestoresEverySetting()
  {
    Form->EditRychlost->setText("0.3");
    Form->EditMoment->setText("0.7");
    Form->EditTestovaci->setText("10");
    Form->EditCilova->setText("0.001");
    Form->EditValidacni->setText("15");
    Form->EditMaxSelhani->setText("9");
    Form->CheckBoxStejnyStart->setChecked(true);
    Form->EditPocet->setText("0");
    StartOver("2");
    const auto seed = Bench.LastSeed;
    const std::vector<double> started = Weights(Net);
    const QString path = Folder.filePath("settings.ini");
    Recorder->FileAnswers << path;
    Form->BitBtnSaveClick();

    Form->EditRychlost->setText("0.1");
    Form->EditMoment->setText("0.5");
    Form->EditTestovaci->setText("0");
    Form->EditCilova->setText("");
    Form->EditValidacni->setText("0");
    Form->EditMaxSelhani->setText("6");
    Form->CheckBoxStejnyStart->setChecked(false);
    Bench.LastSeed.reset();
    Recorder->FileAnswers << path;
    Form->BitBtnLoadClick();
    WaitForWork();
    QCOMPARE(Form->EditRychlost->text(), QStringLiteral("0.3"));
    QCOMPARE(Form->EditMoment->text(), QStringLiteral("0.7"));
    QCOMPARE(Form->EditTestovaci->text(), QStringLiteral("10"));
    QCOMPARE(Form->EditCilova->text(), QStringLiteral("0.001"));
    QCOMPARE(Form->EditValidacni->text(), QStringLiteral("15"));
    QCOMPARE(Form->EditMaxSelhani->text(), QStringLiteral("9"));
    QVERIFY(Form->CheckBoxStejnyStart->isChecked());
    QCOMPARE(Bench.LastSeed, seed);
    QCOMPARE(Net.LearningRate, 0.3);
    QCOMPARE(Bench.TestRows, ChooseTestRows(65, 10, 15));
    QVERIFY(!Form->LabelChybaTest->isHidden());
    // The loaded seed's start-over draws the weights the saved network started from.
    StartOver("2");
    QCOMPARE(Weights(Net), started);
    QVERIFY(Recorder->Messages.isEmpty());
  }
};

NILO_WINDOW_TEST_MAIN(ExperimentTest)
#include "app_experiment_test.moc"
