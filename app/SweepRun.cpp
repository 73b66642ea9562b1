/*
 * Runs a NILO_SWEEP on a QThread and reports on it by signals. The worker puts each finished
 * series into Done under DoneLock, and a timer's ticks swap the list out and emit it. Start needs
 * the previous run to have ended, as it overwrites Worker and Sweep. The thread's finished signal
 * leads to WorkerEnded, which emits what is left, clears the run and sends Finished last.
 */
#include "SweepRun.h"

#include "TrainingRun.h"

#include <QThread>
#include <QTimer>

namespace
{
constexpr int TickMilliseconds = 100;
}

SweepRun::SweepRun(QObject *parent) : QObject(parent), Ticker(new QTimer(this))
{
  Ticker->setInterval(TickMilliseconds);
  connect(Ticker, &QTimer::timeout, this, &SweepRun::Tick);
}

SweepRun::~SweepRun()
{
  if (!Worker)
    return;
  Sweep->Stop();
  // The worker uses Sweep and other members, so it has to end before they are destroyed.
  Worker->wait();
  delete Worker;
}

void SweepRun::Start(const NILO_BENCH &bench, SWEEP sweep, const QString &title)
{
  Title = title;
  Stopping = false;
  Ended = {};
  Sweep = std::make_unique<NILO_SWEEP>(bench, std::move(sweep));
  Worker = QThread::create([this] { Work(); });
  connect(Worker, &QThread::finished, this, &SweepRun::WorkerEnded);
  Worker->start();
  Ticker->start();
  ShowProgress();
}

// On the worker, which is one of the sweep's threads.
void SweepRun::Work()
{
  // An exception leaving the thread's function would terminate the program, so it is carried to
  // the receiver in Ended.
  try {
    Ended.Results = Sweep->Run([this](const SERIES_RESULT &result) {
      const std::lock_guard lock(DoneLock);
      Done.push_back(result);
    });
  } catch (...) {
    Ended.Results.clear();
    Ended.Failure = std::current_exception();
  }
}

void SweepRun::Stop()
{
  if (!Worker || Stopping)
    return;
  Stopping = true;
  Sweep->Stop();
  ShowProgress();
}

void SweepRun::Tick()
{
  HandOutDone();
  ShowProgress();
}

void SweepRun::HandOutDone()
{
  std::vector<SERIES_RESULT> done;
  {
    const std::lock_guard lock(DoneLock);
    // Swapping keeps the lock short, and the signal goes out after its release, so a slow receiver
    // does not hold up the workers.
    done.swap(Done);
  }
  if (!done.empty())
    emit SeriesDone(done);
}

void SweepRun::WorkerEnded()
{
  Worker->wait();
  delete Worker;
  Worker = nullptr;
  Ticker->stop();
  HandOutDone();
  const SWEEP_PROGRESS progress = Sweep->Progress();
  Ended.Stopped = progress.Done < progress.Count;
  ShowProgress(true);
  Sweep.reset();
  // Ended is emptied and the sweep released before the signal, so that a receiver can call Start
  // from it.
  SWEEP_END ended = std::exchange(Ended, {});
  emit Finished(ended);
}

void SweepRun::ShowProgress(bool ended)
{
  const SWEEP_PROGRESS progress = Sweep->Progress();
  QString text = QStringLiteral("%1 %2/%3").arg(Title).arg(progress.Done).arg(progress.Count);
  if (ended && progress.Done < progress.Count)
    text = QStringLiteral("Zastaveno: ") + text;
  else if (!ended && Stopping)
    text += QStringLiteral(", zastavuji…");
  else if (!ended && progress.SecondsLeft >= 0)
    text += QStringLiteral(", zbývá ") + DurationText(double(progress.SecondsLeft));
  emit Progress(progress.Count > 0 ? double(progress.Done) / double(progress.Count) : 0, text);
}
