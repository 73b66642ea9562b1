// A training run on a worker thread: TrainNetwork over the table while the window's event loop
// goes on, so that the window repaints and answers and the run can be stopped after any cycle.
// The progress bar and a label under it show the cycle reached and the time left; a long run
// adds points to the learning curve on its way. The worker touches no widget. Until Run
// returns, the network and the table are the worker's: the window keeps every control that
// could change them disabled meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <atomic>
#include <mutex>
#include <vector>

class LearningCurve;
class NILO_NETWORK;
class QLabel;
class QProgressBar;
class QShortcut;
class StringGridData;

class TrainingRun : public QObject
{
public:
  TrainingRun(QProgressBar *bar, QLabel *label, LearningCurve *curve);
  ~TrainingRun() override;

  // Trains as TrainNetwork does and returns when the run has ended, after its last cycle or
  // after the one in progress when Stop was called. An exception of the worker is thrown here.
  void Run(NILO_NETWORK &net, const StringGridData &grid, int cycles, bool &start);
  // Ends the run after the cycle in progress ("Zastavit", Esc, closing the window).
  void Stop();

private:
  QProgressBar *Bar;
  QLabel *Label;
  LearningCurve *Curve;
  QShortcut *Escape;
  int Cycles = 0;
  QElapsedTimer SinceStart;

  // Written by the worker, read by the window.
  std::atomic<int> CyclesDone = 0;
  std::atomic<bool> Stopping = false;
  std::mutex PointsLock;
  std::vector<QPointF> NewPoints; // curve points not yet shown, guarded by PointsLock

  // The worker's own: what its curve points have cost.
  double LastPointAt = 0, PointsSeconds = 0, LastPointSeconds = 0;

  bool CycleDone(NILO_NETWORK &net, const StringGridData &grid, int done);
  void AddCurvePointIfDue(NILO_NETWORK &net, const StringGridData &grid, int done);
  void ShowProgress(bool ended = false);
};
