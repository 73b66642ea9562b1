#include "Application.h"

#include "Dialogs.h"

#include <QLibraryInfo>
#include <QTranslator>

NiloApplication::NiloApplication(int &argc, char **argv) : QApplication(argc, argv)
{
  setApplicationName(QStringLiteral("NiloFce"));
  setDesktopFileName(QStringLiteral("nilofce")); // the installed menu entry
  // Qt's own dialogs and buttons speak Czech like the rest of the window.
  auto *qtTexts = new QTranslator(this);
  if (qtTexts->load(QStringLiteral("qtbase_cs"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(qtTexts);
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
