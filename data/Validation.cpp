#include "Validation.h"

#include "Evaluation.h"

#include <limits>

VALIDATION_STOP::VALIDATION_STOP(const TRAINING_DATA &data, int maxFails)
    : MaxFails(maxFails), BestSoFar(std::numeric_limits<double>::infinity())
{
  Rows.X.assign(1, 0.0);
  Rows.Y.assign(1, 0.0);
  for (size_t row = 1; row < data.TestRows.size() && row < data.X.size(); ++row)
    if (data.TestRows[row] == ValidationRow) {
      Rows.X.push_back(data.X[row]);
      Rows.Y.push_back(data.Y[row]);
    }
}

std::function<bool(int)> VALIDATION_STOP::CycleDone(NILO_NETWORK &net,
                                                    const std::function<bool(int)> &cycleDone,
                                                    const CANCEL *cancel)
{
  if (!Watching())
    return cycleDone;
  return [this, &net, cycleDone, cancel](int cycle) {
    return (!cycleDone || cycleDone(cycle)) && Judge(net, cycle, cancel);
  };
}

// After `cycle`: a new best is kept; the run goes on unless the best is MaxFails cycles old.
bool VALIDATION_STOP::Judge(NILO_NETWORK &net, int cycle, const CANCEL *cancel)
{
  const double error = MeanNormalisedError(net, Rows, nullptr, cancel);
  // A cancelled pass judges nothing: the stop asked for ends the run at its next step.
  if (Cancelled(cancel))
    return true;
  // NaN, a network that has overflowed, is never a best.
  if (error < BestSoFar) {
    Best = cycle;
    BestSoFar = error;
    BestNet.CopyFrom(net);
    return true;
  }
  Stop = cycle - Best >= MaxFails;
  return !Stop;
}

void VALIDATION_STOP::PutBackBest(NILO_NETWORK &net) const
{
  if (Best > 0)
    net.CopyFrom(BestNet);
}
