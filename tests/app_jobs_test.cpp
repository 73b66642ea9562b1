// The window's long steps on the worker: what a job disables while it lasts and what it shows, a
// generation, a load and an evaluation cancelled by "Zastavit" or Esc that leave the window as it
// was, the window answering during a million-row generation, and a data file of NUL bytes.
#include "app_support.h"

#include "DataChart.h"
#include "NetFile.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

namespace
{
// What the window shows and holds: the edits, the labels, the table, the chart and the network.
QStringList WindowState(const TFormBase &form)
{
  QStringList state;
  for (const QLineEdit *edit : {form.EditNet, form.EditFce, form.EditOd, form.EditDo, form.EditPo})
    state << edit->text();
  state << form.LabelSynapse->text() << form.LabelCelkem->text() << form.LabelChyba->text()
        << form.LabelChybaNW->text();
  state << Column("X") << Column("Y norm out");
  for (QCPGraph *graph : {form.Chart->Series1, form.Chart->Series2, form.Chart->Series3})
    state << QString::number(graph->dataCount());
  std::string network;
  NetworkFileText(Net, "", "", "", network);
  state << ToQt(network);
  return state;
}
} // namespace

class JobsTest : public WindowFixture
{
  Q_OBJECT

  QTemporaryDir Folder;

  // The commands that could change the network, the table or a run.
  QList<QAction *> WaitingCommands() const
  {
    return {Form->ActionBuild,   Form->ActionData, Form->ActionSoubor, Form->ActionNaucit,
            Form->ActionVypocet, Form->ActionSave, Form->ActionLoad};
  }

private slots:
  void init()
  {
    QVERIFY(Folder.isValid());
    QVERIFY(OpenWindow());
  }
  void cleanup() { CloseWindow(); }

  // A million rows: the commands wait as during a run, the label says what is being done, and
  // the data comes in the end.
  void generationWaitsAsARunDoesAndSaysSo()
  {
    const QString shown = Form->LabelPrubeh->text();
    Form->EditDo->setText(QStringLiteral("99999.9"));
    Form->ButtonDataClick();
    QVERIFY(Form->Busy());
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Vytvářím data…"));
    for (QAction *command : WaitingCommands())
      QVERIFY2(!command->isEnabled(), qPrintable(command->text()));
    QVERIFY(Form->ActionZastavit->isEnabled());
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Zastavit"));
    WaitForWork();
    QCOMPARE(Bench.Table.RowCount() - 1, 999999);
    QCOMPARE(Form->Chart->Series1->dataCount(), 999999);
    QCOMPARE(Form->LabelPrubeh->text(), shown);
    for (QAction *command : WaitingCommands())
      QVERIFY2(command->isEnabled(), qPrintable(command->text()));
    QCOMPARE(Form->ButtonNaucit->text(), QStringLiteral("Naučit"));
    QVERIFY(Recorder->Messages.isEmpty());
  }

  // The job is cancelled while it works: each reads the flag at its next row, line or step.
  void cancelledJobLeavesTheWindowAsItWas_data()
  {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("how");
    for (const char *job : {"generation", "load", "evaluation"})
      for (const char *how : {"Zastavit", "Esc"})
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(job, how))) << job << how;
  }

  void cancelledJobLeavesTheWindowAsItWas()
  {
    QFETCH(QString, job);
    QFETCH(QString, how);
    // 200,000 rows and a network whose answers take a while, and a large network file to load.
    Form->EditDo->setText(QStringLiteral("19999.9"));
    Form->EditNet->setText(QStringLiteral("1-64-64-1"));
    Form->ButtonBuildClick();
    WaitForWork();
    const QString networkFile = Folder.filePath(QStringLiteral("large.ini"));
    {
      NILO_NETWORK large;
      QVERIFY(large.Build("1-512-512-1"));
      QCOMPARE(SaveToIni(large, ToFileSystem(networkFile), "NiloFce;y=x;0;1;0.5", ""), 0);
    }
    // A network that the evaluation would show anew.
    Net.Layers[3].Neurons[0].Bias += 1;
    NILO_NETWORK network;
    network.CopyFrom(Net);
    const QStringList before = WindowState(*Form);

    if (job == QLatin1String("generation")) {
      Form->EditDo->setText(QStringLiteral("99999.9"));
      Form->ButtonDataClick();
    } else if (job == QLatin1String("load")) {
      Recorder->FileAnswers << networkFile;
      Form->BitBtnLoadClick();
    } else {
      Form->ButtonVypocetClick();
    }
    QVERIFY(Form->Busy());
    Form->CheckBoxAuto->setChecked(true); // ticked meanwhile: the stop unticks it
    if (how == QLatin1String("Esc"))
      QTest::keyClick(Form.get(), Qt::Key_Escape);
    else
      QTest::mouseClick(Form->ButtonNaucit, Qt::LeftButton);
    WaitForWork();

    if (job == QLatin1String("generation"))
      Form->EditDo->setText(QStringLiteral("19999.9")); // the box keeps what the user typed
    QCOMPARE(WindowState(*Form), before);
    QCOMPARE(Net.Shape, network.Shape);
    QCOMPARE(Net.Layers[3].Neurons[0].Bias, network.Layers[3].Neurons[0].Bias);
    QCOMPARE(Form->LabelPrubeh->text(), QStringLiteral("Zastaveno"));
    QVERIFY(!Form->CheckBoxAuto->isChecked());
    QVERIFY(Recorder->Messages.isEmpty());
    QVERIFY(Recorder->Errors.isEmpty());
    QVERIFY(Form->ActionNaucit->isEnabled());
  }

  // The generation is on the worker: what keeps the window's thread in the end (the new table
  // taken, the chart's points handed to it and drawn) is a small part of it.
  void windowAnswersDuringAMillionRowGeneration()
  {
    QElapsedTimer sinceTick;
    double longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, sinceTick.nsecsElapsed() * 1e-9);
      sinceTick.start();
      ++ticks;
    });
    Form->EditDo->setText(QStringLiteral("99999.9"));
    sinceTick.start();
    timer.start(10);
    Form->ButtonDataClick();
    WaitForWork();
    longestGap = std::max(longestGap, sinceTick.nsecsElapsed() * 1e-9);
    QCOMPARE(Bench.Table.RowCount() - 1, 999999);
    QVERIFY(ticks > 10);
    QVERIFY2(longestGap <= 0.1, qPrintable(QString::number(longestGap)));
  }

  // NUL bytes count towards a line's length: a file of them breaks off after its first
  // megabyte, where reading this one to its end would take minutes.
  void fileOfNulsEndsWithTheDataFileMessage()
  {
    const QString path = Folder.filePath(QStringLiteral("nuls.txt"));
    WriteFile(path, QByteArray());
    QCOMPARE(truncate(QFile::encodeName(path).constData(), off_t(64) << 30), 0); // 64 GiB, sparse
    const QStringList x = Column("X");
    const QString label = Form->LabelChybaNW->text();
    Form->EditFce->setText(QStringLiteral("file=") + path);
    Form->ButtonDataClick();
    QSignalSpy idle(Form.get(), &TFormBase::Idle);
    QVERIFY(idle.wait(20000));
    QCOMPARE(Recorder->Messages,
             QStringList{QStringLiteral("Nelze načíst soubor '%1'.").arg(path)});
    QCOMPARE(Column("X"), x);
    QCOMPARE(Form->LabelChybaNW->text(), label);
    QCOMPARE(Form->Chart->Series1->dataCount(), x.size());
  }
};

NILO_WINDOW_TEST_MAIN(JobsTest)
#include "app_jobs_test.moc"
