// nilofce-train run as a child process: its files and table against the library calls the window
// makes, its network file loaded by the window, its messages and exit statuses, its curve and
// its progress line.
#include "app_support.h"

#include "CodeDriver.h"
#include "Evaluation.h"
#include "Experiment.h"
#include "Generation.h"
#include "NetFile.h"
#include "Nilo.h"
#include "Numbers.h"
#include "Training.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The outcome of one finished child process. Tests read it after the process has ended, so the two
// byte arrays hold the complete output and not a part of it.
struct RESULT {
  // The exit code, or -1 when the process was killed by a signal. A program that catches SIGTERM
  // and then exits with 143 therefore shows 143 here, while one that SIGTERM kills outright shows
  // -1.
  int Status;
  // Raw bytes, since the program writes either UTF-8 or Windows-1250 depending on its locale;
  // tests decode them with fromUtf8 where they compare Czech text.
  QByteArray Out, Err;
};

// How the program is started: its locale, its working folder (the test's own when empty), and
// what its process does before the program starts (its standard streams, its limits).
struct SETUP {
  // A UTF-8 locale, so that messages can be compared after fromUtf8. It is handed over as LC_ALL,
  // which takes precedence over LANG and the single LC_ variables of the machine that runs the
  // tests.
  QString Locale = "cs_CZ.UTF-8";
  QString Folder = {};
  // Runs in the child between fork and exec, so what it changes (descriptors, signal handling,
  // limits) holds for the started program and leaves the test process as it was.
  std::function<void()> InChild = {};
};

// Starts the program without waiting for it, so a test can watch it or send it a signal while it
// runs. The caller owns the process object and has to keep it alive until the end; tests that need
// no such access go through RunTrain.
QProcess *StartTrain(QProcess &process, const QStringList &arguments, const SETUP &setup)
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("LC_ALL", setup.Locale);
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(setup.Folder);
  // An empty function is not installed: the child then starts with the descriptors and signal
  // handling that QProcess gives it.
  if (setup.InChild)
    process.setChildProcessModifier(setup.InChild);
  process.start(QStringLiteral(NILOFCE_TRAIN), arguments);
  return &process;
}

// Waits up to two minutes and then collects the status and both streams. A timeout ends the whole
// test program through qFatal, because a helper that returns a value cannot use QVERIFY, which
// returns without one.
RESULT Finished(QProcess &process)
{
  if (!process.waitForFinished(120000))
    qFatal("nilofce-train did not finish");
  // For a process ended by a signal the exit code is not a code the program chose, so it is
  // replaced by -1. Tests that need the signal's number look at the QProcess themselves.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput(), process.readAllStandardError()};
}

// Runs the program with `arguments` to its end.
RESULT RunTrain(const QStringList &arguments, const SETUP &setup = {})
{
  QProcess process;
  StartTrain(process, arguments, setup);
  return Finished(process);
}

// Reads a whole file as bytes, with no translation of line ends, so CR LF stays visible to the
// comparisons. A file that cannot be opened gives the same empty array as an empty file; where
// that difference matters the tests ask QFile::exists.
QByteArray ReadAll(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The table as the program writes it: TAB-separated lines, the header line first.
// What a program wrote to the terminal whose master side is `master`, read until it closes
// (the master is closed then).
QByteArray ReadTerminal(int master)
{
  // On Linux a read from the master fails once the last descriptor of the slave side is closed,
  // and that failure ends the loop. The caller must therefore close its own copy of the slave
  // first, or the read would wait forever after the child has gone.
  QByteArray terminal;
  char buffer[4096];
  ssize_t count;
  while ((count = read(master, buffer, sizeof buffer)) > 0)
    terminal.append(buffer, count);
  close(master);
  return terminal;
}

// Builds the expected table file from a table in memory. Row 0 holds the headers and is written
// like the others; a TAB follows each cell but the last of a row, which gets the line end, so two
// columns give "X", TAB, "Y", LF.
QByteArray TableText(const DATA_TABLE &grid)
{
  QByteArray text;
  for (int row = 0; row < grid.RowCount(); ++row)
    for (int col = 0; col < grid.ColCount(); ++col) {
      text += QByteArray::fromStdString(grid.Cells(col, row));
      text += col + 1 < grid.ColCount() ? '\t' : '\n';
    }
  return text;
}

// What the program prints before the fit of the row sets: the lines that scripts read first.
QByteArray FirstLines(const QByteArray &out)
{
  // Filters by the beginning of the line: "Test: RMSE " is dropped, while "Test: Chyba Y out "
  // stays. Empty lines go too, so the empty piece that split leaves after the last line end adds
  // nothing, and callers can compare the end of the result with endsWith.
  QByteArray first;
  for (const QByteArray &line : out.split('\n'))
    if (!line.isEmpty() && !line.startsWith("RMSE ") && !line.startsWith("Test: RMSE ") &&
        !line.startsWith("Validace: RMSE "))
      first += line + '\n';
  return first;
}

// The fit of the row sets as the program prints it after those lines: the window's labels, a
// line per row set.
QString FitLines(const TFormBase &form)
{
  // The window shows the fits of the held-out rows in one label, separated by "; ", where the
  // program prints a line for each. The replacement works on the copy that text() returns, so the
  // label itself stays unchanged. Without held-out rows that label is empty and one line remains.
  QString lines = form.LabelFit->text() + "\n";
  if (!form.LabelFitHeldOut->text().isEmpty())
    lines +=
        form.LabelFitHeldOut->text().replace(QStringLiteral("; "), QStringLiteral("\n")) + "\n";
  return lines;
}

// Column `header` of a table file, over its data lines.
QStringList TableColumn(const QByteArray &table, const char *header)
{
  // The table must have at least its header line, as the first line is read unconditionally.
  // Splitting at LF leaves an empty piece after the last line end; it is removed, or it would
  // count as one more data row.
  QList<QByteArray> lines = table.split('\n');
  lines.removeAll(QByteArray());
  const int col = int(lines.first().split('\t').indexOf(header));
  // Cells are taken with value(), which gives an empty text where a line is too short. For the
  // lines "X Y", "0 5", "1 7" (with TABs) the column "Y" gives "5" and "7". A header that is not
  // found has index -1, and the result is then one empty text per row.
  QStringList texts;
  for (int line = 1; line < lines.size(); ++line)
    texts << QString::fromLatin1(lines[line].split('\t').value(col));
  return texts;
}

// The columns the table has whatever the settings are. "Test" and "Validace" come on top of these
// when rows are held out, so tests of such runs check them separately. The texts serve both the
// window's table and the program's file and must match the headers exactly.
const char *const Headers[] = {"X", "Y", "X norm", "Y norm", "Y norm out", "Y out", "Chyba"};

// A file of `head` followed by `line` repeated to about `bytes` bytes.
void WriteLongFile(const QString &path, const QByteArray &head, const QByteArray &line,
                   qint64 bytes)
{
  // The size is reached in whole blocks, so the file can exceed the wanted bytes by up to a block,
  // besides the head, which is not counted.
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    qFatal("cannot write %s", qPrintable(path));
  file.write(head);
  // Blocks of about 1 MiB keep the number of writes low. A line of 3 bytes is repeated 349525
  // times, which makes 1048575 bytes. The line must have 1 to 1048576 bytes: its size is the
  // divisor, and a longer one would give an empty block that never moves the loop on.
  const QByteArray block = line.repeated(int((1 << 20) / line.size()));
  for (qint64 written = 0; written < bytes; written += block.size())
    file.write(block);
}

// Whether the process has the file open, or holds more than `bytes` of memory: it is reading it
// (a network file is read whole, then parsed with the file closed).
bool IsReading(qint64 pid, const QString &path, qint64 bytes)
{
  // The links in /proc/PID/fd lead to the resolved path of the open file. The path is therefore
  // made canonical first, or a symbolic link in the temporary folder's path would keep the two
  // from ever being equal.
  const QString target = QFileInfo(path).canonicalFilePath();
  const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QFileInfo &descriptor :
       descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    if (descriptor.symLinkTarget() == target)
      return true;
  // The second check, for a file that may already be closed again between two looks at the
  // descriptors. If the process has ended, statm cannot be opened and the answer is false.
  QFile memory(QStringLiteral("/proc/%1/statm").arg(pid));
  if (!memory.open(QIODevice::ReadOnly))
    return false;
  const QList<QByteArray> pages = memory.readAll().split(' ');
  // The second field of statm is the resident memory in pages. With pages of 4096 bytes, a limit
  // of 64 MiB is passed above 16384 pages.
  return pages.size() > 1 && pages[1].toLongLong() * sysconf(_SC_PAGESIZE) > bytes;
}
} // namespace

// Qt Test calls the private slots one after another in the order they are declared, and runs a
// slot once for each row that its "_data" slot adds. All of them share one temporary folder,
// removed at the end, so a file left by one test is visible to the later ones. Tests therefore use
// file names of their own, or remove a leftover before they check that a file was not written.
class TrainTest : public QObject
{
  Q_OBJECT

  QTemporaryDir Folder;

  // Takes a name relative to the temporary folder; QTemporaryDir refuses absolute ones. An empty
  // name gives the folder itself, which the check of the Python code uses as its import path.
  QString Path(const QString &name) const { return Folder.filePath(name); }

  // A network file of `shape` trained on y=x over 0..1 in steps of 0.25 (5 rows).
  QString SavedNetwork(const QString &name, const QString &shape = "1-4-1")
  {
    // 20 cycles over 5 rows make 100 learning steps, a number that
    // loadTakesTheStoredSourceUnlessTold counts on. The fixed seed makes each call give the same
    // network. Callers pass a name with ".ini", since the program adds that ending where it is
    // missing and the path returned here would then name no file.
    const RESULT run =
        RunTrain({"--shape", shape, "--formula", "y=x", "--from", "0", "--to", "1", "--step",
                  "0.25", "--cycles", "20", "--seed", "5", "--save", Path(name)});
    if (run.Status != 0)
      qFatal("saving %s failed: %s", qPrintable(name), run.Err.constData());
    return Path(name);
  }

private slots:
  // Qt Test runs this slot first and skips the tests if it fails, so none of them runs with an
  // invalid folder.
  void initTestCase() { QVERIFY(Folder.isValid()); }

  // Compares the program with the library calls it should amount to, byte for byte in all its
  // files. Any change in the order of random draws, in number formatting or in the steps
  // themselves shows up here, as long as it is made on one side only.
  void seededRunMatchesTheLibrary()
  {
    // X from -1 to 1 in steps of 0.25 gives 9 rows, so 40 cycles make 360 steps a run and three
    // runs 1080, the count expected on standard output below. The save name has no ending on
    // purpose: the file is looked for as seeded.ini.
    const RESULT run = RunTrain({"--shape",   "1-3-2-1",
                                 "--formula", "a=2;y=a*x*x",
                                 "--from",    "-1",
                                 "--to",      "1",
                                 "--step",    "0.25",
                                 "--cycles",  "40",
                                 "--runs",    "3",
                                 "--seed",    "7",
                                 "--save",    Path("seeded"),
                                 "--table",   Path("seeded.txt"),
                                 "--curve",   Path("seeded-curve.txt")});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Err, QByteArray()); // no terminal, no progress line

