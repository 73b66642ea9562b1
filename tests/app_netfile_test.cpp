// The window's network-file buttons with files that do not load (shapes the shape box refuses
// among them), truncated files, data files beside the network file, files a save must refuse,
// and a training run that overflows.
#include "app_support.h"

#include "Evaluation.h"
#include "NetFile.h"
#include "Texts.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

namespace
{
// What the window shows and holds: the edits, the labels, the boxes, the table and the network.
QStringList WindowState(const TFormBase &form)
{
  QStringList state;
  for (const QLineEdit *edit : {form.EditNet, form.EditFce, form.EditOd, form.EditDo, form.EditPo})
    state << edit->text();
  state << form.LabelSynapse->text() << form.LabelCelkem->text() << form.LabelChyba->text()
        << form.LabelChybaNW->text();
  state << QString::number(form.CheckBoxStart->isChecked())
        << QString::number(form.CheckBoxAuto->isChecked());
  state << Column("X") << Column("Y out");
  std::string network;
  NetworkFileText(Net, "", "", "", network);
  state << ToQt(Net.Shape) << ToQt(network);
  return state;
}

QByteArray ReadFile(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}
} // namespace

class NetFileWindowTest : public WindowFixture
{
  Q_OBJECT

  // Through the buttons, so that an error reaches the application's error display.
  void Load(const QString &path)
  {
    Recorder->FileAnswers << path;
    QTest::mouseClick(Form->BitBtnLoad, Qt::LeftButton);
    WaitForWork();
  }
  void Save(const QString &path)
  {
    Recorder->FileAnswers << path;
    QTest::mouseClick(Form->BitBtnSave, Qt::LeftButton);
  }

private slots:
  void init() { QVERIFY(OpenWindow()); }

  void cleanup() { CloseWindow(); }

  // Closing asks Uložit / Neukládat / Zrušit only for a network changed (built, trained) since
  // it was last saved or loaded. Uložit closes only once the network is saved; Zrušit, a
  // cancelled file dialog and a save that fails keep the window.
  void closingAsksToSaveAChangedNetwork_data()
  {
    QTest::addColumn<QStringList>("steps"); // before closing: "train", "build", "save", "load"
    QTest::addColumn<int>("answer");        // SAVE_ANSWER, when asked
    QTest::addColumn<QString>("saveTo");    // the save dialog's answer, after Uložit
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    const int save = int(SAVE_ANSWER::Save), dontSave = int(SAVE_ANSWER::DontSave),
              cancel = int(SAVE_ANSWER::Cancel);
    QTest::newRow("start-up network") << QStringList() << cancel << "" << false << true;
    QTest::newRow("trained, Neukládat") << QStringList{"train"} << dontSave << "" << true << true;
    QTest::newRow("trained, Zrušit") << QStringList{"train"} << cancel << "" << true << false;
    QTest::newRow("trained, Uložit")
        << QStringList{"train"} << save << "closing.ini" << true << true;
    QTest::newRow("trained, Uložit, no file chosen")
        << QStringList{"train"} << save << "" << true << false;
    QTest::newRow("trained, Uložit, cannot be written")
        << QStringList{"train"} << save << "no such folder/closing.ini" << true << false;
    QTest::newRow("built") << QStringList{"build"} << cancel << "" << true << false;
    QTest::newRow("trained and saved")
        << QStringList{"train", "save"} << cancel << "" << false << true;
    QTest::newRow("trained after a save")
        << QStringList{"train", "save", "train"} << cancel << "" << true << false;
    QTest::newRow("trained and loaded")
        << QStringList{"train", "save", "train", "load"} << cancel << "" << false << true;
    QTest::newRow("loaded and trained")
        << QStringList{"save", "load", "train"} << cancel << "" << true << false;
  }

