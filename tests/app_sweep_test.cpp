// Sweeps in the window: "Série pokusů..." gives the lines and curves that the same runs give one
// by one (on all cores or one), a stop keeps the finished series, the dialog refuses what cannot
// run and shows the grid's size; "Nejlepší z N startů" keeps the lowest-error start with its
// seed; a job file of the dialog run by nilofce-train --jobs reads back as the sweep; the log
// file round-trips; the lines sort by any column, numbers as numbers, and every command then
// reaches the line it shows.
#include "app_support.h"

#include "Evaluation.h"
#include "ExperimentLog.h"
#include "Numbers.h"
#include "SweepDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <sched.h>

namespace
{
// Equal to the last bit, NaN equal to NaN.
bool Same(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

bool SamePoints(const QList<QPointF> &a, const QList<QPointF> &b)
{
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (!Same(a[i].x(), b[i].x()) || !Same(a[i].y(), b[i].y()))
      return false;
  return true;
}

// The points of a line's curve: its training rows' errors, and its test rows' where it has them.
QList<QPointF> Errors(const QList<CURVE_POINT> &curve)
{
  QList<QPointF> points;
  for (const CURVE_POINT &point : curve)
    points.append(QPointF(point.Samples, point.Error));
  return points;
}
QList<QPointF> TestErrors(const QList<CURVE_POINT> &curve)
{
  QList<QPointF> points;
  for (const CURVE_POINT &point : curve)
    if (!std::isnan(point.TestError))
      points.append(QPointF(point.Samples, point.TestError));
  return points;
}

// The first difference between two lines of the log, the time aside, or "".
QString Difference(const EXPERIMENT_LINE &a, const EXPERIMENT_LINE &b)
{
  if (a.Name() != b.Name() || a.Source() != b.Source())
    return QStringLiteral("names %1 and %2").arg(a.Name(), b.Name());
  if (!Same(a.Samples, b.Samples) || !Same(a.Error, b.Error) || !Same(a.TestError, b.TestError))
    return QStringLiteral("%1: errors %2 and %3").arg(a.Name()).arg(a.Error).arg(b.Error);
  if (!SamePoints(Errors(a.Curve), Errors(b.Curve)) ||
      !SamePoints(TestErrors(a.Curve), TestErrors(b.Curve)))
    return a.Name() + QStringLiteral(": curves");
  return {};
}

QString Cell(const ExperimentLog *log, int row, int column)
{
  return log->Table->model()->index(row, column).data().toString();
}

// The lines of the log in the order the table shows them, by one column's texts.
QStringList ShownColumn(const ExperimentLog *log, int column)
{
  QStringList cells;
  for (int row = 0; row < log->Table->model()->rowCount(); ++row)
    cells << Cell(log, row, column);
  return cells;
}

// Only this process's first core: the sweep's threads inherit it.
class OnOneCore
{
public:
  OnOneCore()
  {
    sched_getaffinity(0, sizeof All, &All);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &All)) {
        CPU_SET(cpu, &one);
        break;
      }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OnOneCore() { sched_setaffinity(0, sizeof All, &All); }

private:
  cpu_set_t All;
};
} // namespace

class SweepWindowTest : public WindowFixture
{
  Q_OBJECT

  QTemporaryDir Folder;

  SweepDialog *Dialog() const { return Form->DialogSerie; }
  QPushButton *Button(const char *name) const
  {
    auto *button = Form->Pokusy->findChild<QPushButton *>(QLatin1String(name));
    [&] { QVERIFY2(button, name); }();
    return button;
  }

  // Opens "Série pokusů..." from its button and fills in the lists given (the others keep the
  // boxes' values), the starts, the runs and the seed.
  void SetUpSweep(const std::map<const char *, QString> &lists, int starts, int runs, uint32_t seed)
  {
    Button("ButtonPokusySerie")->click();
    QVERIFY(Dialog()->isVisible());
    for (const auto &[option, list] : lists)
      Dialog()->List(option)->setText(list);
    Dialog()->Starts->setValue(starts);
    Dialog()->Runs->setValue(runs);
    Dialog()->EditSeed->setText(QString::number(seed));
  }
  // "Spustit", to the sweep's end.
  void RunSweep()
  {
    Dialog()->ButtonSpustit->click();
    QVERIFY(!Dialog()->isVisible());
    WaitForWork();
  }

