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
  if (Depth++ == 0) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    Started.start();
  }
}

BusyScope::~BusyScope()
{
  // Input made during a short piece of work was made as good as after it: it is left alone,
  // which spares the work a round of the event loop (a repaint, mostly).
  if (Depth == 1 && Started.elapsed() >= ShortWork) {
    // The input queued during the work is delivered now, to the discarder. Depth stays 1
    // meanwhile, so that timer ticks delivered with it start no training run.
    InputDiscarder discarder;
    qApp->installEventFilter(&discarder);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&discarder);
  }
  if (Depth == 1)
    QGuiApplication::restoreOverrideCursor();
  --Depth;
}
