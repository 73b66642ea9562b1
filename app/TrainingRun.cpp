#include "TrainingRun.h"

#include "Nilo.h"

#include <QThread>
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
} // namespace

QString DurationText(double seconds)
{
  const long long s = std::llround(seconds);
  if (s < 60)
    return QStringLiteral("%1 s").arg(s);
  if (s < 3600)
    return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1 h %2 min").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0'));
}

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
  Closing = true;
  Watch.Attention = true;
  Worker->wait();
  delete Worker;
}

void TrainingRun::Start(RUN_JOB job, bool startPoint)
{
  Job = std::move(job);
  Cycles = Job.Cycles;
  TotalSteps = RunSteps(Job.Data, Cycles);
  StartPointDue = startPoint;
  Samples = Job.Net->SampleCount;
  Ended = {};
  Stopping = false;
  Evaluating = false;
  LastRefreshAt = LastRefreshCost = 0;
  RefreshAskedAt = -1;
  CyclesDone = 0;
  RecentError = -1;
  LastPointAt = PointsSeconds = LastPointSeconds = 0;
  Watch.Attention = false;
  Watch.ErrorSum = Watch.ErrorSteps = 0;
  Watch.Steps = 0;
  Watch.Stopping = &Stopping;
  Watch.KeepGoing = [this] { return KeepGoing(); };
  {
    const std::lock_guard lock(AskLock);
    AskWaiting = false;
  }
  SinceStart.start();

  Worker = QThread::create([this] { Work(); });
  connect(Worker, &QThread::finished, this, &TrainingRun::WorkerEnded);
  Worker->start();
  Ticker->start();
  ShowProgress();
}

// On the worker: the run, then its network's answers on every row, as every run ends.
void TrainingRun::Work()
{
  try {
    // A stop while the point is worked out ends the run at its first step, without the point.
    if (StartPointDue)
      if (const auto point = StartPoint(Job, &Stopping)) // queued to the window
        emit CurvePoint(point->Samples, 0, 0, point->Error, point->TestError,
                        point->ValidationError);
    Ended.Done = Run(
        Job, [this](int done) { return CycleDone(done); }, &Watch);
    Ended.Cycles = CyclesDone;
    Ended.Seconds = Seconds() - PointsSeconds;
    Evaluating = true;
    QMetaObject::invokeMethod(
        this, [this] { ShowProgress(); }, Qt::QueuedConnection);
    // Only closing the window cuts the answers short: a stopped run is evaluated too. The
    // answers come with a network of their own, as an evaluation after the run would leave it.
    auto answering = std::make_shared<NILO_NETWORK>();
    answering->CopyFrom(*Ended.Done.Net);
    Ended.Answers = Answer({std::move(answering), std::move(Job.Data.X)}, &Closing);
  } catch (...) {
    Ended = {};
    Ended.Failure = std::current_exception();
  }
  Job = {};
}

void TrainingRun::Stop()
{
  if (!Worker || Stopping)
    return;
  Stopping = true;
  Watch.Attention = true;
  ShowProgress();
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
  ShowProgress(true);
  RUN_END ended = std::exchange(Ended, {});
  emit Finished(ended);
}

// On the worker, after every cycle: whether to go on.
bool TrainingRun::CycleDone(int done)
{
  CyclesDone.store(done, std::memory_order_relaxed);
  Samples.store(Job.Net->SampleCount, std::memory_order_relaxed);
  if (Stopping)
    return false;
  if (done < Cycles) // the last cycle's point comes from the evaluation that ends the run
    AddCurvePointIfDue(done);
  return true;
}

// On the worker, between two learning steps, when the window wants something: a stop or the
// network's answers.
bool TrainingRun::KeepGoing()
{
  Watch.Attention = false; // what the window wants from now on is seen at the next step
  Samples.store(Job.Net->SampleCount, std::memory_order_relaxed);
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
  NILO_NETWORK &net = *Job.Net;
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

void TrainingRun::AddCurvePointIfDue(int done)
{
  const double now = Seconds();
  if (now - LastPointAt < PointInterval)
    return;
  // Before the first point, its cost is judged from the cycles: an evaluation pass is a forward
  // pass per row, less than half of what a learning step costs.
  const double expected = LastPointSeconds > 0 ? LastPointSeconds : now / done / 2;
  if (expected > LongestPoint || PointsSeconds + expected > PointShare * now)
    return;
  double testError = NAN, validationError = NAN;
  const double error =
      MeanNormalisedError(*Job.Net, Job.Data, &testError, nullptr, &validationError);
  const double training = now - PointsSeconds;
  LastPointAt = Seconds();
  LastPointSeconds = LastPointAt - now;
  PointsSeconds += LastPointSeconds;
  // queued to the window
  emit CurvePoint(Job.Net->SampleCount, done, training, error, testError, validationError);
}

void TrainingRun::Tick()
{
  ShowProgress();
  // The worker tells the network's count of steps at its next step (KeepGoing): the next tick
  // shows it, also within a cycle of a large table.
  Watch.Attention = true;
  const double now = Seconds();
  if (RefreshAskedAt >= 0 || Stopping || Evaluating || now < FirstRefresh ||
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
  ShowProgress();
  LastRefreshAt = Seconds();
  LastRefreshCost = RefreshAskCost + workerSeconds + (LastRefreshAt - shownAt);
  RefreshAskedAt = -1;
}

void TrainingRun::ShowProgress(bool ended)
{
  emit Progress(TotalSteps > 0 ? double(Watch.Steps) / TotalSteps : 0, ProgressText(ended));
}

QString TrainingRun::ProgressText(bool ended) const
{
  const int done = CyclesDone;
  QString text = QStringLiteral("Cyklus %1/%2").arg(done).arg(Cycles);
  if (ended && Ended.Done.End == TRAINING_END::GoalReached)
    return QStringLiteral("Cílová chyba dosažena: ") + text;
  // The best cycle's network was put back: the cycle of it, of the cycles the run made.
  if (ended && Ended.Done.End == TRAINING_END::ValidationStopped)
    return QStringLiteral("Zastaveno validací: nejlepší cyklus %1/%2")
        .arg(Ended.Done.BestCycle)
        .arg(done);
  if (ended)
    return done < Cycles ? QStringLiteral("Zastaveno: ") + text : text;
  if (Evaluating)
    return text + QStringLiteral(", vyhodnocuji…");
  if (Stopping)
    return text + QStringLiteral(", zastavuji…");
  // The time left from the steps made, so that it shows within a long cycle too.
  if (const double steps = double(Watch.Steps); steps > 0)
    text += QStringLiteral(", zbývá ") + DurationText(SecondsLeft(Seconds(), steps, TotalSteps));
  // Of the steps, each before its own change: on rows in X order far below the network's error,
  // which only the evaluation at the end shows.
  if (const double error = RecentError; error >= 0)
    text += QStringLiteral(", chyba posledních kroků ") + QString::number(error, 'g', 4);
  return text;
}
