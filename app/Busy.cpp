#include "Busy.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

namespace
{
// Eats user input, and dropped files, while it is installed on the application.
class InputDiscarder : public QObject
{
protected:
  bool eventFilter(QObject *, QEvent *event) override
  {
    return event->isInputEvent() || event->type() == QEvent::Drop;
  }
};
} // namespace

BusyScope::BusyScope()
{
  if (Depth++ == 0)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyScope::~BusyScope()
{
  if (Depth == 1) {
    // The input queued during the work is delivered now, to the discarder. Depth stays 1
    // meanwhile, so that timer ticks delivered with it start no training run.
    InputDiscarder discarder;
    qApp->installEventFilter(&discarder);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&discarder);
    QGuiApplication::restoreOverrideCursor();
  }
  --Depth;
}