  // A grid of 2 shapes x 2 rates x 2 starts, three runs of 15 cycles each, a fifth of the rows
  // held out; its lines.
  QList<EXPERIMENT_LINE> SweepOfGrid()
  {
    Form->EditTestovaci->setText(QStringLiteral("20"));
    Form->EditPocet->setText(QStringLiteral("15"));
    SetUpSweep(
        {{"--shape", QStringLiteral("1-4-1 1-3-2-1")}, {"--rate", QStringLiteral("0.1;0.7")}}, 2, 3,
        2024);
    RunSweep();
    return Form->Pokusy->Lines();
  }

private slots:
  void init() { QVERIFY(OpenWindow()); }
  void cleanup() { CloseWindow(); }

  // Each series of the sweep, run again in the window from its line as the user would (its
  // shape built, its settings and seed put back, three runs), gives the same line and curve to
  // the last bit; so does the sweep on one core. The lower error of each setting's two starts
  // is bold.
  void sweepGivesTheLinesAndCurvesOfTheSameRunsOneByOne()
  {
    Button("ButtonPokusySerie")->click();
    QCOMPARE(Dialog()->List("--shape")->text(), QStringLiteral("1-8-1"));
    QCOMPARE(Dialog()->List("--rate")->text(), QStringLiteral("0.1"));
    QCOMPARE(Dialog()->List("--goal")->text(), QString());
    QCOMPARE(Dialog()->EditCykly->text(), QStringLiteral("1000"));
    Dialog()->reject();

    const QList<EXPERIMENT_LINE> swept = SweepOfGrid();
    QCOMPARE(swept.size(), 8);
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Série pokusů 8/8"));
    QCOMPARE(Form->ProgressBar->value(), Form->ProgressBar->maximum());
    const std::vector<uint32_t> seeds = StartSeeds(2024, 2);
    QCOMPARE(swept[0].Name(), QStringLiteral("1-4-1, 0.1/0.5, test 20 %, seed %1").arg(seeds[0]));
    QCOMPARE(swept[7].Name(), QStringLiteral("1-3-2-1, 0.7/0.5, test 20 %, seed %1").arg(seeds[1]));
    for (int line = 0; line < 8; line += 2) {
      QCOMPARE(swept[line].Curve.size(), 4); // the start and the three runs
      QCOMPARE(TestErrors(swept[line].Curve).size(), 4);
      const bool firstBetter = swept[line].Error <= swept[line + 1].Error;
      QCOMPARE(Form->Pokusy->IsBest(line), firstBetter);
      QCOMPARE(Form->Pokusy->IsBest(line + 1), !firstBetter);
      const QModelIndex best =
          Form->Pokusy->Table->model()->index(firstBetter ? line : line + 1, 7);
      QVERIFY(best.data(Qt::FontRole).value<QFont>().bold());
      QVERIFY(best.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("Nejlepší start")));
    }

    {
      const OnOneCore one;
      Form->Pokusy->ClearAllClick();
      SetUpSweep({}, 2, 3, 2024);
      RunSweep();
    }
    QCOMPARE(Form->Pokusy->Lines().size(), 8);
    for (int line = 0; line < 8; ++line)
      QCOMPARE(Difference(Form->Pokusy->Lines()[line], swept[line]), QString());

