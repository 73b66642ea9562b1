/*
 * Samples the network's answer and the outputs of chosen neurons in one layer at evenly spaced x
 * values across the table's X range. Each pass sets the input, runs Compute and only then reads
 * the neurons' outputs.
 */
#include "NeuronCurves.h"

#include "Nilo.h"

#include <algorithm>

NEURON_CURVES NeuronCurves(NILO_NETWORK &net, const DATA_TABLE &table, int layer,
                           const std::vector<int> &neurons, int samples)
{
  const COLUMN_RANGE x = ColumnRange(table, table.FindHeader("X"));
  const COLUMN_RANGE xNorm = ColumnRange(table, table.FindHeader("X norm"));
  const COLUMN_RANGE y = ColumnRange(table, table.FindHeader("Y"));
  // A range of zero width needs just one point; otherwise at least 2, so that count - 1 below is
  // never zero.
  const int count = x.Min == x.Max ? 1 : std::max(samples, 2);

  NEURON_CURVES curves;
  curves.Inputs = layer == net.LayerCount - 2;
  curves.X.resize(size_t(count));
  curves.YOut.resize(size_t(count));
  curves.Values.assign(neurons.size(), std::vector<double>(size_t(count)));
  const NILO_LAYER &hidden = net.Layers[size_t(layer)];
  const NILO_NEURON &output = net.Layers.back().Neurons[0]; // the one whose answer "Y out" shows
  NILO_DATA input(1), answer(1);
  for (int i = 0; i < count; ++i) {
    const double share = count > 1 ? double(i) / (count - 1) : 0.0;
    curves.X[size_t(i)] = Denormalize(share, x.Min, x.Max);
    input.Set(0, Denormalize(share, xNorm.Min, xNorm.Max));
    net.Compute(input, answer);
    for (size_t n = 0; n < neurons.size(); ++n) {
      const double out = hidden.Neurons[size_t(neurons[n])].Output;
      // In the layer just before the last, the output is scaled by its weight into the output
      // neuron.
      curves.Values[n][size_t(i)] = curves.Inputs ? output.Weight[neurons[n]] * out : out;
    }
    curves.YOut[size_t(i)] = Denormalize(answer.Get(0), y.Min, y.Max);
  }
  return curves;
}
