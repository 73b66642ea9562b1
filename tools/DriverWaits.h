// For the programs that drive the window from outside (the screenshot tool, window_bench): they
// let its event loop run while they wait. The window itself never waits in a loop of its own.
#pragma once

#include "Base.h"

#include <QEventLoop>
#include <QTimer>

// Lets the window's event loop run for a while (timer ticks, a run's progress, repaints).
inline void RunFor(int milliseconds)
{
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Lets the window's event loop run until its work in progress, if any (a training run, or a job
// and the steps chained to it), has ended as it ends (taken, evaluated and shown).
inline void WaitForWork(const TFormBase &form)
{
  if (!form.Busy())
    return;
  QEventLoop loop;
  QObject::connect(&form, &TFormBase::Idle, &loop, &QEventLoop::quit);
  loop.exec();
}
