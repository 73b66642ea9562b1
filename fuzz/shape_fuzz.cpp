// A random shape text through Build, Compute and Learn.
// Input: the shape up to the first NUL; after it, a byte with the number of learning steps and
// the Resume flags, then bytes that become input and target values.
#include "Fields.h"
#include "FuzzCheck.h"
#include "Nilo.h"
#include "Numbers.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// Build accepts up to 20,000,000 weights, which takes seconds with the sanitizers: bigger
// shapes are only checked for being refused, and only small networks are run.
constexpr int64_t BuildableWeights = 1'000'000;
constexpr int64_t RunnableWeights = 50'000;

// What Build must make of a shape, worked out independently from the field reader.
struct Expected {
  std::vector<int> sizes; // the parsed layer sizes
  int64_t weights = 0;
  bool fits = true; // within 1,000,000 neurons, 20,000,000 weights and a 32-bit SynapseCount
  int synapses = 0;
};

Expected Expect(const std::string &shape)
{
  Expected e;
  std::string field;
  for (int i = 0;; ++i) {
    GetField(shape, '-', field, i, '"');
    size_t first = 0, last = field.size();
    while (first < last && static_cast<unsigned char>(field[first]) <= 32)
      ++first;
    while (last > first && static_cast<unsigned char>(field[last - 1]) <= 32)
      --last;
    if (first == last)
      break;
    e.sizes.push_back(IntegerIn(field));
  }
  int64_t neurons = 0;
  __int128 synapses = 0;
  for (size_t i = 0; i < e.sizes.size(); ++i) {
    const int64_t n = e.sizes[i], previous = i == 0 ? 1 : e.sizes[i - 1];
    if (i > 0)
      synapses += n * previous;
    if (n > 0) {
      neurons += n;
      e.weights += n * (previous > 0 ? previous : 0);
    }
    if (neurons > 1'000'000 || e.weights > 20'000'000)
      e.fits = false;
  }
  if (synapses < INT32_MIN || synapses > INT32_MAX)
    e.fits = false;
  if (e.fits)
    e.synapses = static_cast<int>(synapses);
  return e;
}

// A byte as a value: mostly ordinary numbers, a few extremes.
double ValueOf(uint8_t byte)
{
  switch (byte) {
  case 255:
    return 1e300;
  case 254:
    return -1e300;
  case 253:
    return 800.0;
  case 252:
    return -800.0;
  default:
    return (byte - 126) / 50.0;
  }
}

void CheckStructure(const NILO_NETWORK &net, const std::string &shape, const Expected &e,
                    bool built)
{
  CHECK(built == e.fits);
  CHECK(net.Shape == shape);
  CHECK(net.SampleCount == 0.0);
  CHECK(net.LayerCount == static_cast<int>(net.Layers.size()));
  if (!built) {
    CHECK(net.LayerCount == 0 && net.SynapseCount == 0);
    return;
  }
  CHECK(net.SynapseCount == e.synapses);
  CHECK(net.LayerCount == static_cast<int>(e.sizes.size()));
  for (int L = 0; L < net.LayerCount; ++L) {
    const NILO_LAYER &layer = net.Layers[L];
    CHECK(layer.NeuronCount == (e.sizes[L] > 0 ? e.sizes[L] : 0));
    CHECK(layer.Neurons.size() == static_cast<size_t>(layer.NeuronCount));
    const int inputs = L == 0 ? 1 : (e.sizes[L - 1] > 0 ? e.sizes[L - 1] : 0);
    for (const NILO_NEURON &n : layer.Neurons) {
      CHECK(n.InputCount == inputs);
      CHECK(n.DeltaBias == 0.0 && n.Bias != 0.0 && std::fabs(n.Bias) < 1.0);
      for (int k = 0; k < n.InputCount; ++k)
        CHECK(n.DeltaWeight[k] == 0.0 && n.Weight[k] != 0.0 && std::fabs(n.Weight[k]) < 1.0);
    }
  }
}

