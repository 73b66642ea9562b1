// Draws the window as it stands after start-up (and, with more file names, after one training
// run, with the learning curve after Auto has run a while, and during a long run about to be
// stopped) into PNG files, on Qt's offscreen platform.
#include "Application.h"
#include "Base.h"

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
  form.show();
  QCoreApplication::processEvents();
  const auto save = [&](const char *name) {
    QCoreApplication::processEvents();
    return form.grab().save(QString::fromLocal8Bit(name));
  };
  bool saved = save(argv[1]);
  if (saved && argc > 2) {
    form.ButtonNaucitClick();
    saved = save(argv[2]);
  }
  if (saved && argc > 3) {
    // Auto for a few seconds; the loop ends once the run in progress is over.
    form.CheckBoxAuto->setChecked(true);
    RunFor(4000);
    form.CheckBoxAuto->setChecked(false);
    form.ChartTabs->setCurrentIndex(1);
    saved = save(argv[3]);
  }
  if (saved && argc > 4) {
    // A long run, drawn while it goes; then "Zastavit".
    form.EditPocet->setText(QStringLiteral("1000000"));
    QTimer::singleShot(2500, &form, [&] {
      saved = save(argv[4]);
      form.ButtonNaucit->click();
    });
    form.ButtonNaucitClick();
  }
  if (!saved) {
    std::fprintf(stderr, "nilo_screenshot: cannot write the picture\n");
    return 1;
  }
  return 0;
}
