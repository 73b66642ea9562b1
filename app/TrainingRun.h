// A training run on a worker thread: TrainNetwork over the table while the window goes on
// answering. Start returns at once; the run tells the window through signals how far it has
// come, adds points to the learning curve on its way, hands out the network's answers when
// asked, and says when it has ended. The worker touches no widget; until Finished, the network
// is the worker's and the table is only read, so the window must neither change them nor run
// the network meanwhile.
#pragma once

#include "Training.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

class QTimer;

// The network's answers at the inputs the window asked for, taken between two learning steps.
struct RUN_ANSWERS {
  std::vector<int> Rows;       // the data rows asked for
  std::vector<double> Answers; // the first output for each row's input
  // A copy of the network as it gave the answers, when it was asked for; null otherwise.
  std::shared_ptr<const NILO_NETWORK> Network;
};

class TrainingRun : public QObject
{
  Q_OBJECT
public:
  explicit TrainingRun(QObject *parent);
  ~TrainingRun() override; // stops a run in progress and waits for its worker

  // Starts a run of `cycles` cycles (cycles >= 0) from the current weights, or from fresh ones
  // when `start` is set, and returns at once. The test rows `settings` names stay as they are
  // until Finished.
  void Start(NILO_NETWORK &net, TRAINING_DATA data, int cycles, bool start,
             const TRAINING_SETTINGS &settings = {});
  // Ends the run before its next learning step ("Zastavit", Esc, closing the window).
  void Stop();
  bool Running() const { return Worker != nullptr; }
  // Asks for the network's answers at `inputs`, the "X norm" of `rows`: Answered brings them.
  // With `network`, the answers bring a copy of the network too (for its drawing). A request
  // made while the last one waits replaces it.
  void Ask(std::vector<int> rows, std::vector<double> inputs, bool network = false);

  // Of the last run, once it has finished: whether "Start" is still to be ticked (no step
  // was made), whether it was stopped, and what failed on the worker (null when nothing).
  bool StartLeft() const { return StartTicked; }
  bool Stopped() const { return Stopping; }
  bool GoalReached() const { return End == TRAINING_END::GoalReached; }
  std::exception_ptr Failure() const { return Failed; }
  // Seconds from the stop request to the end of the last learning step (0 when not stopped).
  double StopSeconds() const { return StopTook; }
  // Seconds that showing the network on the way took: the worker's answers, and the window's
  // asking for them and showing them.
  double RefreshSeconds() const { return RefreshTook; }
  // Seconds since the last run started.
  double Seconds() const { return SinceStart.nsecsElapsed() * 1e-9; }

signals:
  // About every 100 ms and at the end: the bar's position and the label's text.
  void Progress(int cyclesDone, const QString &text);
  // A point of the learning curve, from an evaluation pass over the table; testError is NaN
  // without test rows.
  void CurvePoint(double sampleCount, double error, double testError);
  // A long run is due to show the network as it stands: the window asks for answers (Ask).
  void RefreshDue();
  void Answered(const RUN_ANSWERS &answers);
  // The worker has ended; Running is false again.
  void Finished();

private:
  QThread *Worker = nullptr;
  QTimer *Ticker;
  QElapsedTimer SinceStart;
  int Cycles = 0;
  bool StartTicked = false;
  TRAINING_SETTINGS Settings;
  TRAINING_DATA Data; // the worker's until Finished
  TRAINING_END End = TRAINING_END::Done;
  std::exception_ptr Failed;

  // Set by the window, read by the worker.
  std::atomic<bool> Stopping = false;
  std::atomic<double> StopAsked = 0; // seconds since the start
  TRAINING_WATCH Watch;
  std::mutex AskLock;
  RUN_ANSWERS Asked; // the inputs of the request waiting, in Answers; guarded by AskLock
  bool AskWaiting = false;
  bool NetworkAsked = false;

  // Written by the worker, read by the window.
  std::atomic<int> CyclesDone = 0;
  std::atomic<double> RecentError = -1; // mean error of the steps before the last answers
  std::atomic<double> LastStepAt = 0;

  // The window's own.
  double StopTook = 0;
  double RefreshTook = 0;
  double LastRefreshAt = 0;
  double LastRefreshCost = 0;
  double RefreshAskedAt = -1; // while answers are awaited
  double RefreshAskCost = 0;  // what the window took to ask for them

  // The worker's own: what its curve points have cost.
  double LastPointAt = 0, PointsSeconds = 0, LastPointSeconds = 0;

  bool CycleDone(NILO_NETWORK &net, int done);
  bool KeepGoing(NILO_NETWORK &net);
  void AddCurvePointIfDue(NILO_NETWORK &net, int done);
  void Tick();
  void WorkerEnded();
  void TakeAnswers(const RUN_ANSWERS &answers, double workerSeconds);
  QString ProgressText(bool ended) const;
};