// The forward pass recomputed from the public fields, one neuron at a time.
void CheckForward(const NILO_NETWORK &net, const NILO_DATA &input)
{
  const NILO_LAYER &first = net.Layers[0];
  for (int i = 0; i < first.NeuronCount; ++i) {
    const double v = input.Get(i);
    CHECK(first.Neurons[i].Sum == v && first.Neurons[i].Output == v);
  }
  for (int L = 1; L < net.LayerCount; ++L)
    for (const NILO_NEURON &n : net.Layers[L].Neurons) {
      double s = 0.0, magnitude = std::fabs(n.Bias);
      for (int k = 0; k < n.InputCount; ++k) {
        const double term = n.Weight[k] * net.Layers[L - 1].Neurons[k].Output;
        s = term + s;
        magnitude += std::fabs(term);
      }
      s = n.Bias * -1.0 + s;
      if (std::isfinite(magnitude) && std::isfinite(s))
        CHECK(std::fabs(n.Sum - s) <= 1e-12 * magnitude);
      CHECK(n.Output == Sigmoid(n.Sum, 0.0) || (std::isnan(n.Output) && std::isnan(n.Sum)));
      if (!std::isnan(n.Sum))
        CHECK(n.Output >= 0.0 && n.Output <= 1.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  size_t end = 0;
  while (end < size && data[end] != 0)
    ++end;
  const std::string shape(reinterpret_cast<const char *>(data), end);
  const uint8_t *rest = end < size ? data + end + 1 : data + size;
  const size_t restSize = static_cast<size_t>(data + size - rest);

  const Expected expected = Expect(shape);
  if (expected.fits && expected.weights > BuildableWeights)
    return 0;
  NILO_NETWORK net;
  const bool built = net.Build(shape);
  CheckStructure(net, shape, expected, built);
  if (expected.weights > RunnableWeights)
    return 0;

  const int control = restSize > 0 ? rest[0] : 0;
  const int steps = control & 7;
  const int inputCount = net.LayerCount > 0 ? net.Layers[0].NeuronCount : 1;
  const int outputCount = net.LayerCount > 0 ? net.Layers[net.LayerCount - 1].NeuronCount : 1;
  NILO_DATA input(inputCount), target(outputCount), output(2);
  size_t next = 1;
  auto take = [&]() { return next < restSize ? ValueOf(rest[next++]) : 0.5; };
  for (int i = 0; i < inputCount; ++i)
    input.Set(i, take());
  for (int i = 0; i < outputCount; ++i)
    target.Set(i, take());

  output.Set(0, 42.0);
  net.Compute(input, output);
  if (net.LayerCount == 0) {
    CHECK(output.Size == 2 && output.Get(0) == 42.0);
    return 0;
  }
  CHECK(output.Size == outputCount);
  CheckForward(net, input);

  // The input layer is never changed by learning.
  std::vector<double> inputLayer;
  for (const NILO_NEURON &n : net.Layers[0].Neurons)
    inputLayer.insert(inputLayer.end(), {n.Weight[0], n.DeltaWeight[0], n.Bias, n.DeltaBias});
  double expectedSamples = 0.0;
  for (int s = 0; s < steps; ++s) {
    const int resume = (control >> (3 + s % 5)) & 1;
    net.Learn(input, target, resume);
    if (resume == 0)
      expectedSamples = 0.0;
    if (net.LayerCount >= 2)
      expectedSamples += 1.0;
    CHECK(net.SampleCount == expectedSamples);
  }
  std::vector<double> after;
  for (const NILO_NEURON &n : net.Layers[0].Neurons)
    after.insert(after.end(), {n.Weight[0], n.DeltaWeight[0], n.Bias, n.DeltaBias});
  CHECK(after == inputLayer);

  net.Compute(input, output);
  CheckForward(net, input);
  return 0;
}