  void closingAsksToSaveAChangedNetwork()
  {
    QFETCH(QStringList, steps);
    QFETCH(int, answer);
    QFETCH(QString, saveTo);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QTemporaryDir folder;
    const QString saved = folder.filePath("saved.ini");
    for (const QString &step : steps) {
      if (step == "train") {
        Form->EditPocet->setText("5");
        Form->ButtonNaucitClick();
        WaitForWork();
      } else if (step == "build") {
        Form->ButtonBuildClick();
        WaitForWork();
      } else if (step == "save") {
        Save(saved);
        QVERIFY(QFile::exists(saved));
      } else {
        Load(saved);
      }
    }
    Recorder->SaveAnswers << SAVE_ANSWER(answer);
    Recorder->FileAnswers << (saveTo.isEmpty() ? QString() : folder.filePath(saveTo));
    QCOMPARE(Form->close(), closed);
    QCOMPARE(Form->isVisible(), !closed);
    QCOMPARE(Recorder->SaveQuestions,
             asked ? QStringList{QStringLiteral("Síť se od posledního uložení nebo načtení "
                                                "změnila. Uložit ji před zavřením okna?")}
                   : QStringList());
    const bool saving = asked && answer == int(SAVE_ANSWER::Save);
    QCOMPARE(Recorder->FileDialogsAsked.size(),
             int(steps.count("save") + steps.count("load")) + (saving ? 1 : 0));
    if (saving && closed) {
      std::string expected;
      QVERIFY(
          NetworkFileText(Net, "", NetworkNameText({"y=sin(x)", "0", "6.3", "0.1"}), "", expected));
      QCOMPARE(ReadFile(folder.filePath(saveTo)), QByteArray::fromStdString(expected));
    }
    QCOMPARE(Recorder->Errors.size(), saveTo.startsWith("no such") ? 1 : 0);
  }

