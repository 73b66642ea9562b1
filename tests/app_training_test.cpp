// The window's training run, its Auto repetition, and saving and loading the network.
#include "app_support.h"

#include "DataTable.h"
#include "Numbers.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <qcustomplot.h>

namespace
{
// Every weight and bias of the network, in order.
std::vector<double> Weights()
{
  // Flattens the network into one list: layer by layer and neuron by neuron, the input weights
  // first and then the bias. A 1-8-1 network gives 8 + 8 weights and 8 + 1 biases, so 25 numbers.
  // The tests compare two such lists exactly, so a single learning step that moves any weight
  // shows up.
  std::vector<double> weights;
  // Starts at layer 1 because layer 0 holds the inputs, which have no weights to compare.
  for (int layer = 1; layer < Net.LayerCount; ++layer)
    for (int n = 0; n < Net.Layers[layer].NeuronCount; ++n) {
      const auto &neuron = Net.Layers[layer].Neurons[n];
      for (int k = 0; k < neuron.InputCount; ++k)
        weights.push_back(neuron.Weight[k]);
      weights.push_back(neuron.Bias);
    }
  return weights;
}
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests drive the window's own widgets and then read the labels, Net,
// Bench and the Recorder, which collects messages and errors instead of showing them.
class TrainingTest : public WindowFixture
{
  Q_OBJECT

private slots:
  // Runs before every test and every data row, so each starts from a newly opened window:
  // y=sin(x), 64 data rows and a 1-8-1 network.
  void init() { QVERIFY(OpenWindow()); }

  void cleanup() { CloseWindow(); }

  void runsCountTheirLearningSteps()
  {
    // 64 rows: N cycles make N x 64 steps, and later runs go on counting.
    QVERIFY(Form->CheckBoxStart->isChecked());
    Train(QStringLiteral("3"));
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("192"));
    // The finished run clears "Start" itself. That is what makes the next run go on from 192
    // instead of starting from 0.
    QVERIFY(!Form->CheckBoxStart->isChecked());
    QCOMPARE(Form->ProgressBar->value(), Form->ProgressBar->maximum());

    const std::vector<double> afterFirstRun = Weights();
    // The click goes to the button directly and the box keeps its 3, so 192 more steps are added
    // to the 192 already counted.
    QTest::mouseClick(Form->ButtonNaucit, Qt::LeftButton); // 3 cycles again
    WaitForRunEnd();
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("384"));
    QVERIFY(Weights() != afterFirstRun);