    // The same steps through the libraries: build, seed, data, three runs (the first starting
    // over from the seed), save with the seed.
    NILO_NETWORK net;
    // The order matters: the shape has to exist before its weights can be drawn, and the generator
    // must be seeded before the draw, or the weights would differ from one run of the test to the
    // next.
    QVERIFY(net.Build("1-3-2-1"));
    SeedRandomWeights(7);
    net.RandomizeWeights();
    EXPERIMENT experiment;
    // The seed is needed twice: in the experiment, which goes into the saved file, and in the
    // training settings, from which the first run draws its weights when it starts over.
    experiment.Seed = 7;
    TRAINING_SETTINGS settings;
    settings.Seed = 7;
    DATA_TABLE grid;
    const GENERATION_RESULT data = GenerateData(grid, {"a=2;y=a*x*x", "-1", "1", "0.25"});
    QVERIFY(data.Message.empty());
    NormalizeTable(grid);
    bool start = true;
    EVALUATION_RESULT evaluation;
    QByteArray curve;
    for (int r = 0; r < 3; ++r) {
      // The empty list of marks means that no row is held out, so all 9 rows train. The evaluation
      // after each run writes its results into the table, so the table compared below is that of
      // the third run.
      TrainNetwork(net, TrainingData(grid, {}), 40, start, {}, nullptr, settings);
      evaluation = EvaluateTable(net, grid);
      // The curve carries the error with exactly the digits of the label, so it is cut out of the
      // label's text and not formatted a second time.
      const std::string meanError =
          evaluation.LabelChybaNW.substr(std::string("Chyba Y norm out ").size());
      // One line per run with the steps made so far, here 360, 720 and 1080, a TAB and the error.
      curve +=
          QByteArray::fromStdString(FormatSampleCount(net.SampleCount) + "\t" + meanError + "\n");
    }
    std::string file;
    QVERIFY(NetworkFileText(net, "", NetworkNameText({"a=2;y=a*x*x", "-1", "1", "0.25"}), "", file,
                            experiment));