    for (const EXPERIMENT_LINE &line : swept) {
      Form->PokusyRestartClick(line);
      WaitForWork();
      for (int run = 0; run < 3; ++run)
        Train(QStringLiteral("15"));
      QCOMPARE(Difference(Form->Pokusy->Lines().last(), line), QString());
    }
    QVERIFY(Recorder->Messages.isEmpty());
  }

  // During a sweep the commands of a run are disabled and "Zastavit" (Esc) is offered; a stop
  // ends the series in progress and keeps the finished ones, then everything may run again.
  void stopDuringASweepKeepsTheFinishedSeries()
  {
    // The goal of 1 is reached after one cycle (the mean error is never above 1); that of 1e-300
    // never, in 2147483647 cycles.
    Form->EditPocet->setText(QStringLiteral("2147483647"));
    SetUpSweep({{"--goal", QStringLiteral("1 1e-300")}}, 3, 2, 5);
    QCOMPARE(Dialog()->LabelSize->text(), QStringLiteral("Pokusů: 6 (nastavení: 2, startů: 3)"));
    Dialog()->ButtonSpustit->click();
    QVERIFY(Form->Busy());
    // The window is active again once the dialog has gone, as a desktop makes it.
    Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    QTRY_COMPARE_WITH_TIMEOUT(Form->Pokusy->Lines().size(), 3, 60000);
    for (QAction *command :
         {Form->ActionNaucit, Form->ActionBuild, Form->ActionData, Form->ActionLoad,
          Form->Pokusy->SweepAction, Form->Pokusy->BestOfAction, Form->Pokusy->ResultsAction})
      QVERIFY2(!command->isEnabled(), qPrintable(command->text()));
    QVERIFY(Form->ActionZastavit->isEnabled());
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Zastavit"));
    QTRY_VERIFY(Form->LabelPrubeh->text().startsWith(QStringLiteral("Série pokusů 3/6, zbývá")));
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    WaitForWork();
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Zastaveno: Série pokusů 3/6"));
    const QList<EXPERIMENT_LINE> &lines = Form->Pokusy->Lines();
    QCOMPARE(lines.size(), 3);
    const std::vector<uint32_t> seeds = StartSeeds(5, 3);
    for (int line = 0; line < 3; ++line) {
      QCOMPARE(lines[line].Seed, seeds[size_t(line)]);
      QCOMPARE(lines[line].Samples, 64.0);   // the goal after the first cycle ends the series
      QCOMPARE(lines[line].Curve.size(), 2); // the start and the one run
    }
    for (QAction *command : {Form->ActionNaucit, Form->ActionBuild, Form->Pokusy->SweepAction,
                             Form->Pokusy->BestOfAction, Form->Pokusy->ResultsAction})
      QVERIFY2(command->isEnabled(), qPrintable(command->text()));
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Naučit"));
    Form->EditPocet->setText(QStringLiteral("1"));
    Train(QStringLiteral("1")); // the network was never the sweep's
    QCOMPARE(Net.SampleCount, 64.0);
  }

  // What the dialog cannot run is said in its own words before anything starts, the dialog
  // staying open; the grid's size follows the lists.
  void dialogRefusesWhatCannotRunAndShowsTheSize_data()
  {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("rate 0") << "--rate"
                            << "0.1 0"
                            << "Pokusů: 10 (nastavení: 2, startů: 5)"
                            << "Rychlost učení musí být číslo větší než 0.";
    QTest::newRow("shape") << "--shape"
                           << "1-8-1;1-0-1"
                           << "Pokusů: 10 (nastavení: 2, startů: 5)"
                           << "Neplatný tvar neuronové sítě '1-0-1'.";
    QTest::newRow("share") << "--test-share"
                           << "0 10 100"
                           << "Pokusů: 15 (nastavení: 3, startů: 5)"
                           << "Testovací data % musí být číslo od 0 do 100 (bez 100).";
    QTest::newRow("seed") << "seed"
                          << "4294967296"
                          << "Pokusů: 5 (nastavení: 1, startů: 5)"
                          << "Semínko musí být celé číslo od 0 do 4294967295.";
    QTest::newRow("cycles") << "cycles"
                            << ""
                            << "Pokusů: 5 (nastavení: 1, startů: 5)"
                            << "Počet cyklů musí být celé číslo od 0 do 2147483647.";
    QString many;
    for (int value = 1; value <= 1001; ++value)
      many += QStringLiteral("0.%1 ").arg(value);
    QTest::newRow("too many") << "--rate" << many << "Pokusů: 5005 (nastavení: 1001, startů: 5)"
                              << "";
  }

  void dialogRefusesWhatCannotRunAndShowsTheSize()
  {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, size);
    QFETCH(QString, message);
    Button("ButtonPokusySerie")->click();
    if (field == "seed")
      Dialog()->EditSeed->setText(text);
    else if (field == "cycles")
      Dialog()->EditCykly->setText(text);
    else
      Dialog()->List(field.toLatin1().constData())->setText(text);
    QCOMPARE(Dialog()->LabelSize->text(), size);
    if (message.isEmpty()) { // beyond a million series with the momenta
      QString momenta;
      for (int value = 1; value <= 1000; ++value)
        momenta += QStringLiteral("0.%1 ").arg(value, 3, 10, QLatin1Char('0'));
      Dialog()->List("--momentum")->setText(momenta);
      QCOMPARE(Dialog()->LabelSize->text(), QStringLiteral("Pokusů: více než 1000000"));
      message = QStringLiteral("Série pokusů musí mít 1 až 1000000 pokusů.");
    }
    Dialog()->ButtonSpustit->click();
    QCOMPARE(Recorder->Messages, QStringList{message});
    QVERIFY(Dialog()->isVisible());
    QVERIFY(!Form->Busy());
    QVERIFY(Form->Pokusy->Lines().isEmpty());
    // Nor is a job file asked for.
    Dialog()->ButtonUlohy->click();
    QCOMPARE(Recorder->Messages.size(), 2);
    QVERIFY(Recorder->FileDialogsAsked.isEmpty());
    Dialog()->reject();
  }

  // Opened again, a list of several values stays as it was, one of a single value follows its
  // box; the seed stays until "Nový" draws another.
  void dialogKeepsItsListsAndSeed()
  {
    Button("ButtonPokusySerie")->click();
    Dialog()->List("--rate")->setText(QStringLiteral("0.1 0.2"));
    const QString seed = Dialog()->EditSeed->text();
    Dialog()->reject();
    Form->EditMoment->setText(QStringLiteral("0.9"));
    Form->EditRychlost->setText(QStringLiteral("0.3"));
    Form->EditNet->setText(QStringLiteral("1-5-1"));
    Form->EditPocet->setText(QStringLiteral("7"));
    Button("ButtonPokusySerie")->click();
    QCOMPARE(Dialog()->List("--rate")->text(), QStringLiteral("0.1 0.2"));
    QCOMPARE(Dialog()->List("--momentum")->text(), QStringLiteral("0.9"));
    QCOMPARE(Dialog()->List("--shape")->text(), QStringLiteral("1-5-1"));
    QCOMPARE(Dialog()->EditCykly->text(), QStringLiteral("7"));
    QCOMPARE(Dialog()->EditSeed->text(), seed);
    Dialog()->ButtonNewSeed->click();
    QVERIFY(Dialog()->EditSeed->text() != seed);
    Dialog()->reject();
  }

  // The best of six starts becomes the network with its seed, its curve the current one, the
  // table evaluated by it; "Stejný start" with "Start" then makes that start again.
  void bestOfNKeepsTheLowestErrorStartAndItsSeed()
  {
    Form->EditNet->setText(QStringLiteral("1-3-1"));
    Form->EditRychlost->setText(QStringLiteral("0.4"));
    Form->EditTestovaci->setText(QStringLiteral("20"));
    Form->EditPocet->setText(QStringLiteral("30"));
    Form->Pokusy->BestOfStarts->setValue(6);
    QPushButton *bestOf = Button("ButtonPokusyNejlepsi");
    QCOMPARE(bestOf->text(), QStringLiteral("Nejlepší z 6 startů"));
    bestOf->click();
    QVERIFY(Form->Busy());
    WaitForWork();
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Nejlepší z 6 startů 6/6"));

    const QList<EXPERIMENT_LINE> lines = Form->Pokusy->Lines();
    QCOMPARE(lines.size(), 6);
    int best = 0;
    for (int line = 1; line < 6; ++line)
      if (lines[line].Error < lines[best].Error)
        best = line;
    QVERIFY(lines[best].Error < lines[(best + 1) % 6].Error);
    for (int line = 0; line < 6; ++line)
      QCOMPARE(Form->Pokusy->IsBest(line), line == best);
    const uint32_t seed = *lines[best].Seed;
    QCOMPARE(Bench.LastSeed, seed);
    QCOMPARE(Form->EditSeed->text(), QString::number(seed));
    QCOMPARE(Net.Shape, std::string("1-3-1"));
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-3-1"));
    QCOMPARE(Form->LabelSynapse->text(), QStringLiteral("Synapse %1").arg(Net.SynapseCount));
    QCOMPARE(Net.SampleCount, lines[best].Samples);
    QCOMPARE(Form->LabelCelkem->text(), ToQt(FormatSampleCount(lines[best].Samples)));
    QVERIFY(Same(Bench.Evaluation.NormalisedError, lines[best].Error));
    QVERIFY(Same(Bench.Evaluation.TestNormalisedError, lines[best].TestError));
    QCOMPARE(Form->LabelChybaNW->text(),
             ToQt(EvaluateTable(Net, Bench.Table, Bench.TestRows).LabelChybaNW));
    QVERIFY(SamePoints(CurvePoints(*Form->Curve), Errors(lines[best].Curve)));
    QVERIFY(SamePoints(TestCurvePoints(*Form->Curve), TestErrors(lines[best].Curve)));
    QVERIFY(Bench.NetworkChanged);
    QVERIFY(!Form->CheckBoxStart->isChecked());

    Form->CheckBoxStejnyStart->setChecked(true);
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("30"));
    QCOMPARE(Bench.LastSeed, seed);
    QCOMPARE(Difference(Form->Pokusy->Lines().last(), lines[best]), QString());
    QVERIFY(Recorder->Messages.isEmpty());
  }

  // "Uložit sérii jako úlohy..." writes a line per series and the results folder beside; the
  // file run by nilofce-train --jobs and read back by "Načíst výsledky..." gives the lines of the
  // sweep in the window, to the ten digits nilofce-train writes.
  void jobFileRunByNilofceTrainReadsBackAsTheSweep()
  {
    Form->EditTestovaci->setText(QStringLiteral("20"));
    Form->EditPocet->setText(QStringLiteral("20"));
    SetUpSweep({{"--shape", QStringLiteral("1-3-1 1-5-1")}, {"--rate", QStringLiteral("0.2 0.4")}},
               2, 3, 77);
    Recorder->FileAnswers << Folder.filePath(QStringLiteral("série"));
    Dialog()->ButtonUlohy->click();
    QVERIFY(Dialog()->isVisible());
    QFile jobs(Folder.filePath(QStringLiteral("série.txt")));
    QVERIFY(jobs.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(jobs.readAll());
    QCOMPARE(text.count(QLatin1Char('\n')), 8);
    QVERIFY(text.startsWith(QStringLiteral(
        "nilofce-train --shape 1-3-1 --rate 0.2 --momentum 0.5 --test-share 20 "
        "--validation-share 0 --max-fails 6 --method online --hidden-activation logistic "
        "--output-activation logistic --initial-weights random --order table --adam-batch 32 "
        "--formula 'y=sin(x)'")));
    QVERIFY(text.contains(QStringLiteral(" --save série-výsledky/1.ini --curve "
                                         "série-výsledky/1.curve\n")));
    const QString results = Folder.filePath(QStringLiteral("série-výsledky"));
    QVERIFY(QFileInfo(results).isDir());
    RunSweep();
    const QList<EXPERIMENT_LINE> swept = Form->Pokusy->Lines();
    QCOMPARE(swept.size(), 8);

    QProcess train;
    train.setWorkingDirectory(Folder.path());
    train.start(QStringLiteral(NILOFCE_TRAIN), {QStringLiteral("--jobs"), jobs.fileName()});
    QVERIFY(train.waitForFinished(120000));
    QCOMPARE(train.exitCode(), 0);

    Form->Pokusy->ClearAllClick();
    Recorder->FileAnswers << results;
    Button("ButtonPokusyVysledky")->click();
    QVERIFY(Recorder->FileDialogsAsked.last().Folder);
    WaitForWork();
    const QList<EXPERIMENT_LINE> &read = Form->Pokusy->Lines();
    QCOMPARE(read.size(), 8);
    const auto digits = [](double value) { return ToQt(FormatReal(value)); };
    for (int line = 0; line < 8; ++line) {
      const EXPERIMENT_LINE &a = swept[line], &b = read[line];
      QCOMPARE(b.Name(), a.Name());
      QCOMPARE(b.Source(), a.Source());
      QCOMPARE(b.Samples, a.Samples);
      QCOMPARE(digits(b.Error), digits(a.Error));
      QCOMPARE(digits(b.TestError), digits(a.TestError));
      // nilofce-train's curve has a point per run; the window's begins with the start.
      const QList<CURVE_POINT> runs = a.Curve.mid(1);
      QCOMPARE(a.Curve[0].Samples, 0.0);
      QCOMPARE(b.Curve.size(), runs.size());
      QCOMPARE(TestErrors(b.Curve).size(), TestErrors(runs).size());
      for (qsizetype point = 0; point < runs.size(); ++point) {
        QCOMPARE(b.Curve[point].Samples, runs[point].Samples);
        QCOMPARE(digits(b.Curve[point].Error), digits(runs[point].Error));
        QCOMPARE(digits(b.Curve[point].TestError), digits(runs[point].TestError));
      }
      QCOMPARE(Cell(Form->Pokusy, line, 9), QString()); // the time is not known
    }
    QVERIFY(Recorder->Messages.isEmpty());
  }

  // A data file named without its folder (as "Načíst data ze souboru..." names it) is named in
  // the job lines from the job file's folder, where they run.
  void jobLinesNameTheDataFileFromTheirOwnFolder()
  {
    QVERIFY(QDir(Folder.path()).mkpath(QStringLiteral("data")));
    WriteFile(Folder.filePath(QStringLiteral("data/xy.txt")), "0\t0\n1\t1\n2\t0\n");
    QDir::setCurrent(Folder.filePath(QStringLiteral("data")));
    Form->EditFce->setText(QStringLiteral("file=xy.txt"));
    Form->ButtonDataClick();
    WaitForWork();
    QCOMPARE(Bench.Table.RowCount(), 4);
    SetUpSweep({}, 1, 1, 1);
    Recorder->FileAnswers << Folder.filePath(QStringLiteral("jobs.txt"));
    Dialog()->ButtonUlohy->click();
    QFile jobs(Folder.filePath(QStringLiteral("jobs.txt")));
    QVERIFY(jobs.open(QIODevice::ReadOnly));
    QVERIFY(jobs.readAll().contains(" --formula file=data/xy.txt "));
    QVERIFY(QFileInfo(Folder.filePath(QStringLiteral("jobs-výsledky"))).isDir());
    Dialog()->reject();
  }

  // "Uložit pokusy..." and "Načíst pokusy..." give back every line as it was: settings, seed
  // or none, a continued line, the results, the time and both curves; a file that is no log
  // is said and adds nothing.
  void logFileRoundTripsThroughSaveAndLoad()
  {
    Form->EditTestovaci->setText(QStringLiteral("20"));
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("5"));
    Train(QStringLiteral("5"));
    Form->EditRychlost->setText(QStringLiteral("0.3"));
    Train(QStringLiteral("5")); // a line that goes on, without a seed
    Form->EditTestovaci->setText(QStringLiteral("0"));
    Form->EditPocet->setText(QStringLiteral("5"));
    SetUpSweep({{"--momentum", QStringLiteral("0.2 0.9")}}, 1, 2, 3);
    RunSweep();
    const QList<EXPERIMENT_LINE> saved = Form->Pokusy->Lines();
    QCOMPARE(saved.size(), 4);
    QVERIFY(saved[1].Continued && !saved[1].Seed);

    Recorder->FileAnswers << Folder.filePath(QStringLiteral("relace"));
    Button("ButtonPokusyUlozitVse")->click();
    Form->Pokusy->ClearAllClick();
    Recorder->FileAnswers << Folder.filePath(QStringLiteral("relace.pokusy"));
    Button("ButtonPokusyNacist")->click();
    const QList<EXPERIMENT_LINE> &loaded = Form->Pokusy->Lines();
    QCOMPARE(loaded.size(), saved.size());
    for (int line = 0; line < saved.size(); ++line) {
      QCOMPARE(Difference(loaded[line], saved[line]), QString());
      QVERIFY(Same(loaded[line].Seconds, saved[line].Seconds));
      QCOMPARE(loaded[line].Continued, saved[line].Continued);
      QCOMPARE(loaded[line].Seed, saved[line].Seed);
    }
    // A loaded line's curve is laid over the current one as any other.
    Form->Pokusy->SetTicked(0, true);
    QCOMPARE(Form->Curve->graphCount(), LearningCurve::CurrentLines + 2);
    QVERIFY(SamePoints(DrawnPoints(Form->Curve->graph(LearningCurve::CurrentLines)),
                       Errors(saved[0].Curve)));

    WriteFile(Folder.filePath(QStringLiteral("jiny.txt")), "X\tY\n1\t2\n");
    Recorder->FileAnswers << Folder.filePath(QStringLiteral("jiny.txt"));
    Button("ButtonPokusyNacist")->click();
    QCOMPARE(Recorder->Messages.size(), 1);
    QVERIFY(Recorder->Messages[0].contains(QStringLiteral("jiny.txt")));
    QCOMPARE(Form->Pokusy->Lines().size(), saved.size());
  }

  // A click on a header sorts by its column, numbers as numbers and an empty cell last, a
  // second click the other way, a third back to the lines' order; ticks, selections, removal,
  // a restart and the copy then reach the lines as the table shows them.
  void linesSortByAnyColumn()
  {
    ExperimentLog *log = Form->Pokusy;
    const auto line = [](const char *shape, double samples, double error, uint32_t seed) {
      EXPERIMENT_LINE line;
      line.Shape = QString::fromLatin1(shape);
      line.Formula = QStringLiteral("y=sin(x)");
      line.From = QStringLiteral("0");
      line.To = QStringLiteral("6.3");
      line.Step = QStringLiteral("0.1");
      line.Rate = 0.1;
      line.Momentum = 0.5;
      line.Seed = seed;
      line.Samples = samples;
      line.Error = error;
      line.Curve = {CURVE_POINT{.Samples = samples, .Error = error}};
      return line;
    };
    log->AddLines({line("1-16-1", 640, 0.5, 11), line("1-8-1", 1280, NAN, 22),
                   line("1-4-4-1", 64, 0.05, 33)});
    Form->ChartTabs->setCurrentWidget(log);
    QCoreApplication::processEvents(); // the table laid out, its header in view
    QHeaderView *header = log->Table->horizontalHeader();
    const auto clickHeader = [header](int column) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(column) + 5, 5));
    };
    const struct {
      int Column;
      QStringList Ascending;
    } columns[] = {{6, {"64", "640", "1280"}},
                   {7, {"0.05", "0.5", ""}},
                   {0, {"1-4-4-1", "1-8-1", "1-16-1"}},
                   {5, {"11", "22", "33"}}};
    const QStringList came = ShownColumn(log, 6);
    QCOMPARE(came, (QStringList{"640", "1280", "64"}));
    for (const auto &column : columns) {
      clickHeader(column.Column);
      QCOMPARE(ShownColumn(log, column.Column), column.Ascending);
      QVERIFY(log->Table->model()
                  ->headerData(column.Column, Qt::Horizontal)
                  .toString()
                  .endsWith(QStringLiteral(" ▲")));
      clickHeader(column.Column);
      QStringList descending = column.Ascending;
      std::reverse(descending.begin(), descending.end());
      QCOMPARE(ShownColumn(log, column.Column), descending);
      clickHeader(column.Column);
      QCOMPARE(ShownColumn(log, 6), came);
    }

    clickHeader(6); // 64, 640, 1280
    QCOMPARE(log->LineInRow(0), 2);
    log->Table->model()->setData(log->Table->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(log->Ticked().size(), 1);
    QCOMPARE(log->Ticked()[0].Seed, 33u);
    QCOMPARE(Form->Curve->graph(LearningCurve::CurrentLines)->name(), log->Lines()[2].Name());
    QVERIFY(log->Text().section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("1-4-4-1\t")));

    // A new line takes its place in the order.
    log->AddLines({line("1-2-1", 100, 0.2, 44)});
    QCOMPARE(ShownColumn(log, 6), (QStringList{"64", "100", "640", "1280"}));

    log->Table->selectRow(1);
    Button("ButtonPokusyZnovu")->click();
    WaitForWork();
    QCOMPARE(Form->EditSeed->text(), QStringLiteral("44"));
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-2-1"));
    log->Table->selectRow(2);
    Button("ButtonPokusyOdstranit")->click();
    QCOMPARE(ShownColumn(log, 6), (QStringList{"64", "100", "1280"}));
    QCOMPARE(log->Lines().size(), 3);
    QCOMPARE(log->Lines()[0].Seed, 22u);
  }
};

NILO_WINDOW_TEST_MAIN(SweepWindowTest)
#include "app_sweep_test.moc"
