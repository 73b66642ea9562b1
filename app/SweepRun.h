// A sweep (NILO_SWEEP) on its pool of worker threads, the window's thread free meanwhile: the
// sweep owns a copy of the table, so the window may go on doing whatever its enabled commands
// allow. Start returns at once; about every 100 ms the progress comes in a signal, with the
// series finished since, and when the sweep has ended Finished hands back every finished
// series, as Qt's threaded examples hand back what their worker made.
#pragma once

#include "Sweep.h"

#include <QObject>
#include <QString>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class QTimer;

// What a sweep hands back when it has ended.
struct SWEEP_END {
  std::vector<SERIES_RESULT> Results; // every finished series, in the grid's order
  bool Stopped = false;               // it ended before its last series ("Zastavit")
  std::exception_ptr Failure;         // what failed on a worker; Results is then empty
};

class SweepRun : public QObject
{
  Q_OBJECT
public:
  explicit SweepRun(QObject *parent);
  ~SweepRun() override; // stops a sweep in progress and waits for its threads

  // Starts `sweep`, one that SweepProblem lets run on the bench's table, on every core and
  // returns at once; the progress texts begin with `title`.
  void Start(const NILO_BENCH &bench, SWEEP sweep, const QString &title);
  // Ends every series in progress before its next learning step; the finished ones are kept.
  void Stop();
  bool Running() const { return Worker != nullptr; }

signals:
  // About every 100 ms and at the end: the share of the series finished (0 to 1, for the bar)
  // and the label's text.
  void Progress(double done, const QString &text);
  // The series finished since the last time, in the grid's order; the receiver may take them.
  void SeriesDone(std::vector<SERIES_RESULT> &results);
  // The sweep has ended, after the last SeriesDone; Running is false again. The receiver may
  // take the end's values.
  void Finished(SWEEP_END &end);

private:
  QThread *Worker = nullptr;
  QTimer *Ticker;
  QString Title;
  std::unique_ptr<NILO_SWEEP> Sweep;
  bool Stopping = false;
  SWEEP_END Ended; // written by the worker, handed out when it has ended
  std::mutex DoneLock;
  std::vector<SERIES_RESULT> Done; // finished and not handed out yet; guarded by DoneLock

  void Work();
  void Tick();
  void WorkerEnded();
  void HandOutDone();
  void ShowProgress(bool ended = false);
};