  void loadThatFailsKeepsEverything()
  {
    QTemporaryDir folder;
    const auto file = [&](const char *name, const QByteArray &bytes) {
      const QString path = folder.filePath(QLatin1String(name));
      WriteFile(path, bytes);
      return path;
    };
    const QString fifo = folder.filePath(QStringLiteral("fifo.ini"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(folder.path()).mkdir(QStringLiteral("folder.ini"));
    const QString tooLarge = file("too-large.ini", "[NEURON NETWORK]\r\nNetwork=1-2-1\r\n");
    QVERIFY(QFile::resize(tooLarge, qint64(MaxNetworkFileSize) + 1));
    const char garbage[] = "\x7f"
                           "ELF\x02\x01\x01\0\0\0 binary";
    const struct {
      QString path, message;
    } cases[] = {
        {folder.filePath(QStringLiteral("missing.ini")),
         QStringLiteral("Nelze otevřít soubor '%1'.")},
        {folder.filePath(QStringLiteral("folder.ini")),
         QStringLiteral("Nelze otevřít soubor '%1'.")},
        {fifo, QStringLiteral("Nelze otevřít soubor '%1'.")},
        {QStringLiteral("/dev/zero"), QStringLiteral("Nelze otevřít soubor '%1'.")},
        {file("garbage.ini", QByteArray(garbage, sizeof garbage - 1)),
         QStringLiteral("Soubor '%1' neobsahuje neuronovou síť.")},
        {file("other.ini", "[Other]\r\nNetwork=1-8-1\r\n"),
         QStringLiteral("Soubor '%1' neobsahuje neuronovou síť.")},
        {file("huge.ini", "[NEURON NETWORK]\r\nName=x;y=x;0;1;0.5\r\nNetwork=1-2000000000-1\r\n"),
         QStringLiteral("Síť je příliš velká.")},
        // It opens, but no network file is that large: sparse, it costs no disk.
        {tooLarge, QStringLiteral("Soubor '%1' je příliš velký: soubor sítě má nejvýše %2 bajtů.")
                       .arg(tooLarge)
                       .arg(MaxNetworkFileSize)},
        // Shapes that the shape box refuses: such a network cannot learn y = f(x).
        {file("empty-layer.ini", "[NEURON NETWORK]\r\nName=x;y=x;0;1;0.5\r\nNetwork=1-0-1\r\n"),
         QStringLiteral("Neplatný tvar neuronové sítě '1-0-1'.")},
        {file("no-input.ini", "[NEURON NETWORK]\r\nName=x;y=x;0;1;0.5\r\nNetwork=0-8-1\r\n"),
         QStringLiteral("Neplatný tvar neuronové sítě '0-8-1'.")},
        {file("one-layer.ini", "[NEURON NETWORK]\r\nName=x;y=x;0;1;0.5\r\nNetwork=5\r\n"),
         QStringLiteral("Neplatný tvar neuronové sítě '5'.")},
    };

    // A trained network, a table other than the default, and edits that differ from any file.
    Train(QStringLiteral("2"));
    Form->EditPo->setText(QStringLiteral("0.5"));
    Form->ButtonDataClick();
    WaitForWork();
    const QStringList before = WindowState(*Form);
    for (const auto &c : cases) {
      Recorder->Messages.clear();
      Load(c.path);
      const QString message =
          c.message.contains(QLatin1String("%1")) ? c.message.arg(c.path) : c.message;
      QCOMPARE(Recorder->Messages, QStringList{message});
      QCOMPARE(WindowState(*Form), before);
      QVERIFY(Recorder->Errors.isEmpty());
    }
  }

  void truncatedFileLoadsAndSaysSo()
  {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("net.ini"));
    Save(path);
    QByteArray bytes = ReadFile(path);
    bytes.truncate(bytes.indexOf("Neuron1-6_DeltaWeight=")); // 1-6, 1-7 and the output go short
    WriteFile(path, bytes);

    Form->EditNet->setText(QStringLiteral("2-2"));
    Form->ButtonBuildClick();
    WaitForWork();
    Load(path);
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-8-1"));
    QCOMPARE(Form->LabelCelkem->text(), QStringLiteral("?"));
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("Soubor '%1' je neúplný: 3 neurony mají chybějící váhy "
                                        "(čteny jako 0).")
                             .arg(path)});
  }

  // What a file holds wrong is said after the load, which keeps the boxes' source when the file
  // names none and shows the defaults of settings the boxes would refuse.
  void fileFaultsAreSaidAndTheNetworkLoads()
  {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vadná.ini"));
    std::string larger;
    NILO_NETWORK net;
    QVERIFY(net.Build("1-8-1"));
    QVERIFY(NetworkFileText(net, "", "", "", larger));
    larger = ReplaceAll(larger, "Name=\r\n", "");
    larger = ReplaceAll(larger, "Network=1-8-1\r\n",
                        "Network=1-3-1\r\nMomentum=0,99\r\nTestShare=150\r\nGoalError=abc\r\n");
    WriteFile(path, QByteArray::fromStdString(larger));

    Form->EditFce->setText(QStringLiteral("y=2*x"));
    Form->EditTestovaci->setText(QStringLiteral("25"));
    Form->EditCilova->setText(QStringLiteral("0.5"));
    Load(path);
    const QString intro = QStringLiteral("Soubor '%1'").arg(path);
    QCOMPARE(Recorder->Messages,
             QStringList{
                 intro +
                 QStringLiteral(" obsahuje váhy navíc, které síť tvaru 1-3-1 nemá (6 neuronů); "
                                "nebyly čteny.\n") +
                 intro +
                 QStringLiteral(": TestShare=150 nelze použít, platí výchozí hodnota. Testovací "
                                "data % musí být číslo od 0 do 100 (bez 100).\n") +
                 intro +
                 QStringLiteral(": GoalError=abc nelze použít, platí výchozí hodnota. Cílová chyba "
                                "musí být prázdná nebo kladné číslo.\n") +
                 intro +
                 QStringLiteral(" neuvádí zdroj dat: data se vytvoří ze zadaného zdroje.")});
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-3-1"));
    QCOMPARE(Form->EditMoment->text(), QStringLiteral("0.99"));
    QCOMPARE(Form->EditTestovaci->text(), QStringLiteral("0"));
    QCOMPARE(Form->EditCilova->text(), QString());
    QCOMPARE(Form->EditFce->text(), QStringLiteral("y=2*x"));
    QCOMPARE(Column("X").size(), 64);
    QCOMPARE(Column("Y")[1], QStringLiteral("0.2"));
    QVERIFY(Bench.TestRows.empty());
    QVERIFY(Recorder->Errors.isEmpty());
  }

  void networkWhoseDataIsADeviceLoadsWithoutHanging()
  {
    // The data file named in "Name" is /dev/zero: refused at once, the network still loads and
    // the table keeps its rows.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("zero.ini"));
    WriteFile(path, "[NEURON NETWORK]\r\nName=x;file=/dev/zero;0;1;0.5\r\nNetwork=1-3-1\r\n");
    Load(path);
    QCOMPARE(Recorder->Messages,
             (QStringList{QStringLiteral("Nelze otevřít soubor '/dev/zero'."),
                          QStringLiteral("Soubor '%1' je neúplný: 4 neurony mají chybějící váhy "
                                         "(čteny jako 0).")
                              .arg(path)}));
    QCOMPARE(Form->EditFce->text(), QStringLiteral("file=/dev/zero"));
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-3-1"));
    QCOMPARE(Column("X").size(), 64);
  }

  // A network whose data file is gone loads; the table before it stays, evaluated by the
  // loaded network, and its title says that it is not the network's data until new data.
  void loadWithoutItsDataSaysTheTableIsNotItsData()
  {
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("gone.txt"));
    WriteFile(data, "0\t1\n1\t0\n2\t1\n");
    Form->EditFce->setText(QStringLiteral("file=") + data);
    Form->ButtonDataClick();
    WaitForWork();
    Train(QStringLiteral("20"));
    const QString path = folder.filePath(QStringLiteral("net.ini"));
    Save(path);
    QFile::remove(data);
    const QString title = Form->Label8->text();
    QCOMPARE(title, QStringLiteral("Data (použitá lineární normalizace)"));

    Form->EditFce->setText(QStringLiteral("y=sin(x)"));
    Form->ButtonBuildClick(); // another network and the 64 rows of the sine
    WaitForWork();
    Load(path);
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("Nelze otevřít soubor '%1'.").arg(data)});
    QCOMPARE(Form->EditNet->text(), QStringLiteral("1-8-1"));
    QCOMPARE(Column("X").size(), 64);
    QCOMPARE(Form->Label8->text(), QStringLiteral("Předchozí data (ne data sítě)"));
    QVERIFY(!Form->Label8->toolTip().isEmpty());
    QVERIFY(!Form->Label8->geometry().intersects(Form->LabelTestovaci->geometry()));
    // The labels and the table are the loaded network's answers on the table shown.
    DATA_TABLE table = Bench.Table;
    const EVALUATION_RESULT evaluation = EvaluateTable(Net, table);
    QCOMPARE(Form->LabelChybaNW->text(), ToQt(evaluation.LabelChybaNW));
    QCOMPARE(Column("Y norm out"), [&] {
      QStringList texts;
      for (int row = 1; row < table.RowCount(); ++row)
        texts << ToQt(table.Cells(table.FindHeader("Y norm out"), row));
      return texts;
    }());
    // And so is the Data chart: the table's points, with those answers.
    QList<QPointF> yOut;
    for (int row = 1; row < table.RowCount(); ++row)
      yOut << QPointF(table.Number(table.FindHeader("X"), row),
                      table.Number(table.FindHeader("Y out"), row));
    QCOMPARE(DrawnPoints(Form->Chart->Series2), yOut);

    Form->EditFce->setText(QStringLiteral("y=x"));
    Form->ButtonDataClick();
    WaitForWork();
    QCOMPARE(Form->Label8->text(), title);
    QVERIFY(Form->Label8->toolTip().isEmpty());
  }

  void dataFileIsFoundBesideTheNetworkFile()
  {
    QTemporaryDir networkFolder, elsewhere;
    WriteFile(networkFolder.filePath(QStringLiteral("měření.txt")), "1\t10\r\n2\t20\r\n3\t15\r\n");
    QDir::setCurrent(networkFolder.path());
    Form->EditFce->setText(QStringLiteral("file=měření.txt"));
    Form->ButtonDataClick();
    WaitForWork();
    const QString path = networkFolder.filePath(QStringLiteral("net.ini"));
    Save(path);

    // Later, with the current folder elsewhere and other data on show.
    QDir::setCurrent(elsewhere.path());
    Form->EditFce->setText(QStringLiteral("y=x"));
    Form->ButtonDataClick();
    WaitForWork();
    Load(path);
    QCOMPARE(Form->EditFce->text(), QStringLiteral("file=měření.txt"));
    QCOMPARE(Column("X"), (QStringList{"1", "2", "3"}));
    QCOMPARE(Column("Y"), (QStringList{"10", "20", "15"}));
    QVERIFY(Recorder->Messages.isEmpty());

    // A file in the current folder comes first.
    QDir::setCurrent(elsewhere.path());
    WriteFile(elsewhere.filePath(QStringLiteral("měření.txt")), "5\t50\r\n");
    Load(path);
    QCOMPARE(Column("X"), QStringList{"5"});
  }

  // A data file elsewhere is stored by its path from the network file's folder: loaded from a
  // third current folder, the network finds its data.
  void dataFileElsewhereIsStoredRelatively()
  {
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("měření/2024"));
    QDir(root.path()).mkpath(QStringLiteral("sítě"));
    QDir(root.path()).mkpath(QStringLiteral("jinde"));
    WriteFile(root.filePath(QStringLiteral("měření/2024/měření.txt")), "1\t10\n2\t20\n");
    QDir::setCurrent(root.filePath(QStringLiteral("měření/2024")));
    Form->EditFce->setText(QStringLiteral("file=měření.txt"));
    Form->ButtonDataClick();
    WaitForWork();
    const QString path = root.filePath(QStringLiteral("sítě/net.ini"));
    Save(path);
    QVERIFY(ReadFile(path).contains(
        FromQt(QStringLiteral("Name=NiloFce - test environment;file=../měření/2024/měření.txt;"))
            .c_str()));
    QCOMPARE(Form->EditFce->text(), QStringLiteral("file=měření.txt")); // the box as it was

    QDir::setCurrent(root.filePath(QStringLiteral("jinde")));
    Form->EditFce->setText(QStringLiteral("y=x"));
    Form->ButtonDataClick();
    WaitForWork();
    Load(path);
    QCOMPARE(Form->EditFce->text(), QStringLiteral("file=../měření/2024/měření.txt"));
    QCOMPARE(Column("Y"), (QStringList{"10", "20"}));
    QVERIFY(Recorder->Messages.isEmpty());

    // Saved again beside its data: the bare name.
    const QString beside = root.filePath(QStringLiteral("měření/2024/net.ini"));
    Save(beside);
    QVERIFY(ReadFile(beside).contains(
        FromQt(QStringLiteral("Name=NiloFce - test environment;file=měření.txt;")).c_str()));
  }

  // A save over another file asks first; the file the network was loaded from or last saved to
  // is saved again without a question, until a new network is built.
  void saveOverAFileAsksFirst()
  {
    QTemporaryDir folder;
    const QString other = folder.filePath(QStringLiteral("jiná.ini"));
    WriteFile(other, "[NEURON NETWORK]\r\nNetwork=1-2-1\r\n");
    const QString question = QStringLiteral("Soubor '%1' již existuje.\nChcete jej nahradit?");

    Recorder->QuestionAnswers << false;
    Save(other);
    QCOMPARE(Recorder->Questions, QStringList{question.arg(other)});
    QCOMPARE(ReadFile(other), QByteArray("[NEURON NETWORK]\r\nNetwork=1-2-1\r\n"));
    QVERIFY(Form->OpenDialog.FileName.isEmpty()); // nothing was saved

    Recorder->Questions.clear();
    const QString mine = folder.filePath(QStringLiteral("moje")); // saved as moje.ini
    Save(mine);
    Save(mine + QStringLiteral(".ini"));
    QVERIFY(Recorder->Questions.isEmpty());
    Recorder->QuestionAnswers << true;
    Save(other); // yes: replaced, and now the network's own file
    QCOMPARE(Recorder->Questions, QStringList{question.arg(other)});
    QVERIFY(ReadFile(other).contains("Network=1-8-1"));
    Save(other);
    QCOMPARE(Recorder->Questions.size(), 1);

    // Loaded from a file: saved over it without a question, over another with one.
    Recorder->Questions.clear();
    Load(mine + QStringLiteral(".ini"));
    Save(mine + QStringLiteral(".ini"));
    QVERIFY(Recorder->Questions.isEmpty());
    Recorder->QuestionAnswers << false;
    Save(other);
    QCOMPARE(Recorder->Questions, QStringList{question.arg(other)});

    // A new network has no file of its own yet.
    Recorder->Questions.clear();
    Form->ButtonBuildClick();
    WaitForWork();
    Recorder->QuestionAnswers << false;
    Save(mine);
    QCOMPARE(Recorder->Questions, QStringList{question.arg(mine + QStringLiteral(".ini"))});
    QVERIFY(Recorder->Errors.isEmpty());
  }

  void saveRefusesWhatItCannotKeep()
  {
    QTemporaryDir folder;
    // A file with a NUL byte: the bytes after it would be lost.
    const QString path = folder.filePath(QStringLiteral("net.ini"));
    const char bytes[] = "[NEURON NETWORK]\r\nName=x\r\n\0kept\r\n";
    const QByteArray withNul(bytes, sizeof bytes - 1);
    WriteFile(path, withNul);
    Save(path);
    QCOMPARE(Recorder->Errors, QStringList{QStringLiteral("Nelze uložit soubor '%1'.").arg(path)});
    QCOMPARE(ReadFile(path), withNul);

    // A network that is not finite: its numbers would not come back.
    Recorder->Errors.clear();
    Net.Layers[1].Neurons[0].Bias = std::numeric_limits<double>::quiet_NaN();
    const QString fresh = folder.filePath(QStringLiteral("fresh.ini"));
    Save(fresh);
    QCOMPARE(Recorder->Messages, QStringList{QStringLiteral(
                                     "Síť obsahuje neplatná čísla (nan, inf) a nelze ji uložit.")});
    QVERIFY(Recorder->Errors.isEmpty());
    QVERIFY(!QFile::exists(fresh));
  }

  void trainingThatOverflowsSaysSoOnce()
  {
    // Weights and last changes near the largest double, as a file may hold them: the momentum
    // carries the weights past it.
    for (int layer = 1; layer < Net.LayerCount; ++layer)
      for (auto &neuron : Net.Layers[layer].Neurons)
        for (int k = 0; k < neuron.InputCount; ++k)
          neuron.Weight[k] = neuron.DeltaWeight[k] = 1e308;
    Form->CheckBoxStart->setChecked(false);
    Train(QStringLiteral("3"));
    QVERIFY(!NetworkIsFinite(Net));
    Train(QStringLiteral("3"));
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("Síť po učení obsahuje neplatná čísla (nan, inf).")});

    // A fresh start is finite again, and says nothing.
    Form->CheckBoxStart->setChecked(true);
    Train(QStringLiteral("3"));
    QVERIFY(NetworkIsFinite(Net));
    QCOMPARE(Recorder->Messages.size(), 1);
  }
};

NILO_WINDOW_TEST_MAIN(NetFileWindowTest)
#include "app_netfile_test.moc"
