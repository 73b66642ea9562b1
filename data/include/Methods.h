// The training run by any method, over the training rows' normalised X and Y, cycle by cycle,
// watched from another thread. Texts are Windows-1250.
#pragma once

#include "NiloMethods.h"
#include "Training.h"

#include <functional>
#include <string>
#include <vector>

// Why `method` cannot train `net`: Levenberg–Marquardt on a network of more weights than it
// takes (the message names the methods that suit it). Empty when it can.
std::string MethodProblem(const NILO_NETWORK &net, TRAINING_METHOD method);

// A training run as TrainNetwork's, by `method`, over the training rows x[i] → y[i] (the test
// rows already left out): `start`, `cycleDone`, `watch`, the goal and the seed as there. The
// start-over re-draws the weights by the network's Initialization and makes `trainer` forget
// the methods' memory; with a shuffled order, the orders come from the seed (from the clock
// without one), so two runs from the same start see the same orders. A method that
// MethodProblem refuses ends the run at once, nothing changed, with TRAINING_END::Stopped.
// With the defaults it makes the same learning steps as TrainNetwork, to the last bit.
TRAINING_END FitNetwork(NILO_NETWORK &net, NILO_TRAINER &trainer, const std::vector<double> &x,
                        const std::vector<double> &y, int cycles, bool &start,
                        const std::function<bool(int)> &cycleDone, TRAINING_WATCH *watch,
                        const TRAINING_SETTINGS &settings,
                        const TRAINING_METHOD_SETTINGS &method = {});
