// The validation stop: a watcher of a run's cycles, for a run of any method. After every cycle it
// evaluates the validation rows; once `maxFails` cycles in a row have brought no new best of
// their mean normalised error, it ends the run, and the network of the best cycle is put back.
#pragma once

#include "Cancel.h"
#include "Nilo.h"
#include "Training.h"

#include <functional>

class VALIDATION_STOP
{
public:
  // Watches runs over `data`: its rows marked ValidationRow are the validation rows (none: it
  // never ends a run). `maxFails` >= 1.
  VALIDATION_STOP(const TRAINING_DATA &data, int maxFails);

  // Whether there are validation rows to watch.
  bool Watching() const { return Rows.X.size() > 1; }

  // The run's `cycleDone` for a run of `net` (TrainNetwork's, FitNetwork's) with the stop added
  // after it: `cycleDone` first, then, when it lets the run go on, the validation rows are
  // evaluated (as MeanNormalisedError does, `cancel` as there) and false ends the run. Without
  // validation rows `cycleDone` itself. The watcher and `net` outlive the run.
  std::function<bool(int)> CycleDone(NILO_NETWORK &net, const std::function<bool(int)> &cycleDone,
                                     const CANCEL *cancel = nullptr);

  // The run ended because the validation rows' error had not improved for `maxFails` cycles.
  bool Stopped() const { return Stop; }
  // The cycle of the run with the lowest validation error so far (the first of equal ones), 0
  // before any; and that error (infinity before any).
  int BestCycle() const { return Best; }
  double BestError() const { return BestSoFar; }
  // Puts the network as it was after the best cycle back into `net` (nothing before any).
  void PutBackBest(NILO_NETWORK &net) const;

private:
  TRAINING_DATA Rows; // the validation rows alone, in table form (element 0 unused)
  int MaxFails;
  int Best = 0;
  double BestSoFar;
  bool Stop = false;
  NILO_NETWORK BestNet;

  bool Judge(NILO_NETWORK &net, int cycle, const CANCEL *cancel);
};
