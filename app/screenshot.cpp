// Draws the window as it stands after start-up (and, with more file names, after one training
// run, with the learning curve after Auto has run a while, and during a long run on a table of
// 63,001 rows, shown on its way and about to be stopped) into PNG files, on Qt's offscreen
// platform.
#include "Application.h"
#include "Base.h"
#include "TrainingRun.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

namespace
{
// Lets the window's event loop run for a while (timer ticks, training runs, repaints).
void RunFor(int milliseconds)
{
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Lets the window's event loop run until the training run in progress, if any, has ended.
void WaitForRunEnd(const TFormBase &form)
{
  if (!form.Run->Running())
    return;
  QEventLoop loop;
  QObject::connect(form.Run, &TrainingRun::Finished, &loop, &QEventLoop::quit);
  loop.exec();
}
} // namespace

int main(int argc, char *argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2) {
    std::fprintf(stderr, "usage: nilo_screenshot start-up.png [after-training.png "
                         "[learning-curve.png [stopping.png]]]\n");
    return 2;
  }
  NiloApplication application(argc, argv);
  TFormBase form;
  form.resize(720, 786); // the form's size, as a desktop shows it (the offscreen screen is lower)
  form.show();
  QCoreApplication::processEvents();
  const auto save = [&](const char *name) {
    QCoreApplication::processEvents();
    return form.grab().save(QString::fromLocal8Bit(name));
  };
  bool saved = save(argv[1]);
  if (saved && argc > 2) {
    form.ButtonNaucitClick();
    WaitForRunEnd(form);
    saved = save(argv[2]);
  }
  if (saved && argc > 3) {
    // Auto for a few seconds, then the run in progress ends.
    form.CheckBoxAuto->setChecked(true);
    RunFor(4000);
    form.CheckBoxAuto->setChecked(false);
    WaitForRunEnd(form);
    form.ChartTabs->setCurrentIndex(1);
    saved = save(argv[3]);
  }
  if (saved && argc > 4) {
    // A long run on a large table, drawn while it goes and shows the network on its way; then
    // "Zastavit".
    form.EditPo->setText(QStringLiteral("0.0001"));
    form.ButtonDataClick();
    form.ChartTabs->setCurrentIndex(0);
    form.CheckBoxStart->setChecked(true);
    form.EditPocet->setText(QStringLiteral("1000000"));
    form.ButtonNaucitClick();
    RunFor(2500);
    saved = save(argv[4]);
    form.ButtonNaucit->click();
    WaitForRunEnd(form);
  }
  if (!saved) {
    std::fprintf(stderr, "nilo_screenshot: cannot write the picture\n");
    return 1;
  }
  return 0;
}
