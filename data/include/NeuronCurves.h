// What hidden neurons give over the whole X range of the table, for the curves of the "Síť" tab.
// The range is sampled evenly, as finely as the chart that shows the curves has pixel columns:
// the rows of a large table would put many samples on every column, which no picture shows.
#pragma once

#include "DataTable.h"

#include <vector>

class NILO_NETWORK;

struct NEURON_CURVES {
  // The neurons are of the last hidden layer, and their values are the output neuron's inputs
  // rather than their outputs: the sum of every neuron's input less the output neuron's bias,
  // through the output activation and the denormalisation, is "Y out".
  bool Inputs = false;
  std::vector<double> X;                   // [sample], from the table's smallest "X" to its largest
  std::vector<std::vector<double>> Values; // [i][sample] of the i-th neuron asked for: its output,
                                           // or with Inputs its weight into the output neuron
                                           // times its output
  std::vector<double> YOut; // [sample]: the network's answer, denormalised as "Y out" is
};

// The curves of `neurons` of hidden layer `layer` (1 .. LayerCount - 2) of `net` in `samples`
// samples (at least 2; 1 when the table's "X" holds one number). Sample i lies i / (samples - 1)
// of the way across the range of the table's "X" and across that of its "X norm", and is the
// forward pass of the network at that "X norm" (which leaves the neurons' outputs of the last
// sample in `net`).
NEURON_CURVES NeuronCurves(NILO_NETWORK &net, const DATA_TABLE &table, int layer,
                           const std::vector<int> &neurons, int samples);
