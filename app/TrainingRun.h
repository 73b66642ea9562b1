// A training run on a worker thread. The run owns what it trains: a copy of the network and of
// the columns (RUN_JOB), so the window may go on doing whatever its enabled commands allow.
// Start returns at once; the run tells the window through signals how far it has come, adds
// points to the learning curve on its way, hands out its network's answers (and a copy of the
// network) when asked, and when it ends hands back the trained network with its answers on
// every row, as Qt's threaded examples hand back what their worker made.
#pragma once

#include "Bench.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class QTimer;

// A time left as the progress texts say it: "12 s", "3 min 05 s", "1 h 02 min".
QString DurationText(double seconds);

// The network's answers at the inputs the window asked for, taken between two learning steps.
struct RUN_ANSWERS {
  std::vector<int> Rows;       // the data rows asked for
  std::vector<double> Answers; // the first output for each row's input
  // A copy of the network as it gave the answers, when it was asked for; null otherwise.
  std::shared_ptr<const NILO_NETWORK> Network;
};

// What a run hands back when it has ended.
struct RUN_END {
  RUN_DONE Done;              // the trained network and how the run ended
  ANSWERS Answers;            // its answers to every row's "X norm"
  std::exception_ptr Failure; // what failed on the worker; then Done and Answers are empty
  int Cycles = 0;             // the whole cycles made
  double Seconds = 0;         // of training: the evaluations for curve points on the way left out
};

class TrainingRun : public QObject
{
  Q_OBJECT
public:
  explicit TrainingRun(QObject *parent);
  ~TrainingRun() override; // stops a run in progress and waits for its worker

  // Starts the run of `job` and returns at once. With `startPoint`, a series of runs begins: the
  // learning curve's first point (CurvePoint) is that of the network the run starts from
  // (StartPoint), before the first learning step.
  void Start(RUN_JOB job, bool startPoint = false);
  // Ends the run before its next learning step ("Zastavit", Esc, closing the window).
  void Stop();
  bool Running() const { return Worker != nullptr; }
  // Asks for the network's answers at `inputs`, the "X norm" of `rows`: Answered brings them.
  // With `network`, the answers bring a copy of the network too (for its drawing). A request
  // made while the last one waits replaces it.
  void Ask(std::vector<int> rows, std::vector<double> inputs, bool network = false);
  // Seconds since the last run started.
  double Seconds() const { return SinceStart.nsecsElapsed() * 1e-9; }
  // The network's SampleCount as the worker last told it: at the start, after every cycle and
  // between two learning steps about every tick of Progress.
  double SampleCount() const { return Samples; }

signals:
  // About every 100 ms and at the end: the share of the run's learning steps made (0 to 1, for
  // the bar, which so moves within a long cycle too) and the label's text.
  void Progress(double done, const QString &text);
  // A point of the learning curve, from an evaluation pass over the rows after `cycles` cycles
  // and `seconds` of training of this run (the evaluations for earlier points left out);
  // testError is NaN without test rows, validationError without validation rows.
  void CurvePoint(double sampleCount, int cycles, double seconds, double error, double testError,
                  double validationError);
  // A long run is due to show the network as it stands: the window asks for answers (Ask).
  void RefreshDue();
  void Answered(const RUN_ANSWERS &answers);
  // The worker has ended; Running is false again. The receiver may take the end's values.
  void Finished(RUN_END &end);

private:
  QThread *Worker = nullptr;
  QTimer *Ticker;
  QElapsedTimer SinceStart;
  int Cycles = 0;
  double TotalSteps = 0; // the learning steps of the whole run
  bool StartPointDue = false;
  RUN_JOB Job;   // the worker's own from Start to Finished
  RUN_END Ended; // written by the worker, handed out when it has ended

  // Set by the window, read by the worker.
  std::atomic<bool> Stopping = false;
  CANCEL Closing = false; // the window closes: the last answers are not waited for
  TRAINING_WATCH Watch;
  std::mutex AskLock;
  RUN_ANSWERS Asked; // the inputs of the request waiting, in Answers; guarded by AskLock
  bool AskWaiting = false;
  bool NetworkAsked = false;

  // Written by the worker, read by the window.
  std::atomic<int> CyclesDone = 0;
  std::atomic<double> Samples = 0;
  std::atomic<double> RecentError = -1; // mean error of the steps before the last answers
  std::atomic<bool> Evaluating = false; // the learning is over: the last answers are made

  // The window's own: the pace of the refreshes.
  double LastRefreshAt = 0;
  double LastRefreshCost = 0;
  double RefreshAskedAt = -1; // while answers are awaited
  double RefreshAskCost = 0;  // what the window took to ask for them

  // The worker's own: what its curve points have cost.
  double LastPointAt = 0, PointsSeconds = 0, LastPointSeconds = 0;

  void Work();
  bool CycleDone(int done);
  bool KeepGoing();
  void AddCurvePointIfDue(int done);
  void Tick();
  void WorkerEnded();
  void TakeAnswers(const RUN_ANSWERS &answers, double workerSeconds);
  void ShowProgress(bool ended = false);
  QString ProgressText(bool ended) const;
};
