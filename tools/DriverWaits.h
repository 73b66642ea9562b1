// For the programs that drive the window from outside (the screenshot tool, window_bench): they
// let its event loop run while they wait. The window itself never waits in a loop of its own.
#pragma once

#include "Base.h"
#include "TrainingRun.h"

#include <QEventLoop>
#include <QTimer>

// Lets the window's event loop run for a while (timer ticks, a run's progress, repaints).
inline void RunFor(int milliseconds)
{
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Lets the window's event loop run until the training run in progress, if any, has ended as
// every run ends (evaluated and shown).
inline void WaitForRunEnd(const TFormBase &form)
{
  if (!form.Run->Running())
    return;
  QEventLoop loop;
  QObject::connect(form.Run, &TrainingRun::Finished, &loop, &QEventLoop::quit);
  loop.exec();
}
