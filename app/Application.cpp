#include "Application.h"

#include "Dialogs.h"

NiloApplication::NiloApplication(int &argc, char **argv) : QApplication(argc, argv)
{
  setApplicationName(QStringLiteral("NiloFce"));
}

bool NiloApplication::notify(QObject *receiver, QEvent *event)
{
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentException();
  }
  return false;
}
