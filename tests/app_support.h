// Shared by the window tests: a main that makes the program's application object, a fixture
// that answers every dialog and records its texts, and readers of the data table.
#pragma once

#include "Application.h"
#include "Base.h"
#include "Dialogs.h"
#include "Encoding.h"
#include "TrainingRun.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>

// Answers the program's dialogs instead of showing them, and keeps what they were asked.
struct DialogRecorder {
  QStringList Captions;                  // of the message boxes, in order
  QStringList Messages;                  // texts of the message boxes
  QStringList Errors;                    // texts of the standard exception display
  QStringList FileAnswers;               // the next file dialogs' answers ("" cancels)
  QStringList FilterAnswers;             // the filters they choose (the last one kept when none)
  QList<FileDialog> FileDialogsAsked;    // each file dialog as it was opened
  QStringList Questions;                 // texts of the yes/no questions, in order
  QList<bool> QuestionAnswers;           // the next questions' answers (Yes when none is left)
  std::function<void()> WhileErrorShown; // runs while an exception display "is open"

  DialogRecorder()
  {
    Dialogs().Message = [this](QWidget *, const QString &caption, const QString &text) {
      Captions << caption;
      Messages << text;
    };
    Dialogs().Error = [this](const QString &text) {
      Errors << text;
      if (WhileErrorShown)
        WhileErrorShown();
    };
    Dialogs().ChooseFile = [this](QWidget *, FileDialog &dialog) {
      FileDialogsAsked << dialog;
      if (!FilterAnswers.isEmpty())
        dialog.SelectedFilter = FilterAnswers.takeFirst();
      return FileAnswers.isEmpty() ? QString() : FileAnswers.takeFirst();
    };
    Dialogs().Question = [this](QWidget *, const QString &text) {
      Questions << text;
      return QuestionAnswers.isEmpty() || QuestionAnswers.takeFirst();
    };
  }
  ~DialogRecorder()
  {
    // A dialog after the test would wait for a user who is not there: fail loudly instead.
    Dialogs().Message = [](QWidget *, const QString &, const QString &text) {
      qFatal("unexpected message box: %s", qPrintable(text));
    };
    Dialogs().Error = [](const QString &text) {
      qFatal("unexpected error display: %s", qPrintable(text));
    };
    Dialogs().ChooseFile = [](QWidget *, const FileDialog &) -> QString {
      qFatal("unexpected file dialog");
    };
    Dialogs().Question = [](QWidget *, const QString &text) -> bool {
      qFatal("unexpected question: %s", qPrintable(text));
    };
  }
};

// The window under test, made afresh for each test function with a recorder for its dialogs.
// A test class derives from it and calls OpenWindow in init() and CloseWindow in cleanup().
class WindowFixture : public QObject
{
protected:
  std::unique_ptr<DialogRecorder> Recorder;
  std::unique_ptr<TFormBase> Form;

  // Shows the window active, so that keys reach it.
  bool OpenWindow()
  {
    StartFolder = QDir::currentPath();
    Recorder = std::make_unique<DialogRecorder>();
    Form = std::make_unique<TFormBase>();
    Form->show();
    Form->activateWindow();
    return QTest::qWaitForWindowActive(Form.get());
  }
  // Closes it and puts back the current folder, which picking and loading files change.
  void CloseWindow()
  {
    Form.reset();
    Recorder.reset();
    QDir::setCurrent(StartFolder);
  }
  // A run of `cycles` cycles, to its end.
  void Train(const QString &cycles)
  {
    Form->EditPocet->setText(cycles);
    Form->ButtonNaucitClick();
    WaitForRunEnd();
  }
  // Until the run in progress, if any, has ended as every run ends (evaluated, shown).
  void WaitForRunEnd()
  {
    if (!Form->Run->Running())
      return;
    QSignalSpy ended(Form->Run, &TrainingRun::Finished);
    QVERIFY(ended.wait(120000));
  }

private:
  QString StartFolder;
};

// The texts of a table column over the data rows.
inline QStringList Column(const TFormBase &form, const char *header)
{
  QStringList texts;
  const int col = form.Table.FindHeader(header);
  for (int row = 1; row < form.Table.RowCount(); ++row)
    texts << ToQt(form.Table.Cells(col, row));
  return texts;
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

#define NILO_WINDOW_TEST_MAIN(TestClass)                                                           \
  int main(int argc, char *argv[])                                                                 \
  {                                                                                                \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                            \
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" NILO_TEST_SCREEN);                        \
    NiloApplication application(argc, argv);                                                       \
    TestClass test;                                                                                \
    return QTest::qExec(&test, argc, argv);                                                        \
  }
