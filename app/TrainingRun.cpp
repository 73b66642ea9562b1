#include "TrainingRun.h"

#include "Evaluation.h"
#include "Nilo.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace
{
// Curve points during a run take at most this share of its time: each costs an evaluation
// pass over the table, which for a large network and table is a good part of a cycle.
constexpr double PointShare = 0.01;
constexpr double PointInterval = 0.5; // seconds, at the least, between two points
// A stop waits for a point's evaluation pass: a pass longer than this is not made.
constexpr double LongestPoint = 0.1;

// The window shows the network as it stands once a run has lasted this long, then at most
// every RefreshInterval, and the refreshes take at most RefreshShare of the run's time.
constexpr double FirstRefresh = 1.0; // seconds
constexpr double RefreshInterval = 0.5;
constexpr double RefreshShare = 0.04;

constexpr int TickMilliseconds = 100;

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

TrainingRun::TrainingRun(QObject *parent) : QObject(parent), Ticker(new QTimer(this))
{
  Ticker->setInterval(TickMilliseconds);
  connect(Ticker, &QTimer::timeout, this, &TrainingRun::Tick);
}

TrainingRun::~TrainingRun()
{
  if (!Worker)
    return;
  Stopping = true;
  Watch.Attention = true;
  Worker->wait();
  delete Worker;
}

void TrainingRun::Start(NILO_NETWORK &net, TRAINING_DATA data, int cycles, bool start,
                        const TRAINING_SETTINGS &settings)
{
  Data = std::move(data);
  Cycles = cycles;
  StartTicked = start;
  Settings = settings;
  End = TRAINING_END::Done;
  Failed = nullptr;
  Stopping = false;
  StopTook = RefreshTook = LastRefreshAt = LastRefreshCost = 0;
  RefreshAskedAt = -1;
  CyclesDone = 0;
  RecentError = -1;
  LastPointAt = PointsSeconds = LastPointSeconds = 0;
  Watch.Attention = false;
  Watch.ErrorSum = Watch.ErrorSteps = 0;
  Watch.KeepGoing = [this, &net] { return KeepGoing(net); };
  {
    const std::lock_guard lock(AskLock);
    AskWaiting = false;
  }
  SinceStart.start();

  Worker = QThread::create([this, &net, cycles] {
    try {
      End = TrainNetwork(
          net, Data, cycles, StartTicked, [&](int done) { return CycleDone(net, done); }, &Watch,
          Settings);
    } catch (...) {
      Failed = std::current_exception();
    }
    LastStepAt = Seconds();
  });
  connect(Worker, &QThread::finished, this, &TrainingRun::WorkerEnded);
  Worker->start();
  Ticker->start();
  emit Progress(0, ProgressText(false));
}

void TrainingRun::Stop()
{
  if (!Worker || Stopping)
    return;
  StopAsked = Seconds();
  Stopping = true;
  Watch.Attention = true;
  emit Progress(CyclesDone, ProgressText(false));
}

void TrainingRun::Ask(std::vector<int> rows, std::vector<double> inputs, bool network)
{
  {
    const std::lock_guard lock(AskLock);
    Asked.Rows = std::move(rows);
    Asked.Answers = std::move(inputs);
    AskWaiting = true;
    NetworkAsked = network;
  }
  Watch.Attention = true;
}

void TrainingRun::WorkerEnded()
{
  Worker->wait();
  delete Worker;
  Worker = nullptr;
  Ticker->stop();
  if (Stopping)
    StopTook = std::max(0.0, LastStepAt - StopAsked);
  emit Progress(CyclesDone, ProgressText(true));
  emit Finished();
}

// On the worker, after every cycle: whether to go on.
bool TrainingRun::CycleDone(NILO_NETWORK &net, int done)
{
  CyclesDone.store(done, std::memory_order_relaxed);
  if (Stopping)
    return false;
  if (done < Cycles) // the last cycle's point comes from the evaluation that ends the run
    AddCurvePointIfDue(net, done);
  return true;
}

// On the worker, between two learning steps, when the window wants something: a stop or the
// network's answers.
bool TrainingRun::KeepGoing(NILO_NETWORK &net)
{
  Watch.Attention = false; // what the window wants from now on is seen at the next step
  if (Stopping)
    return false;
  RUN_ANSWERS answers;
  bool copyNetwork = false;
  {
    const std::lock_guard lock(AskLock);
    if (!AskWaiting)
      return true;
    answers = std::move(Asked);
    AskWaiting = false;
    copyNetwork = NetworkAsked;
  }
  QElapsedTimer took;
  took.start();
  if (copyNetwork) {
    auto copy = std::make_shared<NILO_NETWORK>();
    copy->CopyFrom(net);
    answers.Network = std::move(copy);
  }
  NILO_DATA input(1), output(1);
  for (double &value : answers.Answers) { // the inputs become the answers
    input.Set(0, value);
    net.Compute(input, output);
    value = output.Get(0);
  }
  if (Watch.ErrorSteps > 0)
    RecentError = Watch.ErrorSum / Watch.ErrorSteps;
  Watch.ErrorSum = Watch.ErrorSteps = 0;
  const double seconds = took.nsecsElapsed() * 1e-9;
  QMetaObject::invokeMethod(
      this, [this, answers = std::move(answers), seconds] { TakeAnswers(answers, seconds); },
      Qt::QueuedConnection);
  return true;
}

void TrainingRun::AddCurvePointIfDue(NILO_NETWORK &net, int done)
{
  const double now = Seconds();
  if (now - LastPointAt < PointInterval)
    return;
  // Before the first point, its cost is judged from the cycles: an evaluation pass is a forward
  // pass per row, less than half of what a learning step costs.
  const double expected = LastPointSeconds > 0 ? LastPointSeconds : now / done / 2;
  if (expected > LongestPoint || PointsSeconds + expected > PointShare * now)
    return;
  double testError = NAN;
  const double error = MeanNormalisedError(net, Data, &testError);
  LastPointAt = Seconds();
  LastPointSeconds = LastPointAt - now;
  PointsSeconds += LastPointSeconds;
  emit CurvePoint(net.SampleCount, error, testError); // queued to the window
}

void TrainingRun::Tick()
{
  emit Progress(CyclesDone, ProgressText(false));
  const double now = Seconds();
  if (RefreshAskedAt >= 0 || Stopping || now < FirstRefresh ||
      now - LastRefreshAt < std::max(RefreshInterval, LastRefreshCost / RefreshShare))
    return;
  RefreshAskedAt = now;
  emit RefreshDue(); // the window asks, which is part of what a refresh costs
  RefreshAskCost = Seconds() - now;
}

void TrainingRun::TakeAnswers(const RUN_ANSWERS &answers, double workerSeconds)
{
  const double shownAt = Seconds();
  emit Answered(answers);
  emit Progress(CyclesDone, ProgressText(false));
  LastRefreshAt = Seconds();
  LastRefreshCost = RefreshAskCost + workerSeconds + (LastRefreshAt - shownAt);
  RefreshTook += LastRefreshCost;
  RefreshAskedAt = -1;
}

QString TrainingRun::ProgressText(bool ended) const
{
  const int done = CyclesDone;
  QString text = QStringLiteral("Cyklus %1/%2").arg(done).arg(Cycles);
  if (ended && End == TRAINING_END::GoalReached)
    return QStringLiteral("Cílová chyba dosažena: ") + text;
  if (ended)
    return done < Cycles ? QStringLiteral("Zastaveno: ") + text : text;
  if (Stopping)
    return text + QStringLiteral(", zastavuji…");
  if (done > 0)
    text += QStringLiteral(", zbývá ") + Duration(SecondsLeft(Seconds(), done, Cycles));
  if (const double error = RecentError; error >= 0)
    text += QStringLiteral(", chyba ") + QString::number(error, 'g', 4);
  return text;
}
