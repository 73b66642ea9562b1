// What the network file keeps of a network, and the comparison of a network with the one loaded
// back from its file. Shared by the network file's tests and its fuzz harness.
#pragma once

#include "Nilo.h"
#include "Numbers.h"

#include <string>

// What a value reads back as after FormatReal's ten significant digits.
inline double Stored(double value)
{
  return NumberIn(FormatReal(value));
}

// The first difference between `loaded` and `saved` as its file keeps it, described for a test
// message, or "" when there is none. Compared are the layer, neuron and input counts, every
// output and, from layer 1 on, every weight, weight change, bias and bias change.
inline std::string StoredDifference(const NILO_NETWORK &saved, const NILO_NETWORK &loaded)
{
  if (loaded.LayerCount != saved.LayerCount)
    return "layer count";
  for (int L = 0; L < saved.LayerCount; ++L) {
    if (loaded.Layers[L].NeuronCount != saved.Layers[L].NeuronCount)
      return "neuron count of layer " + std::to_string(L);
    for (int N = 0; N < saved.Layers[L].NeuronCount; ++N) {
      const NILO_NEURON &a = saved.Layers[L].Neurons[N];
      const NILO_NEURON &b = loaded.Layers[L].Neurons[N];
      const std::string neuron = "neuron " + std::to_string(L) + "-" + std::to_string(N) + ": ";
      if (b.InputCount != a.InputCount)
        return neuron + "input count";
      if (b.Output != Stored(a.Output))
        return neuron + "Output";
      if (L == 0)
        continue;
      for (int k = 0; k < a.InputCount; ++k) {
        if (b.Weight[k] != Stored(a.Weight[k]))
          return neuron + "Weight[" + std::to_string(k) + "]";
        if (b.DeltaWeight[k] != Stored(a.DeltaWeight[k]))
          return neuron + "DeltaWeight[" + std::to_string(k) + "]";
      }
      if (b.Bias != Stored(a.Bias))
        return neuron + "Bias";
      if (b.DeltaBias != Stored(a.DeltaBias))
        return neuron + "DeltaBias";
    }
  }
  return "";
}
