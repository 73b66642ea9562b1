// The application object: a QApplication whose event delivery shows an exception that escapes
// a handler with the standard exception display, so that none crosses Qt's event loop.
#pragma once

#include <QApplication>

class NiloApplication : public QApplication
{
public:
  NiloApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};
