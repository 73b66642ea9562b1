// Draws the window as it stands after start-up (and, with a second file name, after one
// training run) into PNG files, on Qt's offscreen platform.
#include "Application.h"
#include "Base.h"

#include <QPushButton>
#include <cstdio>

int main(int argc, char *argv[])
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2) {
    std::fprintf(stderr, "usage: nilo_screenshot start-up.png [after-training.png]\n");
    return 2;
  }
  NiloApplication application(argc, argv);
  TFormBase form;
  form.show();
  QCoreApplication::processEvents();
  bool saved = form.grab().save(QString::fromLocal8Bit(argv[1]));
  if (saved && argc > 2) {
    form.ButtonNaucitClick();
    QCoreApplication::processEvents();
    saved = form.grab().save(QString::fromLocal8Bit(argv[2]));
  }
  if (!saved) {
    std::fprintf(stderr, "nilo_screenshot: cannot write the picture\n");
    return 1;
  }
  return 0;
}