    // The files are compared as bytes and not as numbers, so line ends and the digits of each
    // number have to agree as well.
    QCOMPARE(ReadAll(Path("seeded.ini")), QByteArray::fromStdString(file));
    QCOMPARE(ReadAll(Path("seeded.txt")), TableText(grid));
    QCOMPARE(ReadAll(Path("seeded-curve.txt")), curve);
    QCOMPARE(run.Out, QByteArray::fromStdString(evaluation.LabelChyba + "\n" +
                                                evaluation.LabelChybaNW + "\n") +
                          "Celkem vzorů 1080\n" +
                          QByteArray::fromStdString(FitText(evaluation.Fits.at(0)) + "\n"));
    QCOMPARE(evaluation.Fits.size(), size_t(1)); // every row trains
  }

  // Covers the path with no runs, where the seed would have no effect if it were applied only at
  // the start of the training.
  void seedAloneFixesAnUntrainedNetwork()
  {
    // No learning step draws the weights here: the seed must reach the built network itself.
    QByteArray files[3];
    const char *seeds[] = {"4", "4", "5"};
    for (int i = 0; i < 3; ++i) {
      const QString path = Path(QStringLiteral("untrained-%1.ini").arg(i));
      QCOMPARE(RunTrain({"--runs", "0", "--seed", seeds[i], "--save", path}).Status, 0);
      files[i] = ReadAll(path);
    }
    // The same seed twice gives the same file to the last byte, which weights drawn from an
    // unseeded generator would not.
    QCOMPARE(files[0], files[1]);
    QVERIFY(files[0] != files[2]);
  }

  // Takes one saved network two ways, through the program and through the window, first just
  // evaluated and then trained for seven more cycles. The program's results are made first, and
  // the window then has to reproduce the tables, the labels and the saved file.
  void windowLoadsTheFileAndGoesOnAlike()
  {
    const QString saved = SavedNetwork("for-window.ini", "1-3-2-1");
    const RESULT loaded = RunTrain({"--load", saved, "--runs", "0", "--table", Path("l.txt")});
    QCOMPARE(loaded.Status, 0);
    const RESULT trained = RunTrain(
        {"--load", saved, "--cycles", "7", "--table", Path("t.txt"), "--save", Path("t.ini")});
    QCOMPARE(trained.Status, 0);

    // The window loads the file: every cell and label as the program evaluated it.
    DialogRecorder recorder;
    // The window works on its data in the background, so each action is followed by WaitedForWork
    // before a label or cell is read; an earlier look could meet the state before the action.
    const std::unique_ptr<TFormBase> window = OpenedWindow();
    TFormBase &form = *window;
    QVERIFY(WaitedForWork(form));
    // The answer for the file dialog is queued before the click, because the click itself asks for
    // the file name.
    recorder.FileAnswers << saved;
    form.BitBtnLoadClick();
    QVERIFY(WaitedForWork(form));
    QCOMPARE(form.EditFce->text(), QStringLiteral("y=x"));
    QCOMPARE(form.EditNet->text(), QStringLiteral("1-3-2-1"));
    const QByteArray loadedTable = ReadAll(Path("l.txt"));
    for (const char *header : Headers)
      QCOMPARE(Column(header), TableColumn(loadedTable, header));
    // The program's standard output is the window's labels in a fixed order, a line each, so the
    // two can be compared as one text.
    QCOMPARE(form.LabelChyba->text() + "\n" + form.LabelChybaNW->text() + "\nCelkem vzorů " +
                 form.LabelCelkem->text() + "\n" + FitLines(form),
             QString::fromUtf8(loaded.Out));

    // Seven cycles in the window from the loaded weights: the program's run and save.
    form.EditPocet->setText(QStringLiteral("7"));
    form.ButtonNaucitClick();
    QVERIFY(WaitedForWork(form));
    const QByteArray trainedTable = ReadAll(Path("t.txt"));
    for (const char *header : Headers)
      QCOMPARE(Column(header), TableColumn(trainedTable, header));
    QCOMPARE(form.LabelChyba->text() + "\n" + form.LabelChybaNW->text() + "\nCelkem vzorů " +
                 form.LabelCelkem->text() + "\n" + FitLines(form),
             QString::fromUtf8(trained.Out));
    recorder.FileAnswers << Path("from-window.ini");
    form.BitBtnSaveClick();
    // Bytes are compared, so the continued training must have left the same weights, weight
    // changes, outputs and step count in both.
    QCOMPARE(ReadAll(Path("from-window.ini")), ReadAll(Path("t.ini")));
    QVERIFY(recorder.Messages.isEmpty());
    QVERIFY(recorder.Errors.isEmpty());
  }

  // Runs the same experiment in both places with settings that differ from the defaults, so that
  // an option that does not reach the training, the evaluation or the file shows as a difference.
  // The seed 4000000000 is above 2147483647 and would not survive a signed 32-bit integer.
  void experimentMatchesTheWindow()
  {
    // The program with every setting away from its default...
    const RESULT run = RunTrain({"--shape",      "1-4-1",
                                 "--rate",       "0.3",
                                 "--momentum",   "0.25",
                                 "--test-share", "20",
                                 "--seed",       "4000000000",
                                 "--cycles",     "30",
                                 "--runs",       "2",
                                 "--goal",       "0.0001",
                                 "--save",       Path("exp.ini"),
                                 "--table",      Path("exp.txt"),
                                 "--curve",      Path("exp-curve.txt")});
    QCOMPARE(run.Status, 0);
    const QByteArray table = ReadAll(Path("exp.txt"));
    const QStringList test = TableColumn(table, "Test");
    // The default source gives 64 rows, of which 20 % are 12.8, rounded to 13 test rows; 51 are
    // left for training.
    QCOMPARE(test.size(), 64);
    QCOMPARE(test.count("1"), 13);
    QCOMPARE(test.count("0"), 51);
    const QList<QByteArray> curve = ReadAll(Path("exp-curve.txt")).split('\n');
    // With test rows a curve line has a third field beside the steps and the error. The second
    // line starts with 3060, that is 51 training rows times 30 cycles times 2 runs: test rows make
    // no learning steps.
    QCOMPARE(curve[0].split('\t').size(), 3);
    QVERIFY(curve[1].startsWith("3060\t"));

    // ... and the window with the same boxes and the same start: the same files and labels.
    DialogRecorder recorder;
    const std::unique_ptr<TFormBase> window = OpenedWindow();
    TFormBase &form = *window;
    QVERIFY(WaitedForWork(form));
    form.EditNet->setText("1-4-1");
    form.ButtonBuildClick();
    QVERIFY(WaitedForWork(form));
    form.EditRychlost->setText("0.3");
    form.EditMoment->setText("0.25");
    form.EditTestovaci->setText("20");
    form.EditCilova->setText("0.0001");
    form.CheckBoxStejnyStart->setChecked(true);
    // With the box for the same start checked, the window takes its start from the last seed, so
    // the program's seed is put there by hand. The sizes beside it are the layers of the network
    // just built, 1-4-1.
    Bench.LastSeed = 4000000000u;
    Bench.LastSeedSizes = {1, 4, 1};
    form.EditPocet->setText("30");
    // Each click makes one run of 30 cycles, so two clicks stand for "--runs 2". The second must
    // wait for the first to finish.
    for (int r = 0; r < 2; ++r) {
      form.ButtonNaucitClick();
      QVERIFY(WaitedForWork(form));
    }
    for (const char *header : Headers)
      QCOMPARE(Column(header), TableColumn(table, header));
    QStringList marks;
    // Row 0 is the header, so the marks start at row 1. There are no validation rows in this test,
    // so any mark that is not zero means a test row.
    for (int row = 1; row < Bench.Table.RowCount(); ++row)
      marks << (Bench.TestRows[row] ? "1" : "0");
    QCOMPARE(marks, test);
    QCOMPARE(form.LabelChyba->text() + "\n" + form.LabelChybaNW->text() + "\n" +
                 form.LabelChybaTest->text() + "\nCelkem vzorů " + form.LabelCelkem->text() + "\n" +
                 FitLines(form),
             QString::fromUtf8(run.Out));
    QVERIFY(run.Out.contains("\nTest: RMSE "));
    recorder.FileAnswers << Path("exp-window.ini");
    form.BitBtnSaveClick();
    QCOMPARE(ReadAll(Path("exp-window.ini")), ReadAll(Path("exp.ini")));
    // The keys are searched for together with the line ends around them, so a longer number that
    // merely begins or ends with these digits would not match.
    QVERIFY(ReadAll(Path("exp.ini")).contains("\r\nSeed=4000000000\r\n"));

    // The program goes on from the window's file with its settings.
    const RESULT loaded = RunTrain({"--load", Path("exp-window.ini"), "--runs", "0"});
    // No "--test-share" is given here, so the test line in the output can come only from the share
    // stored in the window's file.
    QCOMPARE(loaded.Status, 0);
    QVERIFY(loaded.Out.contains("Test: Chyba Y out "));
    QVERIFY(recorder.Messages.isEmpty());
  }

  // Each row adds one bad setting and the exact sentence expected for it. The values sit at the
  // edges of the allowed ranges where there are some: a rate of 0, a momentum of 1 and a share of
  // 100 are the first values outside.
  void settingsAreRefusedWithTheWindowsMessages_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("rate") << QStringList{"--rate", "0"}
                          << "Rychlost učení musí být číslo větší než 0.";
    QTest::newRow("momentum") << QStringList{"--momentum", "1"}
                              << "Moment musí být číslo od 0 do 1 (bez 1).";
    QTest::newRow("share") << QStringList{"--test-share", "x"}
                           << "Testovací data % musí být číslo od 0 do 100 (bez 100).";
    QTest::newRow("goal") << QStringList{"--goal", "-1"}
                          << "Cílová chyba musí být prázdná nebo kladné číslo.";
    QTest::newRow("validation share") << QStringList{"--validation-share", "100"}
                                      << "Validační data % musí být číslo od 0 do 100 (bez 100).";
    QTest::newRow("max fails") << QStringList{"--max-fails", "0"}
                               << "Max. selhání musí být celé číslo od 1 do 2147483647.";
    QTest::newRow("max fails, a fraction")
        << QStringList{"--max-fails", "2.5"}
        << "Max. selhání musí být celé číslo od 1 do 2147483647.";
    QTest::newRow("method") << QStringList{"--method", "backprop"}
                            << "Metoda učení musí být online, rprop, adam nebo lm.";
    // "linear" is a valid name, but for the output layer; the row for the output activation does
    // the reverse with "relu". Together they show that each layer has its own list of values.
    QTest::newRow("hidden activation")
        << QStringList{"--hidden-activation", "linear"}
        << "Aktivace skrytých vrstev musí být logistic, tanh nebo relu.";
    QTest::newRow("output activation") << QStringList{"--output-activation", "relu"}
                                       << "Aktivace výstupní vrstvy musí být logistic nebo linear.";
    QTest::newRow("initial weights") << QStringList{"--initial-weights", ""}
                                     << "Počáteční váhy musí být random nebo nguyen-widrow.";
    QTest::newRow("order") << QStringList{"--order", "reverse"}
                           << "Pořadí řádků musí být table nebo shuffled.";
    QTest::newRow("batch") << QStringList{"--method", "adam", "--adam-batch", "0"}
                           << "Dávka musí být celé číslo od 1 do 2147483647.";
    // Refused although "--method adam" is not given: the batch is checked whatever the learning
    // method is.
    QTest::newRow("batch of letters")
        << QStringList{"--adam-batch", "x"} << "Dávka musí být celé číslo od 1 do 2147483647.";
    // Each of the 334 hidden neurons has 2 weights (its input and its bias) and the output neuron
    // has 335, which makes 668 + 335 = 1003, just above the limit of 1000.
    QTest::newRow("Levenberg–Marquardt on a large network")
        << QStringList{"--shape", "1-334-1", "--method", "lm"}
        << "Levenberg–Marquardt zvládne síť nejvýše s 1000 vahami, tato jich má 1003; pro "
           "větší síť zvolte RPROP nebo Adam.";
  }

  void settingsAreRefusedWithTheWindowsMessages()
  {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // "--save" is added so that the run would leave a file if it went on after the message; the
    // last check shows that it does not.
    const RESULT run = RunTrain(arguments + QStringList{"--save", Path("refused.ini")});
    QCOMPARE(run.Status, 2);
    QCOMPARE(QString::fromUtf8(run.Err), message + "\n");
    QVERIFY(!QFile::exists(Path("refused.ini")));
  }

  // With validation rows the validation stop ends the runs as it ends the window's run and its
  // Auto: the same table, labels and best cycle; the table marks the validation rows and the
  // curve gives their error.
  void validationStopEndsTheRunsAsInTheWindow()
  {
    // 20 % of 64 rows are 12.8, rounded to 13 validation rows. Three runs of 1000 cycles are
    // allowed, but the curve below has a single line, because the validation stop ends the first
    // run and the others with it.
    const RESULT run = RunTrain({"--rate", "0.9", "--validation-share", "20", "--seed", "1",
                                 "--cycles", "1000", "--runs", "3", "--table", Path("val.txt"),
                                 "--curve", Path("val-curve.txt"), "--save", Path("val.ini")});
    QCOMPARE(run.Status, 0);
    const QByteArray table = ReadAll(Path("val.txt"));
    const QStringList validation = TableColumn(table, "Validace");
    QCOMPARE(validation.count("1"), 13);
    QVERIFY(table.startsWith("X\tY\tX norm\tY norm\tY norm out\tY out\tChyba\tValidace\n"));
    const QList<QByteArray> curve = ReadAll(Path("val-curve.txt")).split('\n');
    QCOMPARE(curve.size(), 2); // one run, and the end of its line
    QCOMPARE(curve[0].split('\t').size(), 3);
    // The share differs from its default and is saved; the number of allowed fails was left at its
    // default and is therefore not written into the file.
    QVERIFY(ReadAll(Path("val.ini")).contains("\r\nValidationShare=20\r\n"));
    QVERIFY(!ReadAll(Path("val.ini")).contains("MaxFails"));

    DialogRecorder recorder;
    const std::unique_ptr<TFormBase> window = OpenedWindow();
    TFormBase &form = *window;
    QVERIFY(WaitedForWork(form));
    form.EditRychlost->setText("0.9");
    form.EditValidacni->setText("20");
    form.CheckBoxStejnyStart->setChecked(true);
    // The start is set as the program's "--seed 1" would set it. The sizes are those of the
    // default shape 1-8-1, which is not changed in this test.
    Bench.LastSeed = 1;
    Bench.LastSeedSizes = {1, 8, 1};
    form.EditPocet->setText("1000");
    // Auto would go on with run after run. The validation stop has to end that too, so the box is
    // expected to be unchecked once the work is done; otherwise the wait would not come to an end
    // by itself.
    form.CheckBoxAuto->setChecked(true);
    form.ButtonNaucitClick();
    QVERIFY(WaitedForWork(form));
    QVERIFY(!form.CheckBoxAuto->isChecked());
    for (const char *header : Headers)
      QCOMPARE(Column(header), TableColumn(table, header));
    QStringList marks;
    // TestRows tells test rows from validation rows by its value, so the comparison is with
    // ValidationRow and not just with zero.
    for (int row = 1; row < Bench.Table.RowCount(); ++row)
      marks << (Bench.TestRows[row] == ValidationRow ? "1" : "0");
    QCOMPARE(marks, validation);
    QVERIFY(form.LabelPrubeh->text().startsWith("Zastaveno validací: nejlepší cyklus "));
    // The program prints the line about the best cycle between the step count and the fit, so the
    // window's progress label is put in at that place.
    QCOMPARE(form.LabelChyba->text() + "\n" + form.LabelChybaNW->text() + "\nCelkem vzorů " +
                 form.LabelCelkem->text() + "\n" + form.LabelPrubeh->text() + "\n" + FitLines(form),
             QString::fromUtf8(run.Out));
    QVERIFY(recorder.Messages.isEmpty());
  }

  // The learning choices are options named as the file's keys: a run with each away from its
  // default saves every one of those keys with the option's value, makes the library's steps
  // (one trainer across the runs, as the bench keeps it), and a load goes on with them unless an
  // option says otherwise.
  void learningOptionsAreTheFilesKeys()
  {
    // Option names and their values alternate, so that the loop below can step by two and derive
    // the key from one entry and its value from the next. A new option has to be added as such a
    // pair.
    const QStringList options = {"--method",
                                 "adam",
                                 "--hidden-activation",
                                 "relu",
                                 "--output-activation",
                                 "linear",
                                 "--initial-weights",
                                 "nguyen-widrow",
                                 "--order",
                                 "shuffled",
                                 "--adam-batch",
                                 "8"};
    const RESULT run =
        RunTrain(options + QStringList{"--rate", "0.01", "--cycles", "30", "--runs", "2", "--seed",
                                       "11", "--save", Path("learning.ini")});
    QCOMPARE(run.Status, 0);
    const QByteArray file = ReadAll(Path("learning.ini"));
    for (qsizetype i = 0; i < options.size(); i += 2) {
      // "--hidden-activation" stands for the key HiddenActivation.
      QString key;
      // mid(2) drops the two leading dashes; the rest is split at the remaining ones, and each
      // word gets a capital, so "--adam-batch" gives AdamBatch.
      for (const QString &word : options[i].mid(2).split(QLatin1Char('-')))
        key += word.left(1).toUpper() + word.mid(1);
      QVERIFY2(file.contains(("\r\n" + key + "=" + options[i + 1] + "\r\n").toUtf8()),
               qPrintable(key));
    }

    NILO_NETWORK net;
    QVERIFY(net.Build("1-8-1"));
    SeedRandomWeights(11);
    net.RandomizeWeights();
    EXPERIMENT experiment;
    experiment.Seed = 11;
    // The texts are given by position. The first is the rate of the run above, the last six are
    // the option values in the order of the list, and the five between stand for settings the run
    // leaves at their defaults.
    EXPERIMENT_TEXTS texts{"0.01",   "0.5",           "0",        "", "0", "6", "adam", "relu",
                           "linear", "nguyen-widrow", "shuffled", "8"};
    // An empty text means that all settings were accepted; otherwise it would hold the message for
    // the first refused one.
    QCOMPARE(ReadExperiment(texts, net, experiment), std::string());
    TRAINING_SETTINGS settings;
    settings.Seed = 11;
    settings.Method = experiment.Method;
    DATA_TABLE grid;
    QVERIFY(GenerateData(grid, {"y=sin(x)", "0", "6.3", "0.1"}).Message.empty());
    NormalizeTable(grid);
    // Declared outside the loop, so that the second run goes on with what the trainer kept from
    // the first. A new one for each run would begin Adam's averages again and end with other
    // weights than the program's.
    TRAINING_MEMORY memory;
    bool start = true;
    for (int r = 0; r < 2; ++r) {
      FitNetwork(net, memory, TrainingData(grid, {}), 30, start, {}, nullptr, settings);
      settings.Seed.reset(); // only a start-over draws from the seed
    }
    // The file also holds the neurons' outputs, which the evaluation sets, so it has to come
    // before the file's text is made.
    EvaluateTable(net, grid);
    std::string expected;
    QVERIFY(NetworkFileText(net, "", NetworkNameText({"y=sin(x)", "0", "6.3", "0.1"}), "", expected,
                            experiment));
    QCOMPARE(file, QByteArray::fromStdString(expected));

    // Loaded, the network keeps them; an option changes one and the others stay.
    const RESULT loaded = RunTrain({"--load", Path("learning.ini"), "--runs", "0", "--method",
                                    "rprop", "--save", Path("learning-rprop.ini")});
    QCOMPARE(loaded.Status, 0);
    // The settings, before the neurons' keys (whose outputs the evaluation of the weights read
    // back to ten digits makes anew).
    const auto header = [](const QByteArray &bytes) { return bytes.left(bytes.indexOf("Neuron")); };
    // After the one changed key is put back, the settings of both files must be equal. This shows
    // that the option changed the method and nothing else among them.
    QByteArray changed = header(ReadAll(Path("learning-rprop.ini")));
    QVERIFY(changed.contains("\r\nMethod=rprop\r\n"));
    changed.replace("\r\nMethod=rprop\r\n", "\r\nMethod=adam\r\n");
    QCOMPARE(changed, header(file));
  }

  // The values are taken from the same lists that the library offers, so a value added there
  // without being named in the help makes this test fail.
  void helpNamesEveryValueOfTheChoices()
  {
    const RESULT run = RunTrain({"--help"});
    for (const CHOICE choice : AllChoices)
      for (const CHOICE_VALUE &value : ChoiceValues(choice))
        QVERIFY2(run.Out.contains(value.Name), value.Name);
    QVERIFY(run.Out.contains("--adam-batch N=32"));
  }

  // The goal is loose enough to be met after the first cycle: 64 steps are one pass over the 64
  // default rows. The curve then has one line although three runs were asked for.
  void goalEndsTheRuns()
  {
    const RESULT run = RunTrain(
        {"--goal", "0.5", "--cycles", "100", "--runs", "3", "--curve", Path("goal-curve.txt")});
    QCOMPARE(run.Status, 0);
    QVERIFY2(FirstLines(run.Out).endsWith("Celkem vzorů 64\nCílová chyba dosažena\n"),
             run.Out.constData());
    QCOMPARE(ReadAll(Path("goal-curve.txt")).count('\n'), 1);
  }

  // The files that the rows need are written here, because the rows hold their paths. They stay in
  // the shared folder until the test function has gone through all its rows.
  void errorsGiveTheWindowsMessageAndStatus_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Two layers of 5000 neurons need more than 25 million weights between them. The file is tiny,
    // so the refusal must come from the shape it names and not from its size.
    const QString big = Path("big.ini");
    WriteFile(big, "[NEURON NETWORK]\r\nName=NiloFce - test environment;y=x;0;1;0.5\r\n"
                   "Type=\r\nNetwork=1-5000-5000-1\r\n");
    const QString empty = Path("empty.ini");
    WriteFile(empty, "[OTHER]\r\nName=x\r\n");

    // The rows for shapes differ in what is wrong: a layer that is no number, a single layer, no
    // text at all, letters and a layer without neurons. The message quotes the shape as it was
    // given.
    QTest::newRow("shape with an empty layer")
        << QStringList{"--shape", "1-x-1"} << "Neplatný tvar neuronové sítě '1-x-1'.";
    QTest::newRow("shape of one layer")
        << QStringList{"--shape", "5"} << "Neplatný tvar neuronové sítě '5'.";
    QTest::newRow("empty shape") << QStringList{"--shape", ""}
                                 << "Neplatný tvar neuronové sítě ''.";
    QTest::newRow("letters for a shape")
        << QStringList{"--shape", "abc"} << "Neplatný tvar neuronové sítě 'abc'.";
    QTest::newRow("shape with a layer of 0")
        << QStringList{"--shape", "1-0-1"} << "Neplatný tvar neuronové sítě '1-0-1'.";
    const QString noData = Path("no-data.txt");
    WriteFile(noData, "\r\n\r\n");
    // A generation that leaves no point is followed, as in the window, by the table's refusal.
    QTest::newRow("X od above X do")
        << QStringList{"--from", "10", "--to", "0"}
        << "Rozsah X neobsahuje žádný bod: X od je větší než X do.\nTabulka neobsahuje žádná data.";
    QTest::newRow("data file without data")
        << QStringList{"--formula", "file=" + noData}
        << QString("Soubor '%1' je prázdný.\nTabulka neobsahuje žádná data.").arg(noData);
    // The default X starts at 0, so the division fails at the very first point and no row is left,
    // which brings the second line of the message.
    QTest::newRow("calculator error at the first point")
        << QStringList{"--formula", "y=1/x"}
        << "ERROR MAKRO 8 - 'y=1/x' - Dělení nulou.\nTabulka neobsahuje žádná data.";
    QTest::newRow("network file without the section")
        << QStringList{"--load", empty}
        << QString("Soubor '%1' neobsahuje neuronovou síť.").arg(empty);
    QTest::newRow("network too large")
        << QStringList{"--shape", "1-5000-5000-1"} << "Síť je příliš velká.";
    QTest::newRow("stored network too large")
        << QStringList{"--load", big} << "Síť je příliš velká.";
    QTest::newRow("calculator error")
        << QStringList{"--formula", "y=(x"}
        << "ERROR MAKRO 13 - 'y=(x' - Chybí uzavírací závorky.\nTabulka neobsahuje žádná data.";
    QTest::newRow("Czech formula in the calculator's message")
        << QStringList{"--formula", "ž=x"}
        << "ERROR MAKRO 4 - 'ž=x' - Slovo nezačíná písmenem.\nTabulka neobsahuje žádná data.";
    QTest::newRow("formula without y")
        << QStringList{"--formula", "sin(x)"}
        << "ERROR MAKRO 12 - 'get y' - Proměnná nenalezena.\nTabulka neobsahuje žádná data.";
    QTest::newRow("step not above 0")
        << QStringList{"--step", "0"}
        << "Krok X po musí být větší než 0.\nTabulka neobsahuje žádná data.";
    QTest::newRow("data file missing")
        << QStringList{"--formula", "file=/nonexistent/data.txt"}
        << "Nelze otevřít soubor '/nonexistent/data.txt'.\nTabulka neobsahuje žádná data.";
    // 64 GiB of NULs that take no disk: the reading breaks off after the longest line.
    const QString nuls = Path("nuls.txt");
    WriteFile(nuls, "1\t2\n");
    // Growing the file only sets its length; the added part reads as NULs. There is no line end in
    // it, so for the reader it is one line of nearly 64 GiB.
    QVERIFY(QFile::resize(nuls, qint64(64) << 30));
    QTest::newRow("data file of NULs")
        << QStringList{"--formula", "file=" + nuls}
        << QString("Nelze načíst soubor '%1'.\nTabulka neobsahuje žádná data.").arg(nuls);
    // It opens, but no network file is that large: sparse, it costs no disk.
    const QString tooLarge = Path("too-large.ini");
    WriteFile(tooLarge, "[NEURON NETWORK]\r\nNetwork=1-2-1\r\n");
    // One byte above the limit, so this is the smallest size that has to be refused. The limit
    // comes from the library and is also printed in the message, so a changed value needs no
    // change here.
    QVERIFY(QFile::resize(tooLarge, qint64(MaxNetworkFileSize) + 1));
    QTest::newRow("network file too large")
        << QStringList{"--load", tooLarge}
        << QString("Soubor '%1' je příliš velký: soubor sítě má nejvýše %2 bajtů.")
               .arg(tooLarge)
               .arg(MaxNetworkFileSize);
    QTest::newRow("network file missing") << QStringList{"--load", "/nonexistent/síť.ini"}
                                          << "Nelze otevřít soubor '/nonexistent/síť.ini'.";
    // The message names the file with ".ini", although the option gave it without: the ending is
    // added before the file is opened.
    QTest::newRow("save fails") << QStringList{"--save", "/nonexistent/síť"}
                                << "Nelze uložit soubor '/nonexistent/síť.ini'.";
    QTest::newRow("table fails") << QStringList{"--table", "/nonexistent/t.txt"}
                                 << "Nelze uložit soubor '/nonexistent/t.txt'.";
    QTest::newRow("curve fails") << QStringList{"--curve", "/nonexistent/c.txt"}
                                 << "Nelze uložit soubor '/nonexistent/c.txt'.";
  }

  void errorsGiveTheWindowsMessageAndStatus()
  {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // Nothing trained, nothing saved.
    const QStringList save =
        arguments.contains("--save") ? QStringList() : QStringList{"--save", Path("refused")};
    // A file left behind by an earlier row would make the last check fail for the wrong row.
    QFile::remove(Path("refused.ini"));
    // "--save" is left out above when the row has its own, since the program refuses an option
    // given twice, and with another status. One cycle keeps the run short in case the expected
    // error does not come.
    const RESULT run = RunTrain(arguments + save + QStringList{"--cycles", "1"});
    QCOMPARE(run.Status, 1);
    QCOMPARE(QString::fromUtf8(run.Err), message + "\n");
    QCOMPARE(run.Out, QByteArray());
    QVERIFY(!QFile::exists(Path("refused.ini")));
  }

  // Bad options are said in Czech, CLI11's own words included, with the way to the help.
  void badOptionsAreSaidInCzechWithStatus2_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // A template with two places, for the option and its value. The rows use it for whatever is
    // not made of digits alone, so a minus, a plus, an exponent or a "0x" all lead to the same
    // sentence.
    const QString notCount = "Volba %1: hodnota '%2' není nezáporné celé číslo.";
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << "Neznámá volba nebo argument navíc: --bogus";
    QTest::newRow("argument without option")
        << QStringList{"1-8-1"} << "Neznámá volba nebo argument navíc: 1-8-1";
    QTest::newRow("two unknown") << QStringList{"--bogus", "x"}
                                 << "Neznámé volby nebo argumenty navíc: --bogus x";
    QTest::newRow("cycles not a number")
        << QStringList{"--cycles", "abc"} << notCount.arg("--cycles", "abc");
    // "-5" begins like an option, yet it has to be taken as the value of "--cycles"; the message
    // would otherwise be the one for an unknown option.
    QTest::newRow("negative cycles")
        << QStringList{"--cycles", "-5"} << notCount.arg("--cycles", "-5");
    QTest::newRow("negative runs") << QStringList{"--runs", "-1"} << notCount.arg("--runs", "-1");
    QTest::newRow("negative seed") << QStringList{"--seed", "-1"} << notCount.arg("--seed", "-1");
    QTest::newRow("missing value") << QStringList{"--save"} << "Volbě --save chybí hodnota.";
    QTest::newRow("shape and load") << QStringList{"--shape", "1-2-1", "--load", "x.ini"}
                                    << "Volby --shape a --load nelze zadat spolu.";
    QTest::newRow("empty seed") << QStringList{"--seed", ""} << notCount.arg("--seed", "");
    QTest::newRow("hexadecimal seed")
        << QStringList{"--seed", "0x10"} << notCount.arg("--seed", "0x10");
    QTest::newRow("cycles with an exponent")
        << QStringList{"--cycles", "1e3"} << notCount.arg("--cycles", "1e3");
    QTest::newRow("cycles with a sign")
        << QStringList{"--cycles", "+5"} << notCount.arg("--cycles", "+5");
    // This value consists of digits, so it is a count in its form. It is refused for its size, and
    // that has a message of its own.
    QTest::newRow("too many cycles") << QStringList{"--cycles", "99999999999"}
                                     << "Neplatná hodnota volby --cycles: '99999999999'.";
    QTest::newRow("flag with a value")
        << QStringList{"--start=abc"} << "Neplatná hodnota volby --start: 'abc'.";
    QTest::newRow("option twice") << QStringList{"--cycles", "1", "--cycles", "2"}
                                  << "Volba --cycles je zadána víckrát.";
  }

  // Status 2 stands for a command line that cannot be used, while status 1 is for errors met in
  // the work itself. Here the pointer to the help follows the message; the refused settings above
  // have the same status without it.
  void badOptionsAreSaidInCzechWithStatus2()
  {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const RESULT run = RunTrain(arguments);
    QCOMPARE(run.Status, 2);
    QCOMPARE(QString::fromUtf8(run.Err), message + "\nNápovědu vypíše nilofce-train --help.\n");
    QCOMPARE(run.Out, QByteArray());
  }

  // A --save that names a folder would write a hidden ".ini" into it.
  void saveWithoutAFileNameIsRefused_data()
  {
    QTest::addColumn<QString>("save");
    // The folder has to exist, or the refusal could just as well come from a missing path.
    QVERIFY(QDir(Folder.path()).mkpath(QStringLiteral("složka")));
    // None of the four endings leaves a name in front of ".ini": a bare slash, the folder itself,
    // its parent, and the ending alone.
    for (const char *name : {"/", "/.", "/..", "/.ini"})
      QTest::newRow(name) << Path(QStringLiteral("složka") + name);
  }

  void saveWithoutAFileNameIsRefused()
  {
    QFETCH(QString, save);
    const RESULT run = RunTrain({"--save", save, "--cycles", "1"});
    QCOMPARE(run.Status, 2);
    QCOMPARE(QString::fromUtf8(run.Err), QString("Chybí jméno souboru: '%1'.\n").arg(save));
    QCOMPARE(run.Out, QByteArray());
    // Hidden entries are asked for explicitly, because a file called ".ini" starts with a dot and
    // would otherwise be passed over.
    QVERIFY(QDir(Path("složka")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }

  // What a file holds wrong goes to standard error, and the network loads: the file's settings
  // that the boxes would refuse have their defaults, a file without a source takes the options'.
  void fileFaultsAreSaidAndTheNetworkLoads()
  {
    // A valid 1-8-1 file is made first and then altered, so that apart from the planted faults
    // everything in it is as the library writes it.
    std::string larger;
    NILO_NETWORK net;
    QVERIFY(net.Build("1-8-1"));
    QVERIFY(NetworkFileText(net, "", "", "", larger));
    const QString path = Path("faults.ini");
    // The shape is changed to 1-3-1 while the weights of 1-8-1 stay. That leaves six neurons with
    // too many weights: the five hidden ones that no longer exist, and the output neuron, which
    // has weights for eight inputs instead of three. The emptied name takes the data source away.
    WriteFile(path, QByteArray::fromStdString(larger)
                        .replace("Name=\r\n", "")
                        .replace("Network=1-8-1\r\n", "Network=1-3-1\r\nMomentum=abc\r\n"
                                                      "TestShare=150\r\nSeed=-5\r\n"));
    // No runs are made, so what is saved shows directly what the loading took from the file.
    const RESULT run = RunTrain({"--load", path, "--runs", "0", "--table", Path("faults.txt"),
                                 "--save", Path("faults-saved")});
    // Faults inside a file are warnings: the status stays 0, and they appear on standard error one
    // after another in a fixed order.
    QCOMPARE(run.Status, 0);
    const QString intro = QStringLiteral("Soubor '%1'").arg(path);
    QCOMPARE(QString::fromUtf8(run.Err),
             intro +
                 " obsahuje váhy navíc, které síť tvaru 1-3-1 nemá (6 neuronů); nebyly čteny.\n" +
                 intro +
                 ": Momentum=abc nelze použít, platí výchozí hodnota. Moment musí být číslo od 0 "
                 "do 1 (bez 1).\n" +
                 intro +
                 ": TestShare=150 nelze použít, platí výchozí hodnota. Testovací data % musí být "
                 "číslo od 0 do 100 (bez 100).\n" +
                 intro +
                 ": Seed=-5 nelze použít, platí výchozí hodnota. Semínko musí být celé číslo od 0 "
                 "do 4294967295.\n" +
                 intro + " neuvádí zdroj dat: data se vytvoří ze zadaného zdroje.\n");
    const QByteArray table = ReadAll(Path("faults.txt"));
    QCOMPARE(TableColumn(table, "X").size(), 64); // y=sin(x) over 0 to 6.3, no test rows
    QVERIFY(!table.split('\n').first().contains("Test"));
    const QByteArray saved = ReadAll(Path("faults-saved.ini"));
    QVERIFY(saved.contains("\r\nName=NiloFce - test environment;y=sin(x);0;6.3;0.1\r\n"));
    // The refused settings fell back to their defaults, and defaults are not written. The weights
    // that were not read do not come back in the saved file either, as the last check shows for
    // the fourth hidden neuron.
    QVERIFY(!saved.contains("Momentum=") && !saved.contains("TestShare=") &&
            !saved.contains("Seed="));
    QVERIFY(!saved.contains("Neuron1-3"));
  }

  // Killed by SIGPIPE, as a shell reports it with status 141 (the README lists it): standard
  // output a pipe whose reader has gone. The files are written by then.
  void closedOutputPipeEndsWithSigpipe()
  {
    // Without this a file from elsewhere could pass for the one that the check at the end expects.
    QFile::remove(Path("piped.ini"));
    QProcess process;
    StartTrain(process, {"--cycles", "1", "--save", Path("piped.ini")}, {.InChild = [] {
                 // The pipe is made in the child, and its read end is closed there before the
                 // program starts, so no process holds it. The first write to standard output then
                 // raises SIGPIPE.
                 int ends[2];
                 if (pipe(ends) != 0)
                   _exit(99);
                 close(ends[0]);
                 dup2(ends[1], STDOUT_FILENO);
                 // An ignored signal stays ignored across exec. Setting the default again makes
                 // sure that the write kills the program instead of merely failing with an error.
                 signal(SIGPIPE, SIG_DFL);
               }});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    // For a process that was killed, QProcess on Unix gives the signal's number as the exit code.
    // This is why the test reads the process directly: RunTrain would report -1.
    QCOMPARE(process.exitCode(), SIGPIPE);
    QVERIFY(QFile::exists(Path("piped.ini")));
    QVERIFY(ReadAll(QStringLiteral(NILO_README)).contains("141 when standard output"));
  }

  void messagesKeepWindows1250BytesOffUtf8()
  {
    const RESULT run = RunTrain({"--shape", "1-5000-5000-1"}, {.Locale = "C"});
    QCOMPARE(run.Status, 1);
    // The message about the too large network, with one byte for each accented letter, as the C
    // locale promises no UTF-8. When changing the literal, mind that a hex escape takes in all hex
    // digits that follow it: a letter from a to f right after one would become part of it.
    QCOMPARE(run.Err, QByteArray("S\xED\x9D je p\xF8\xEDli\x9A velk\xE1.\n"));
  }

  void defaultsAreTheWindows()
  {
    // No option but the table, so everything compared here is a default. X from 0 to 6.3 in steps
    // of 0.1 gives 63 steps and so 64 points, and 1000 cycles in one run make 64000 learning
    // steps.
    const RESULT run = RunTrain({"--table", Path("defaults.txt")});
    QCOMPARE(run.Status, 0);
    const QStringList x = TableColumn(ReadAll(Path("defaults.txt")), "X");
    QCOMPARE(x.size(), 64);
    QCOMPARE(x.first(), QStringLiteral("0"));
    QCOMPARE(x.last(), QStringLiteral("6.3"));
    QVERIFY(FirstLines(run.Out).endsWith("Celkem vzorů 64000\n"));
  }

  // Sends accented letters through a folder listing's every use: the data file to read, the table
  // to write and the name to save, all given on a UTF-8 command line.
  void czechFileNamesReachTheFiles()
  {
    QVERIFY(QDir(Folder.path()).mkpath(QStringLiteral("data")));
    WriteFile(Path("data/síť.txt"), "0\t0\r\n1\t2\r\n");
    const QString formula = "file=" + Path("data/síť.txt");
    const RESULT run = RunTrain({"--formula", formula, "--runs", "0", "--table",
                                 Path("data/tabulka.txt"), "--save", Path("data/výsledek")});
    QCOMPARE(run.Status, 0);
    const QByteArray table = ReadAll(Path("data/tabulka.txt"));
    QCOMPARE(TableColumn(table, "Y"), (QStringList{"0", "2"}));
    // The data source is stored as the window stores it: Windows-1250 bytes.
    const QByteArray stored = ReadAll(Path("data/výsledek.ini"));
    // FromQt gives the text in the bytes the library works with, so the expected line needs no
    // byte values of its own. The X range is stored as well, although a data file does not use it.
    const std::string name =
        "Name=NiloFce - test environment;" + FromQt(formula) + ";0;6.3;0.1\r\n";
    QVERIFY(stored.contains(QByteArray::fromStdString(name)));
  }

  void loadTakesTheStoredSourceUnlessTold_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("y");
    QTest::addColumn<bool>("countKept");
    QTest::addColumn<QString>("sampleCount");
    // The saved network made 100 steps (20 cycles of 5 rows); its file keeps them and the loaded
    // network counts on from there. A file from before the count was kept: not known until a run
    // counts from 0.
    const QStringList stored{"0", "0.25", "0.5", "0.75", "1"};
    // Five rows times 2 cycles are 10 steps on top of the stored 100, hence 110. The next row ends
    // X at 0.5, which leaves three points, and 3 times 3 cycles give 109.
    QTest::newRow("stored source") << QStringList{"--cycles", "2"} << stored << true << "110";
    QTest::newRow("another end") << QStringList{"--to", "0.5", "--cycles", "3"}
                                 << QStringList{"0", "0.25", "0.5"} << true << "109";
    QTest::newRow("another formula") << QStringList{"--formula", "y=2*x", "--runs", "0"}
                                     << QStringList{"0", "0.5", "1", "1.5", "2"} << true << "100";
    // The loaded weights have been trained, but for how long is not known, so "?" is printed
    // instead of a 0 that would be false.
    QTest::newRow("no count kept, no run") << QStringList{"--runs", "0"} << stored << false << "?";
    QTest::newRow("no count kept, a run")
        << QStringList{"--cycles", "2"} << stored << false << "10";
  }

  void loadTakesTheStoredSourceUnlessTold()
  {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, y);
    QFETCH(bool, countKept);
    QFETCH(QString, sampleCount);
    // The network is saved anew for each row, so the count that one row removes from the file is
    // there again for the next.
    const QString saved = SavedNetwork("source.ini");
    if (!countKept) {
      QByteArray bytes = ReadAll(saved);
      // Checked before the removal: if the key were written differently, the replacement would
      // find nothing and the row would test an unchanged file.
      QVERIFY(bytes.contains("\r\nSampleCount=100\r\n"));
      WriteFile(saved, bytes.replace("SampleCount=100\r\n", ""));
    }
    const RESULT run =
        RunTrain(QStringList{"--load", saved, "--table", Path("source.txt")} + arguments);
    QCOMPARE(run.Status, 0);
    QCOMPARE(TableColumn(ReadAll(Path("source.txt")), "Y"), y);
    QVERIFY2(FirstLines(run.Out).endsWith("Celkem vzorů " + sampleCount.toUtf8() + "\n"),
             run.Out.constData());
  }

  // All three runs have the same seed, so "--start" is the one difference. With it the weights are
  // drawn from the seed and two runs agree; without it the training goes on from the stored
  // weights and ends elsewhere.
  void startDrawsFreshWeightsForALoadedNetwork()
  {
    const QString saved = SavedNetwork("start.ini");
    const QStringList common{"--load", saved, "--cycles", "1", "--seed", "9"};
    const RESULT goOn = RunTrain(common);
    const RESULT fresh = RunTrain(common + QStringList{"--start"});
    const RESULT freshAgain = RunTrain(common + QStringList{"--start"});
    QCOMPARE(fresh.Out, freshAgain.Out);
    QVERIFY(fresh.Out != goOn.Out);
  }

  void curveFallsRunByRunForSineOn181()
  {
    const RESULT run =
        RunTrain({"--runs", "5", "--cycles", "200", "--seed", "3", "--curve", Path("curve.txt")});
    QCOMPARE(run.Status, 0);
    QList<QByteArray> lines = ReadAll(Path("curve.txt")).split('\n');
    // The text after the last line end must be empty, which shows that the file ends with a
    // complete line. It is taken off so that the five lines remain.
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), 5);
    // Larger than any error expected here, so the first line passes the comparison and each later
    // one is measured against the line before it.
    double previous = 1e9;
    for (int r = 0; r < lines.size(); ++r) {
      const QList<QByteArray> fields = lines[r].split('\t');
      QCOMPARE(fields.size(), 2);
      // The steps add up over the runs: 200 cycles of 64 rows are 12800 after the first and 64000
      // after the fifth.
      QCOMPARE(fields[0], QByteArray::number((r + 1) * 200 * 64));
      const double error = NumberIn(fields[1].toStdString());
      QVERIFY2(error < previous, lines[r].constData());
      previous = error;
    }
  }

  void progressOnlyOnATerminal()
  {
    int master = -1, slave = -1;
    // openpty gives a pair of connected terminal ends. The child gets the slave as its standard
    // error and sees a terminal there, while its standard output stays a pipe to the test.
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    const QStringList arguments{"--runs", "2", "--cycles", "50"};
    const SETUP onTerminal{.InChild = [slave] { dup2(slave, STDERR_FILENO); }};
    const RESULT shown = RunTrain(arguments, onTerminal);
    const RESULT quiet = RunTrain(arguments + QStringList{"--quiet"}, onTerminal);
    // The test's own copy has to be closed before the reading, or ReadTerminal would never see the
    // end.
    close(slave);
    const QByteArray terminal = ReadTerminal(master);
    QCOMPARE(shown.Status, 0);
    QCOMPARE(quiet.Status, 0);
    // Without --quiet the last cycle at least is drawn, and the line erased at the end.
    QVERIFY2(terminal.startsWith("\rBěh "), terminal.constData());
    QVERIFY2(terminal.contains("\rBěh 2/2  cyklus 50/50  zbývá 0 s\x1B[K"), terminal.constData());
    QVERIFY(terminal.endsWith("\r\x1B[K"));
    // Both runs wrote to the same terminal. One erased line in all therefore means that the run
    // with "--quiet" drew nothing.
    QCOMPARE(terminal.count("\r\x1B[K"), 1);
  }

  void progressMovesWithinALongCycle()
  {
    // 200,000 rows of 1-64-64-1: the one cycle lasts about a second, and the line shows it on
    // its way with the time left, counted in learning steps.
    int master = -1, slave = -1;
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    // X up to 19999.9 in steps of 0.1 gives the 200,000 rows. The line with "cyklus 0/1" can be
    // drawn only before the single cycle is complete, so it proves that the progress is also shown
    // inside a cycle.
    const RESULT run = RunTrain({"--shape", "1-64-64-1", "--to", "19999.9", "--cycles", "1"},
                                {.InChild = [slave] { dup2(slave, STDERR_FILENO); }});
    close(slave);
    const QByteArray terminal = ReadTerminal(master);
    QCOMPARE(run.Status, 0);
    QVERIFY2(terminal.contains("\rBěh 1/1  cyklus 0/1  zbývá "), terminal.constData());
    QVERIFY2(terminal.contains("\rBěh 1/1  cyklus 1/1  zbývá 0 s\x1B[K"), terminal.constData());
  }

  // A goal is reached only when the evaluation after a cycle is at or below it, as the printed
  // "Chyba Y norm out" then is; the steps' own errors, on rows in X order far below the
  // network's, never decide it.
  void goalIsTheEvaluationsError_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("reached");
    // X from 0 to 10 in steps of 0.01 gives 1001 rows in X order. Neighbouring rows are nearly
    // alike, so the network follows them closely on the way while its error over the whole table
    // is still large.
    const QStringList dampedSine{"--shape", "1-32-1", "--formula", "y=sin(x)*exp(-x/3)+x/10",
                                 "--from",  "0",      "--to",      "10",
                                 "--step",  "0.01",   "--seed",    "1"};
    QTest::newRow("damped sine in X order")
        << dampedSine + QStringList{"--goal", "0.05", "--cycles", "5"} << false;
    // The same data with a goal that can be met, so that the row before it does not pass just
    // because the goal never works on this curve.
    QTest::newRow("damped sine, a goal within reach")
        << dampedSine + QStringList{"--goal", "0.3", "--cycles", "10"} << true;
    QTest::newRow("sine") << QStringList{"--seed", "2", "--goal", "0.2", "--cycles", "300"} << true;
  }

  void goalIsTheEvaluationsError()
  {
    QFETCH(QStringList, arguments);
    QFETCH(bool, reached);
    const RESULT run = RunTrain(arguments);
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Out.contains("Cílová chyba dosažena"), reached);
    // Read back from the arguments, so a row states its goal once. Each row must contain "--goal"
    // with its value right after it.
    const double goal = NumberIn(arguments[arguments.indexOf("--goal") + 1].toStdString());
    const QByteArray label = "Chyba Y norm out ";
    // Finds the first such label and takes the text up to the end of its line, which is the error
    // as the user sees it.
    const qsizetype at = run.Out.indexOf(label) + label.size();
    const double error = NumberIn(run.Out.mid(at, run.Out.indexOf('\n', at) - at).toStdString());
    // Checked in both directions: a goal reported as reached needs an error at or below it, and
    // one not reported needs an error above it.
    QVERIFY2(reached ? error <= goal : error > goal, run.Out.constData());
  }

  // The values are chosen so that octal reading would show: 0100 would be 64 cycles instead of
  // 100, the seed 010 would be 8, and 08 is no octal number at all.
  void numberOptionsAreDecimal_data()
  {
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("meant");
    QTest::newRow("leading zero cycles")
        << QStringList{"--cycles", "0100"} << QStringList{"--cycles", "100"};
    QTest::newRow("not octal 08") << QStringList{"--cycles", "08"} << QStringList{"--cycles", "8"};
    QTest::newRow("leading zero seed")
        << QStringList{"--seed", "010"} << QStringList{"--seed", "10"};
    QTest::newRow("leading zero runs")
        << QStringList{"--runs", "002"} << QStringList{"--runs", "2"};
    QTest::newRow("zero") << QStringList{"--runs", "000"} << QStringList{"--runs", "0"};
  }

  void numberOptionsAreDecimal()
  {
    QFETCH(QStringList, given);
    QFETCH(QStringList, meant);
    QStringList common{"--formula", "y=x", "--to", "1", "--step", "0.25"};
    // The outputs of two runs are compared, so both need the same fixed seed. It is added only
    // where the row does not set one, because an option given twice is refused.
    if (!given.contains("--seed"))
      common << "--seed"
             << "3";
    const RESULT asGiven = RunTrain(common + given);
    const RESULT asMeant = RunTrain(common + meant);
    QCOMPARE(asGiven.Status, 0);
    QCOMPARE(asGiven.Out, asMeant.Out);
    // Two empty outputs would be equal as well, so this makes sure that there was something to
    // compare.
    QVERIFY(asMeant.Out.size() > 0);
  }

  void outputsAreCheckedBeforeTraining_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString data = Path("checked-data.txt"), network = SavedNetwork("checked.ini");
    WriteFile(data, "0\t0\n1\t1\n");
    const QString fifo = Path("checked-fifo");
    // mkfifo fails if the name exists, so the FIFO is made only when it is not there yet.
    QVERIFY(QFile::exists(fifo) || mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString curve = Path("checked-curve.txt"), table = Path("checked-table.txt");

    // The curve file could be written without trouble. It is given so that the test can see that a
    // fault in one output keeps the others from being created too.
    QTest::newRow("save into a missing folder")
        << QStringList{"--save", Path("missing/net"), "--curve", curve}
        << QString("Nelze uložit soubor '%1'.").arg(Path("missing/net.ini"));
    // The names differ as given and meet only after ".ini" is added to the first, so the
    // comparison must use the completed name.
    QTest::newRow("save and table one file")
        << QStringList{"--save", Path("same"), "--table", Path("same.ini"), "--curve", curve}
        << QString("Volby --save a --table jmenují tentýž soubor '%1'.").arg(Path("same.ini"));
    // If the path were merely shortened as text, it would be the table's file. The folder in the
    // middle does not exist, however, so the system cannot open it, and that is the error to
    // report.
    QTest::newRow("curve through a missing folder")
        << QStringList{"--table", table, "--curve", Path("missing/../checked-table.txt")}
        << QString("Nelze uložit soubor '%1'.").arg(Path("missing/../checked-table.txt"));
    // The same file written two ways. Neither exists yet, so they must be recognised as one by
    // their paths, and the message quotes the second as it was given.
    QTest::newRow("table and curve one file")
        << QStringList{"--table", table, "--curve", Path("./checked-table.txt")}
        << QString("Volby --table a --curve jmenují tentýž soubor '%1'.")
               .arg(Path("./checked-table.txt"));
    QTest::newRow("table over the data file")
        << QStringList{"--formula", "file=" + data, "--table", data, "--curve", curve}
        << QString("Volba --table by přepsala datový soubor '%1'.").arg(data);
    QTest::newRow("curve over the loaded network")
        << QStringList{"--load", network, "--curve", network, "--table", table}
        << QString("Volba --curve by přepsala načtenou síť '%1'.").arg(network);
    // A FIFO exists and may be writable, but opening it for writing would wait for a reader, so it
    // is refused like any file that cannot be saved.
    QTest::newRow("table into a FIFO") << QStringList{"--table", fifo, "--curve", curve}
                                       << QString("Nelze uložit soubor '%1'.").arg(fifo);
    QTest::newRow("C code into a missing folder")
        << QStringList{"--export-c", Path("missing/net.c"), "--curve", curve}
        << QString("Nelze uložit soubor '%1'.").arg(Path("missing/net.c"));
    QTest::newRow("Python code and table one file")
        << QStringList{"--table", table, "--export-py", table, "--curve", curve}
        << QString("Volby --table a --export-py jmenují tentýž soubor '%1'.").arg(table);
    QTest::newRow("C code over the data file")
        << QStringList{"--formula", "file=" + data, "--export-c", data, "--curve", curve}
        << QString("Volba --export-c by přepsala datový soubor '%1'.").arg(data);
    // The network file keeps the source on a single line, so a name with a line break could not be
    // read back. It is refused before the training and not when the file is saved.
    QTest::newRow("data file name with a line break")
        << QStringList{"--formula", "file=a\nb.txt", "--save", Path("lines"), "--curve", curve}
        << QString("Konec řádku nelze uložit do souboru sítě: 'file=a\nb.txt'.");
  }

  void outputsAreCheckedBeforeTraining()
  {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The two files that the refused runs could have overwritten are read before and after, since
    // a check for existence would not notice changed contents.
    const QByteArray dataBefore = ReadAll(Path("checked-data.txt"));
    const QByteArray networkBefore = ReadAll(Path("checked.ini"));
    // Long enough that a check left until after the training would time the test out.
    const RESULT run = RunTrain(arguments + QStringList{"--cycles", "100000000"});
    // The message is compared before the status, so a failing row first shows what the program
    // said.
    QCOMPARE(QString::fromUtf8(run.Err), message + "\n");
    QCOMPARE(run.Status, 1);
    QCOMPARE(run.Out, QByteArray());
    for (const char *name : {"checked-curve.txt", "checked-table.txt", "same.ini", "lines.ini"})
      QVERIFY2(!QFile::exists(Path(name)), name);
    QCOMPARE(ReadAll(Path("checked-data.txt")), dataBefore);
    QCOMPARE(ReadAll(Path("checked.ini")), networkBefore);
  }

  // The code of the trained network answers every X of the table it writes with its "Y out",
  // which the table rounds to ten digits (and computes from an X norm rounded to ten digits):
  // to 1e-8 of the Y range. Its comment names the network file saved beside it.
  void exportedCodeAnswersAsTheTable()
  {
    // Both programs were looked for when the tests were configured. An empty path fails the test
    // with a hint instead of skipping it, so the exported code is not left unchecked unnoticed.
    QVERIFY2(!QByteArray(NILO_CC).isEmpty(), "no C compiler (cc): scripts/setup installs gcc");
    QVERIFY2(!QByteArray(NILO_PYTHON).isEmpty(), "no python3: scripts/setup installs it");
    const RESULT run =
        RunTrain({"--shape", "1-6-3-1", "--cycles", "200", "--seed", "9", "--test-share", "20",
                  "--save", Path("coded"), "--table", Path("coded.txt"), "--export-c",
                  Path("coded.c"), "--export-py", Path("coded_net.py")});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Err, QByteArray());
    const QByteArray table = ReadAll(Path("coded.txt"));
    const QStringList x = TableColumn(table, "X"), yOut = TableColumn(table, "Y out");
    // The X values go in exactly as the table prints them, one per line, and both programs answer
    // one line for each. The answers can therefore be matched to the rows by their position.
    QByteArray inputs;
    for (const QString &value : x)
      inputs += value.toLatin1() + '\n';
    WriteFile(Path("coded-x.txt"), inputs);
    for (const char *name : {"coded.c", "coded_net.py"}) {
      const QByteArray code = ReadAll(Path(name));
      QVERIFY2(code.contains(" Network file: \"" + Path("coded.ini").toUtf8() + "\"\n"), name);
      QVERIFY2(code.contains(" Shape: 1-6-3-1\n"), name);
    }

    // The exported C code is a function without a main program. This driver is compiled together
    // with it, reads the X values from standard input and prints the answers.
    WriteFile(Path("coded-main.c"), CodeDriverC);
    QProcess compiler;
    compiler.start(QStringLiteral(NILO_CC),
                   {"-o", Path("coded"), Path("coded.c"), Path("coded-main.c"), "-lm"});
    QVERIFY(compiler.waitForFinished(60000));
    QVERIFY2(compiler.exitCode() == 0, compiler.readAllStandardError().constData());
    // Runs either program with the same input file. If it fails to start or crashes, its output is
    // too short, and the check of the number of lines below reports it.
    const auto answers = [&](const QString &program, const QStringList &arguments) {
      QProcess process;
      process.setStandardInputFile(Path("coded-x.txt"));
      process.start(program, arguments);
      process.waitForFinished(60000);
      return process.readAllStandardOutput().split('\n');
    };
    // The folder comes in as the first argument and is put in front of the import path. repr
    // prints as many digits as are needed to read the same double back, so no precision is lost
    // before the comparison.
    const QString script = "import sys; sys.path.insert(0, sys.argv[1]); import coded_net\n"
                           "for line in sys.stdin: print(repr(coded_net.nilofce(float(line))))";
    const QList<QByteArray> outputs[] = {
        answers(Path("coded"), {}), answers(QStringLiteral(NILO_PYTHON), {"-c", script, Path("")})};
    const QStringList y = TableColumn(table, "Y");
    // The tolerance is relative to the range of Y, which is taken from the table: a range from -1
    // to 1 allows a difference of 2e-8.
    double yMin = y.first().toDouble(), yMax = yMin;
    for (const QString &value : y)
      yMin = std::min(yMin, value.toDouble()), yMax = std::max(yMax, value.toDouble());
    for (const QList<QByteArray> &output : outputs) {
      // Checked before the rows are compared, because the loop takes as many answers as the table
      // has rows and would otherwise read past the end of a shorter list.
      QCOMPARE(output.size(), yOut.size() + 1); // and the empty text after the last line end
      for (int row = 0; row < yOut.size(); ++row)
        QVERIFY2(std::fabs(output[row].toDouble() - yOut[row].toDouble()) <= 1e-8 * (yMax - yMin),
                 qPrintable(QString("row %1: %2 against %3")
                                .arg(row + 1)
                                .arg(QString::fromLatin1(output[row]), yOut[row])));
    }
  }

  // The counterpart of the refused overwriting by "--curve": "--save" may replace the file that
  // was loaded, as the network goes on in it. The file must have changed and still load.
  void saveMayGoOverTheLoadedNetwork()
  {
    const QString saved = SavedNetwork("over.ini");
    const QByteArray before = ReadAll(saved);
    const RESULT run = RunTrain({"--load", saved, "--cycles", "3", "--save", saved});
    QCOMPARE(run.Status, 0);
    QVERIFY(ReadAll(saved) != before);
    NILO_NETWORK net;
    std::string name, type, shape;
    QVERIFY(LoadFromIni(net, FromQt(saved), name, type, shape));
  }

  void failedOutputCostsNoOther()
  {
    // Files may grow to 2000 bytes: the network and the curve fit, the 64-row table does not.
    const SETUP limited{.InChild = [] {
      // By default SIGXFSZ would kill the program at the limit. Ignored, which lasts across exec,
      // it lets the write fail with an error that the program can report.
      signal(SIGXFSZ, SIG_IGN);
      // The limit applies to each file by itself, not to their sum, so the small files are
      // complete while the table breaks off.
      const rlimit limit{2000, 2000};
      setrlimit(RLIMIT_FSIZE, &limit);
    }};
    const RESULT run = RunTrain({"--shape", "1-2-1", "--cycles", "1", "--table", Path("big.txt"),
                                 "--save", Path("small"), "--curve", Path("small-curve.txt")},
                                limited);
    QCOMPARE(run.Status, 1);
    QCOMPARE(QString::fromUtf8(run.Err),
             QString("Nelze uložit soubor '%1'.\n").arg(Path("big.txt")));
    // The part of the table that was written before the failure must not stay behind under its
    // name. The status is 1, yet the other outputs and the results on standard output are all
    // there.
    QVERIFY(!QFile::exists(Path("big.txt")));
    QVERIFY(ReadAll(Path("small.ini")).contains("Network=1-2-1"));
    QVERIFY(ReadAll(Path("small-curve.txt")).startsWith("64\t"));
    QVERIFY(FirstLines(run.Out).endsWith("Celkem vzorů 64\n"));
  }

  void resultsThatNeverReachStandardOutputEnd1_data()
  {
    QTest::addColumn<int>("output"); // what standard output is: -1 closed, else /dev/full
    QTest::newRow("full device") << 0;
    QTest::newRow("closed") << -1;
  }

  void resultsThatNeverReachStandardOutputEnd1()
  {
    QFETCH(int, output);
    // Two ways to lose the output: a closed descriptor makes the write fail at once, while
    // /dev/full accepts the opening and answers each write with "no space left".
    const SETUP setup{.InChild = [output] {
      if (output < 0)
        close(STDOUT_FILENO);
      else
        dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
    }};
    // The row before has written the same file, so it is removed to show that this run wrote it
    // too.
    QFile::remove(Path("stdout.ini"));
    const RESULT run = RunTrain({"--cycles", "1", "--save", Path("stdout")}, setup);
    QCOMPARE(run.Status, 1);
    QCOMPARE(QString::fromUtf8(run.Err), QStringLiteral("Nelze zapsat na standardní výstup.\n"));
    QVERIFY(ReadAll(Path("stdout.ini")).contains("Network=1-8-1")); // the files are written
  }

  void notFiniteNetworkGetsTheWindowsMessage()
  {
    // Weights and changes near the largest double overflow in the first learning step.
    const QString path = Path("overflow.ini");
    // 1e308 + 1e308 is above the largest double, about 1.8e308, so the sum becomes infinite, and
    // further arithmetic on it can give nan. The file itself holds finite numbers and loads
    // normally.
    WriteFile(path, "[NEURON NETWORK]\r\nName=NiloFce - test environment;y=x;0;1;0.25\r\n"
                    "Network=1-1-1\r\nNeuron1-0_Weight=1e308,1e308\r\n"
                    "Neuron1-0_DeltaWeight=1e308,1e308\r\nNeuron2-0_Weight=1e308,1e308\r\n"
                    "Neuron2-0_DeltaWeight=1e308,1e308\r\n");
    const RESULT run = RunTrain({"--load", path, "--cycles", "1", "--save", Path("overflowed"),
                                 "--table", Path("o.txt"), "--export-py", Path("overflowed.py")});
    QCOMPARE(run.Status, 1);
    // The message comes twice, once for the network file and once for the Python code, since both
    // would have to store the weights. The table is still written.
    QCOMPARE(
        QString::fromUtf8(run.Err),
        QStringLiteral("Síť obsahuje neplatná čísla (nan, inf) a nelze ji uložit.\n").repeated(2));
    QVERIFY(!QFile::exists(Path("overflowed.ini")));
    QVERIFY(!QFile::exists(Path("overflowed.py")));
    QVERIFY(QFile::exists(Path("o.txt")));
  }

  void missingWeightsAreReportedOnStandardError()
  {
    const QString saved = SavedNetwork("cut.ini", "1-8-1");
    QByteArray bytes = ReadAll(saved);
    bytes.truncate(bytes.indexOf("Neuron1-6_DeltaWeight=")); // 1-6, 1-7 and the output go short
    WriteFile(saved, bytes);
    const RESULT run = RunTrain({"--load", saved, "--runs", "0"});
    QCOMPARE(run.Status, 0);
    QCOMPARE(QString::fromUtf8(run.Err),
             QString("Soubor '%1' je neúplný: 3 neurony mají chybějící váhy (čteny jako 0).\n")
                 .arg(saved));
  }

  // Said as the window says it, and no error: the run goes on with the lines read as 0.
  void dataFileLinesReadAsZeroAreSaidOnStandardError()
  {
    const QString data = Path("header.txt");
    // The first line is a header and not numbers, so it becomes a point 0, 0 in front of the two
    // real ones. That is why X is expected as 0, 0 and 1.
    WriteFile(data, "X\tY\n0\t0\n1\t1\n");
    const RESULT run =
        RunTrain({"--formula", "file=" + data, "--cycles", "1", "--table", Path("header-t.txt")});
    QCOMPARE(run.Status, 0);
    QCOMPARE(QString::fromUtf8(run.Err), QString("Soubor '%1': na řádku 1 chybí číslo X nebo Y, "
                                                 "čte se jako 0 (X a Y odděluje TAB).\n")
                                             .arg(data));
    QCOMPARE(TableColumn(ReadAll(Path("header-t.txt")), "X"), QStringList({"0", "0", "1"}));
  }

  void loadFindsTheDataFileBesideTheNetworkFile()
  {
    QVERIFY(QDir(Folder.path()).mkpath(QStringLiteral("beside")));
    WriteFile(Path("beside/data.txt"), "0\t5\n1\t7\n");
    const SETUP inBeside{.Folder = Path("beside")};
    // Program and data file are in the same folder here, so the network file stores just the bare
    // name. The run below is started elsewhere and can find the file only by way of the network's
    // folder.
    QCOMPARE(
        RunTrain({"--formula", "file=data.txt", "--runs", "0", "--save", "net"}, inBeside).Status,
        0);
    // From the test's folder, where no data.txt is: the one beside the network file is read.
    const RESULT run = RunTrain(
        {"--load", Path("beside/net.ini"), "--runs", "0", "--table", Path("beside-table.txt")});
    QCOMPARE(run.Status, 0);
    QCOMPARE(TableColumn(ReadAll(Path("beside-table.txt")), "Y"), (QStringList{"5", "7"}));
  }

  // A data file elsewhere is stored by its path from the network file's folder, and found from
  // any current folder.
  void dataFileElsewhereIsStoredRelatively()
  {
    QDir folder(Folder.path());
    QVERIFY(folder.mkpath(QStringLiteral("měření")) && folder.mkpath(QStringLiteral("sítě")) &&
            folder.mkpath(QStringLiteral("jinde")));
    WriteFile(Path("měření/měření.txt"), "0\t5\n1\t7\n");
    // The name is given relative to the folder the program runs in, but it has to be stored
    // relative to the folder of the network file. From there the way leads up and into the other
    // folder, as the expected line shows.
    const RESULT saved =
        RunTrain({"--formula", "file=měření.txt", "--runs", "0", "--save", "../sítě/net"},
                 {.Folder = Path("měření")});
    QCOMPARE(saved.Status, 0);
    const std::string name = "Name=NiloFce - test environment;" +
                             FromQt(QStringLiteral("file=../měření/měření.txt")) + ";0;6.3;0.1\r\n";
    QVERIFY(ReadAll(Path("sítě/net.ini")).contains(QByteArray::fromStdString(name)));

    // Started from a third folder, where neither the name as first typed nor the stored path alone
    // would fit the data file unless it is resolved from the network's folder. The table's own
    // path still counts from the current folder.
    const RESULT run = RunTrain({"--load", "../sítě/net.ini", "--runs", "0", "--table", "t.txt"},
                                {.Folder = Path("jinde")});
    QCOMPARE(run.Status, 0);
    QCOMPARE(TableColumn(ReadAll(Path("jinde/t.txt")), "Y"), (QStringList{"5", "7"}));
  }

  void stopSignalWritesEveryOutput_data()
  {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
  }

  void stopSignalWritesEveryOutput()
  {
    QFETCH(int, signal);
    const QString name = QStringLiteral("stopped-%1").arg(signal);
    // Standard error on a terminal: the progress line shows when the training is under way.
    int master = -1, slave = -1;
    QVERIFY(openpty(&master, &slave, nullptr, nullptr, nullptr) == 0);
    QProcess process;
    // Far more cycles than could finish within the test's time, so the program can end only by the
    // signal.
    StartTrain(process,
               {"--cycles", "100000000", "--runs", "3", "--save", Path(name), "--table",
                Path(name + ".txt"), "--curve", Path(name + "-curve.txt")},
               {.InChild = [slave] { dup2(slave, STDERR_FILENO); }});
    QVERIFY(process.waitForStarted());
    // The child has its own copy by now. Closing earlier, before the start, would leave it without
    // a terminal.
    close(slave);
    pollfd progress{master, POLLIN, 0};
    // The first bytes on the master mean that a progress line was drawn, so the signal arrives
    // during the training and not while the program is still preparing.
    QVERIFY2(poll(&progress, 1, 60000) == 1, "no progress line");
    QCOMPARE(kill(pid_t(process.processId()), signal), 0);
    const RESULT run = Finished(process);
    close(master);
    // 143 for SIGTERM and 130 for SIGINT. Finished gives -1 for a process that a signal killed, so
    // this also proves that the program caught the signal and left through a normal exit after
    // writing its files.
    QCOMPARE(run.Status, 128 + signal);

    // The first run stopped where it was: one curve line, the steps it made, all files.
    const QList<QByteArray> curve = ReadAll(Path(name + "-curve.txt")).split('\n');
    QCOMPARE(curve.size(), 2);
    const QByteArray steps = curve[0].split('\t')[0];
    // The upper bound is 6.4 thousand million steps, more than 32 bits hold, hence the LL. A count
    // between 0 and that bound shows that the run had begun and was cut short.
    QVERIFY2(steps.toLongLong() > 0 && steps.toLongLong() < 100000000LL * 64, steps.constData());
    QVERIFY(FirstLines(run.Out).endsWith("Celkem vzorů " + steps + "\n"));
    QCOMPARE(TableColumn(ReadAll(Path(name + ".txt")), "X").size(), 64);
    NILO_NETWORK net;
    std::string stored, type, shape;
    QVERIFY(LoadFromIni(net, FromQt(Path(name + ".ini")), stored, type, shape));
    QCOMPARE(shape, std::string("1-8-1"));
  }

  // Reading either file to its end takes the program that ignored the first signal while it read
  // more than a second (3 s and 1.5 s measured): a signal then must end it without a result.
  void firstSignalEndsALoadOrADataFileWritingNothing_data()
  {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("memory"); // held once the file is being read
    QTest::addColumn<int>("signal");
    const QString network = Path("long.ini"), data = Path("long.txt");
    // The valid start is followed by about 300 MiB of lines that hold just a semicolon, so the
    // file takes long to read and parse without making the network any larger.
    WriteLongFile(network,
                  "[NEURON NETWORK]\r\nName=NiloFce - test environment;y=x;0;1;0.5\r\n"
                  "Network=1-8-1\r\n",
                  ";\r\n", 300 << 20);
    WriteLongFile(data, "0\t0\n1\t1\n", "\n", 320 << 20);
    // The network file is read whole and closed before it is parsed, so memory above 64 MiB also
    // counts as a sign that the reading has begun.
    QTest::newRow("loading, SIGTERM")
        << QStringList{"--load", network} << network << qint64(64 << 20) << int(SIGTERM);
    // The limit of 1 TiB will not be reached, so for a data file it is the open descriptor alone
    // that counts.
    QTest::newRow("reading data, SIGTERM")
        << QStringList{"--formula", "file=" + data} << data << qint64(1LL << 40) << int(SIGTERM);
    QTest::newRow("reading data, SIGINT")
        << QStringList{"--formula", "file=" + data} << data << qint64(1LL << 40) << int(SIGINT);
  }

  void firstSignalEndsALoadOrADataFileWritingNothing()
  {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(qint64, memory);
    QFETCH(int, signal);
    const QStringList outputs{Path("signalled.ini"), Path("signalled.txt"),
                              Path("signalled-curve.txt")};
    for (const QString &output : outputs)
      QFile::remove(output);
    QProcess process;
    // Without runs there is no training in which the signal could be noticed; it has to take
    // effect while the file is being read.
    StartTrain(process,
               arguments + QStringList{"--save", outputs[0], "--table", outputs[1], "--curve",
                                       outputs[2], "--runs", "0"},
               {});
    QVERIFY(process.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // Looks once a millisecond until the program is at the file. If it ends before that or a
    // minute passes, the test fails with a message of its own instead of sending a signal to a
    // process that has gone.
    while (!IsReading(process.processId(), file, memory)) {
      QVERIFY2(process.state() == QProcess::Running && waited.elapsed() < 60000,
               "the program never read the file");
      usleep(1000);
    }
    QElapsedTimer ending;
    ending.start();
    QCOMPARE(kill(pid_t(process.processId()), signal), 0);
    const RESULT run = Finished(process);
    qInfo("ended %lld ms after the signal", ending.elapsed());
    // The status is the same as for a stopped training, but there is nothing to keep yet: no
    // result, no message and none of the three files.
    QCOMPARE(run.Status, 128 + signal);
    QCOMPARE(run.Out, QByteArray());
    QCOMPARE(run.Err, QByteArray());
    for (const QString &output : outputs)
      QVERIFY2(!QFile::exists(output), qPrintable(output));
  }

  // Every example of the README that shows what nilofce-train prints ("$ nilofce-train ..." in an
  // indented block, its output on the lines below) prints that, run in a folder of its own.
  void readmeExamplesPrintWhatTheReadmeShows()
  {
    const QList<QByteArray> lines = ReadAll(QStringLiteral(NILO_README)).split('\n');
    const QByteArray prompt = "    $ nilofce-train ";
    // An output line is indented by four spaces, is not blank and does not begin another example.
    // The shown output therefore ends at the first blank line, and an example cannot contain one.
    auto isOutput = [&](const QByteArray &line) {
      return line.startsWith("    ") && !line.startsWith(prompt) && !line.trimmed().isEmpty();
    };
    int examples = 0;
    for (qsizetype line = 0; line < lines.size(); ++line) {
      if (!lines[line].startsWith(prompt))
        continue;
      const QString command = QString::fromUtf8(lines[line].mid(prompt.size()));
      QByteArray shown;
      // Moves the outer loop's counter along, so the lines taken as output are not looked at
      // again, and removes the indent to get the text the program should print.
      while (line + 1 < lines.size() && isOutput(lines[line + 1]))
        shown += lines[++line].mid(4) + '\n';
      QTemporaryDir folder;
      // splitCommand understands quotes but is no shell: an example with a pipe, a redirection or
      // a variable would get these as plain arguments.
      const RESULT run = RunTrain(QProcess::splitCommand(command), {.Folder = folder.path()});
      QVERIFY2(run.Status == 0, qPrintable(command + ": " + QString::fromUtf8(run.Err)));
      QVERIFY2(run.Out == shown,
               qPrintable(command + "\nprints\n" + run.Out + "README.md shows\n" + shown));
      ++examples;
    }
    // If the README's layout changed so that no prompt was recognised, the loop would check
    // nothing and pass; this makes that a failure.
    QVERIFY2(examples > 0, "README.md shows no nilofce-train example with its output");
  }

  void helpIsTheReadmes()
  {
    const RESULT run = RunTrain({"--help"});
    QCOMPARE(run.Status, 0);
    // In Czech, as the window speaks; the option names are the program's interface.
    QVERIFY2(run.Out.startsWith("Učí síť NiloFce bez okna"), run.Out.constData());
    // A sample from each part of the help: usage, section title, description, an excluded option,
    // a default value and the heading of a group.
    for (const char *line :
         {"Použití: nilofce-train [VOLBY]", "Volby:", "Vypíše tuto nápovědu a skončí",
          "--shape TVAR=1-8-1 Vylučuje: --load", "--cycles N=1000", "Běhy učení"})
      QVERIFY2(run.Out.contains(line), line);
    // CLI11's own English words are gone.
    for (const char *english : {"Usage", "Options", "OPTIONS", "Excludes", "TEXT", "INT"})
      QVERIFY2(!run.Out.contains(english), english);
    // The whole output has to stand in the README as it is, so a changed option or description
    // needs the README changed with it.
    QVERIFY2(ReadAll(QStringLiteral(NILO_README)).contains(run.Out),
             "README.md does not show the --help output");
  }
};

// Supplies the main function that runs the class. The class has Q_OBJECT and is defined in a
// source file, not in a header, so the code that moc generates for it is included right after this
// line.
NILO_WINDOW_TEST_MAIN(TrainTest)
#include "train_test.moc"
