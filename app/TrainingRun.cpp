#include "TrainingRun.h"

#include "DataSet.h"
#include "LearningCurve.h"
#include "Nilo.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <exception>

namespace
{
// Curve points during a run take at most this share of its time: each costs an evaluation
// pass over the table, which for a large network and table is a good part of a cycle.
constexpr double PointShare = 0.01;
constexpr double PointInterval = 0.5; // seconds, at the least, between two points

// "12 s", "3 min 05 s", "1 h 02 min".
QString Duration(double seconds)
{
  const long long s = std::llround(seconds);
  if (s < 60)
    return QStringLiteral("%1 s").arg(s);
  if (s < 3600)
    return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1 h %2 min").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

TrainingRun::TrainingRun(QProgressBar *bar, QLabel *label, LearningCurve *curve)
    : Bar(bar), Label(label), Curve(curve),
      Escape(new QShortcut(QKeySequence(Qt::Key_Escape), bar->window()))
{
  connect(Escape, &QShortcut::activated, this, &TrainingRun::Stop);
}

TrainingRun::~TrainingRun()
{
  delete Escape;
}

void TrainingRun::Run(NILO_NETWORK &net, const StringGridData &grid, int cycles, bool &start)
{
  Cycles = cycles;
  SinceStart.start();
  ShowProgress();

  std::exception_ptr failure;
  QThread *worker = QThread::create([&] {
    try {
      TrainNetwork(net, grid, cycles, start, [&](int done) { return CycleDone(net, grid, done); });
    } catch (...) {
      failure = std::current_exception();
    }
  });
  QEventLoop loop;
  connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
  QTimer progress;
  progress.setInterval(100);
  connect(&progress, &QTimer::timeout, this, [this] { ShowProgress(); });
  progress.start();
  worker->start();
  loop.exec();
  // The loop also ends when the application quits: the worker must not outlive the run.
  Stop();
  worker->wait();
  delete worker;
  ShowProgress(true);
  if (failure)
    std::rethrow_exception(failure);
}

void TrainingRun::Stop()
{
  if (!Stopping.exchange(true))
    ShowProgress();
}

// On the worker, after every cycle: whether to go on.
bool TrainingRun::CycleDone(NILO_NETWORK &net, const StringGridData &grid, int done)
{
  CyclesDone.store(done, std::memory_order_relaxed);
  if (Stopping.load(std::memory_order_relaxed))
    return false;
  if (done < Cycles) // the last cycle's point comes from the evaluation that ends the run
    AddCurvePointIfDue(net, grid, done);
  return true;
}

void TrainingRun::AddCurvePointIfDue(NILO_NETWORK &net, const StringGridData &grid, int done)
{
  const double now = SinceStart.nsecsElapsed() * 1e-9;
  if (now - LastPointAt < PointInterval)
    return;
  // Before the first point, its cost is judged from the cycles: an evaluation pass is a forward
  // pass per row, less than half of what a learning step costs.
  const double expected = LastPointSeconds > 0 ? LastPointSeconds : now / done / 2;
  if (PointsSeconds + expected > PointShare * now)
    return;
  const double error = MeanNormalisedError(net, grid);
  LastPointAt = SinceStart.nsecsElapsed() * 1e-9;
  LastPointSeconds = LastPointAt - now;
  PointsSeconds += LastPointSeconds;
  const std::lock_guard lock(PointsLock);
  NewPoints.emplace_back(net.SampleCount, error);
}

void TrainingRun::ShowProgress(bool ended)
{
  const int done = CyclesDone.load(std::memory_order_relaxed);
  Bar->setValue(done);
  QString text = QStringLiteral("Cyklus %1/%2").arg(done).arg(Cycles);
  if (ended && done < Cycles)
    text = QStringLiteral("Zastaveno: ") + text;
  else if (!ended && Stopping)
    text += QStringLiteral(", zastavuji…");
  else if (!ended && done > 0)
    text += QStringLiteral(", zbývá ") +
            Duration(SinceStart.nsecsElapsed() * 1e-9 / done * (Cycles - done));
  // Right-justified under the progress bar.
  Label->setText(text);
  Label->adjustSize();
  Label->move(Bar->geometry().right() + 1 - Label->width(), Label->y());

  std::vector<QPointF> points;
  {
    const std::lock_guard lock(PointsLock);
    points.swap(NewPoints);
  }
  for (const QPointF &point : points)
    Curve->Add(point.x(), point.y());
}