    // "Start" ticked by hand starts over.
    Form->CheckBoxStart->setChecked(true);
    // 2 x 64 = 128. Without the restart the label would read 384 + 128 = 512.
    Train(QStringLiteral("2"));
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("128"));
    QVERIFY(!Form->CheckBoxStart->isChecked());
    QVERIFY(Recorder->Errors.isEmpty());
  }

  void runEndsWithAnEvaluation()
  {
    // The column and the error label are read before the run, so that a change in both proves the
    // network was evaluated again afterwards without a click on the evaluation button.
    const QStringList before = Column("Y norm out");
    const QString label = Form->LabelChyba->text();
    Train(QStringLiteral("20"));
    QVERIFY(Column("Y norm out") != before);
    QVERIFY(Form->LabelChyba->text() != label);
    // The curve has one point for each data row, not one for each learning step.
    QCOMPARE(Form->Chart->graph(1)->dataCount(), 64);
  }

  // A whole number from 0 to 2147483647 runs that many cycles; a run of no steps leaves "Start"
  // ticked.
  void cycleCountText_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("steps");
    // Steps are cycles times the 64 rows: 12 x 64 = 768 and 7 x 64 = 448.
    QTest::newRow("12") << "12"
                        << "768";
    QTest::newRow("leading zeros") << "007"
                                   << "448";
    QTest::newRow("0") << "0"
                       << "0";
  }

  void cycleCountText()
  {
    QFETCH(QString, text);
    QFETCH(QString, steps);
    // A marker the window would not write itself. Without it, the row with 0 cycles could pass on
    // a "0" left in the label from before.
    Form->LabelCelkem->setText(QStringLiteral("x"));
    Train(text);
    QCOMPARE(Form->LabelCelkem->text(), steps);
    QCOMPARE(Form->CheckBoxStart->isChecked(), steps == QLatin1String("0"));
    QVERIFY(Recorder->Messages.isEmpty());
    QVERIFY(Recorder->Errors.isEmpty());
  }

  // Any other count is said in Czech before a step: nothing changes, the bar included.
  void badCycleCountChangesNothing_data()
  {
    QTest::addColumn<QString>("text");
    // Covers signs, an exponent, letters, inner and leading spaces, no text at all, and numbers
    // too large. 2147483648 is the first value past the limit. The text also names the row.
    for (const char *text :
         {"-5", "1e3", "abc", "10 000", "12abc", "", " 5", "+5", "2147483648", "99999999999"})
      QTest::newRow(text) << text;
  }

  void badCycleCountChangesNothing()
  {
    QFETCH(QString, text);
    // Two cycles first, so that there is a state to lose: 128 steps, moved weights and a filled
    // bar.
    Train(QStringLiteral("2"));
    // With "Start" ticked, an accepted run would set the count back to 0. The 128 found below
    // therefore shows that the text is checked before the restart.
    Form->CheckBoxStart->setChecked(true);
    const std::vector<double> weights = Weights();
    const QStringList yNormOut = Column("Y norm out");
    const int bar = Form->ProgressBar->value();

    Train(text);
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("Počet cyklů musí být celé číslo od 0 do 2147483647.")});
    QVERIFY(Recorder->Errors.isEmpty());
    QVERIFY(Weights() == weights);
    QCOMPARE(Net.SampleCount, 128.0);
    QVERIFY(Form->CheckBoxStart->isChecked());
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("128"));
    QCOMPARE(Form->ProgressBar->value(), bar);
    QCOMPARE(Column("Y norm out"), yNormOut);
  }

  // The box takes digits only, ten at most: what a user types cannot be misread.
  void cycleBoxTakesDigitsOnly()
  {
    const struct {
      const char *typed, *shown;
    } cases[] = {{"1e3", "13"},
                 {"10 000", "10000"},
                 {"-5", "5"},
                 {"12,5", "125"},
                 {"123456789012", "1234567890"}};
    // Characters that do not fit are dropped one by one while the rest stay, so 1e3 becomes 13. Of
    // twelve digits the first ten remain. Ten digits can still exceed 2147483647, which is why the
    // run checks the range as well.
    for (const auto &c : cases) {
      Form->EditPocet->clear();
      // Real key events are needed here: setText() is not held back by a line edit's validator.
      QTest::keyClicks(Form->EditPocet, QLatin1String(c.typed));
      QCOMPARE(Form->EditPocet->text(), QLatin1String(c.shown));
    }
  }

  // A table without data is refused with a message: no phantom steps, the network unspoilt.
  void tableWithoutDataIsNotTrained_data()
  {
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("message");
    // X do keeps its opening value of 6.3, so starting from 10 leaves no point in the range.
    QTest::newRow("X od above X do") << "y=sin(x)"
                                     << "10"
                                     << "Rozsah X neobsahuje žádný bod: X od je větší než X do.";
    QTest::newRow("unclosed parenthesis")
        << "y=sin(x"
        << "0"
        << "ERROR MAKRO 13 - 'y=sin(x' - Chybí uzavírací závorky.";
    QTest::newRow("division by zero at the first point")
        << "y=1/x"
        << "0"
        << "ERROR MAKRO 8 - 'y=1/x' - Dělení nulou.";
  }

  void tableWithoutDataIsNotTrained()
  {
    QFETCH(QString, formula);
    QFETCH(QString, from);
    QFETCH(QString, message);
    // Gives the network 128 steps and known weights before the data is spoilt.
    Train(QStringLiteral("2"));
    const std::vector<double> weights = Weights();
    Form->EditFce->setText(formula);
    Form->EditOd->setText(from);
    Form->ButtonDataClick();
    WaitForWork();
    QCOMPARE(Recorder->Messages, QStringList{message});
    // The table does not shrink to its header: one row remains below it. RowCount() - 1 would thus
    // suggest one sample where there is none.
    QCOMPARE(Bench.Table.RowCount(), 2);

    Recorder->Messages.clear();
    Form->CheckBoxAuto->setChecked(true); // Auto stops at the refusal, and says it once
    Train(QStringLiteral("1000"));
    // Time for Auto to start another run if it were still repeating. A second refusal would add a
    // second message and break the comparison below.
    QTest::qWait(300);
    QCOMPARE(Recorder->Messages, QStringList{QStringLiteral("Tabulka neobsahuje žádná data.")});
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QVERIFY(Weights() == weights);
    QCOMPARE(Net.SampleCount, 128.0);
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("128"));

    // New data with a point trains again.
    Form->EditOd->setText(QStringLiteral("0.5"));
    Form->EditFce->setText(QStringLiteral("y=x"));
    // From and to are both 0.5, so the data is a single point. Three cycles add 3 x 1 steps to the
    // 128 kept from before the refusal, which gives 131.
    Form->EditDo->setText(QStringLiteral("0.5"));
    Form->ButtonDataClick();
    WaitForWork();
    Train(QStringLiteral("3"));
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("131"));
  }

  void autoRepeatsRunsUntilUnticked()
  {
    Form->EditPocet->setText(QStringLiteral("2"));
    Form->CheckBoxAuto->setChecked(true);
    // One run makes 2 x 64 = 128 steps, so 256 can be reached only if Auto has started a second
    // run by itself.
    QTRY_VERIFY_WITH_TIMEOUT(Form->LabelCelkem->text().toInt() >= 2 * 128, 3000);
    // Unticking does not cut the current run short. It is waited for, and only then is the count
    // read.
    Form->CheckBoxAuto->setChecked(false);
    WaitForRunEnd();
    const double steps = Net.SampleCount;
    QCOMPARE(Form->LabelCelkem->text(), QString::number(steps));
    // A pause in which a further run would show itself by raising the count.
    QTest::qWait(300);
    QCOMPARE(Net.SampleCount, steps);
  }

  void savedNetworkLoadsBack()
  {
    QTemporaryDir folder;
    // The formula contains a semicolon, the same sign that separates formula, range and step in
    // the file's Name line. Loading must still give back the whole formula.
    Form->EditFce->setText(QStringLiteral("a=2;y=a*x*x"));
    Form->EditOd->setText(QStringLiteral("-1"));
    Form->EditDo->setText(QStringLiteral("1"));
    Form->EditPo->setText(QStringLiteral("0.5"));
    Form->EditNet->setText(QStringLiteral("1-3-2-1"));
    Form->ButtonBuildClick();
    WaitForWork();
    Train(QStringLiteral("30"));
    const QStringList trained = Column("Y norm out");

    // The answer ends in .txt while the file is expected under .ini, and the name has letters
    // outside ASCII.
    Recorder->FileAnswers << folder.filePath(QStringLiteral("síť.txt"));
    QTest::mouseClick(Form->BitBtnSave, Qt::LeftButton);
    const QString saved = folder.filePath(QStringLiteral("síť.ini"));
    QVERIFY(QFile::exists(saved));
    QCOMPARE(Form->SaveDialog.FileName, saved);
    QCOMPARE(Form->OpenDialog.FileName, saved);
    QCOMPARE(Recorder->FileDialogsAsked.first().Filter, QStringLiteral("Soubory INI (*.ini)"));
    QVERIFY(Recorder->FileDialogsAsked.first().Save);

    // Something else in every box, then load.
    Form->EditFce->setText(QStringLiteral("y=x"));
    Form->EditOd->setText(QStringLiteral("5"));
    Form->EditDo->setText(QStringLiteral("6"));
    Form->EditPo->setText(QStringLiteral("1"));
    Form->EditNet->setText(QStringLiteral("2-3-4"));
    Form->ButtonBuildClick();
    WaitForWork();
    Form->CheckBoxAuto->setChecked(true);
    // Emptied so that the comparison after the load proves that loading sets the save dialog's
    // name too.
    Form->SaveDialog.FileName.clear();

    Recorder->FileAnswers << saved;
    QTest::mouseClick(Form->BitBtnLoad, Qt::LeftButton);
    WaitForWork();
    QCOMPARE(Form->EditFce->text(), QStringLiteral("a=2;y=a*x*x"));
    QCOMPARE(Form->EditOd->text(), QStringLiteral("-1"));
    QCOMPARE(Form->EditDo->text(), QStringLiteral("1"));
    QCOMPARE(Form->EditPo->text(), QStringLiteral("0.5"));
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-3-2-1"));
    // 1 x 3 + 3 x 2 + 2 x 1 = 11 weights; biases are not counted.
    QCOMPARE(Form->LabelSynapse->text(), QStringLiteral("Synapse 11"));
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("150")); // 30 cycles of 5 rows, kept
    QVERIFY(!Form->CheckBoxStart->isChecked());
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QCOMPARE(Form->SaveDialog.FileName, saved);
    QCOMPARE(ToQt(IniType), QString());
    // The data came back from the restored source and the loaded weights answer as before.
    const QStringList loaded = Column("Y norm out");
    // Equal lengths come first, because the loop below indexes both lists by the same row.
    QCOMPARE(loaded.size(), trained.size());
    for (int row = 0; row < loaded.size(); ++row)
      QVERIFY(std::abs(NumberIn(FromQt(loaded[row])) - NumberIn(FromQt(trained[row]))) < 1e-8);
    QVERIFY(Recorder->Messages.isEmpty());
    QVERIFY(Recorder->Errors.isEmpty());

    // A file from before the count was kept: "?" until a run counts the steps from 0.
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Makes sure the line is really there. Otherwise the replacement below would change nothing
    // and the test would load the file with its count.
    QVERIFY(bytes.contains("\r\nSampleCount=150\r\n"));
    WriteFile(saved, bytes.replace("SampleCount=150\r\n", ""));
    Recorder->FileAnswers << saved;
    Form->BitBtnLoadClick();
    WaitForWork();
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("?"));
    Train(QStringLiteral("2"));
    // 2 cycles of 5 rows. The unknown count is taken as 0, not as the 150 steps made before
    // saving.
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("10"));
  }

  void saveGivesTheNameTheIniExtension()
  {
    QTemporaryDir folder;
    Recorder->FileAnswers << folder.filePath(QStringLiteral("net.txt"));
    Form->BitBtnSaveClick();
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("net.ini"))));
    // The extension is replaced, not added to, and nothing is left under the name the dialog gave.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("net.txt"))));
    QCOMPARE(Form->OpenDialog.FileName, folder.filePath(QStringLiteral("net.ini")));
  }

  void failedSaveIsShownAndKeepsTheOpenDialogsName()
  {
    // A known earlier name, to show that it is replaced only after a save has succeeded.
    Form->OpenDialog.FileName = QStringLiteral("/tmp/before.ini");
    Recorder->FileAnswers << QStringLiteral("/no/such/folder/síť");
    // Clicked through the event loop, so that the error goes the way of every handler's error.
    QMetaObject::invokeMethod(Form->BitBtnSave, &QPushButton::click, Qt::QueuedConnection);
    // The click is only queued, so the error appears once the event loop runs. This check keeps
    // processing events until it does.
    QTRY_COMPARE(Recorder->Errors.size(), 1);
    QCOMPARE(Recorder->Errors,
             QStringList{QStringLiteral("Nelze uložit soubor '/no/such/folder/síť.ini'.")});
    QCOMPARE(Form->OpenDialog.FileName, QStringLiteral("/tmp/before.ini"));
  }

  void cancelledDialogsChangeNothing()
  {
    // No answers are queued in this test, so both dialogs end as if cancelled. "Start" is unticked
    // first to show that a cancelled load does not tick it again.
    Form->CheckBoxStart->setChecked(false);
    Form->BitBtnSaveClick();
    Form->BitBtnLoadClick();
    WaitForWork();
    QCOMPARE(Recorder->FileDialogsAsked.size(), 2);
    QVERIFY(Form->OpenDialog.FileName.isEmpty());
    QVERIFY(Form->SaveDialog.FileName.isEmpty());
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("0"));
    QVERIFY(!Form->CheckBoxStart->isChecked());
  }

  void loadOfATooLargeNetworkSaysSo()
  {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.ini"));
    // The shape asks for 5000 + 25000000 + 5000 weights. The Name line is well formed, so the size
    // alone is the reason for the refusal.
    WriteFile(path, "[NEURON NETWORK]\r\nName=NiloFce - test environment;y=x;0;1;0.5\r\n"
                    "Type=\r\nNetwork=1-5000-5000-1\r\n");
    Recorder->FileAnswers << path;
    Form->BitBtnLoadClick();
    WaitForWork();
    QCOMPARE(Recorder->Messages, QStringList{QStringLiteral("Síť je příliš velká.")});
    QCOMPARE(Recorder->Captions, QStringList{QString()});
    // The load changes nothing: the window keeps its network, edits and table.
    QCOMPARE(Form->LabelSynapse->text(), QStringLiteral("Synapse 16"));
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-8-1"));
    QCOMPARE(Form->EditFce->text(), QStringLiteral("y=sin(x)"));
    // 64 data rows and the header. The file's own range, 0 to 1 by 0.5, would have given far
    // fewer.
    QCOMPARE(Bench.Table.RowCount(), 65);
  }
};

NILO_WINDOW_TEST_MAIN(TrainingTest)
#include "app_training_test.moc"
