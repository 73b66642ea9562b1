// The multilayer perceptron: a network built from a shape text such as "1-8-1", its forward
// pass with the logistic activation, and on-line back-propagation with momentum.
//
// PUBLIC SURFACE (other parts of the program rely on exactly this; the storage behind it is the
// engine's own choice):
//   NILO_DATA v(n); v.Size; v.SetSize(n); v.Set(i, x); v.Get(i); v.Clear();
//   net.LayerCount, net.SynapseCount, net.SampleCount, net.Shape, net.Busy
//   net.Layers[L].NeuronCount
//   net.Layers[L].Neurons[N].InputCount / .Weight[k] / .DeltaWeight[k] / .Bias / .DeltaBias /
//                            .Delta / .Sum / .Output          (all readable and writable)
//   net.Build(shape) -> bool, net.Clear(), net.RandomizeWeights(), net.Compute(in, out),
//   net.Learn(in, target, Resume), net.SaveToIni(...), net.LoadFromIni(...)
//   RandomWeight(), SeedRandomWeights(seed), Sigmoid(x, threshold)
#pragma once

#include <cstdint>
#include <string>

// One random initial weight: ±0.001 … ±0.999 in steps of 0.001, sign drawn before magnitude.
double RandomWeight();
// Reseeds the program-wide generator behind RandomWeight (Build seeds it from the clock).
void SeedRandomWeights(uint64_t seed);
void SeedRandomWeightsFromClock();

// 1 / (exp(threshold - x) + 1); 0.0 when the exponential overflows.
double Sigmoid(double x, double threshold);

// A vector of doubles whose reads outside its range give 0.0 and whose writes there are ignored.
class NILO_DATA
{
public:
  explicit NILO_DATA(int n = 0);
  ~NILO_DATA();
  NILO_DATA(const NILO_DATA &) = delete;
  NILO_DATA &operator=(const NILO_DATA &) = delete;

  void SetSize(int n); // drops the old contents; n <= 0 leaves it empty; new elements are 0.0
  void Set(int index, double value);
  double Get(int index) const;
  void Clear();

  int Size = 0;
  double *Values = nullptr;
};

class NILO_NETWORK
{
public:
  NILO_NETWORK();
  ~NILO_NETWORK();
  NILO_NETWORK(const NILO_NETWORK &) = delete;
  NILO_NETWORK &operator=(const NILO_NETWORK &) = delete;

  // Replaces the network by one of the given shape with random weights. Returns false, leaving
  // the network empty (Shape as passed), when the shape is too large to build.
  bool Build(const std::string &shape);
  void Clear();
  void RandomizeWeights();
  void Compute(const NILO_DATA &input, NILO_DATA &output);
  void Learn(const NILO_DATA &input, const NILO_DATA &target, int Resume);

  // Network file (section "NEURON NETWORK"). SaveToIni returns 0, or -1 when the file could not
  // be written (the old file is then unchanged). LoadFromIni returns Build's result.
  int SaveToIni(const std::string &fileName, const std::string &name, const std::string &type);
  bool LoadFromIni(const std::string &fileName, std::string &name, std::string &type,
                   std::string &shape);

  int LayerCount = 0;
  // Layers, SynapseCount, SampleCount, Shape, Busy: see PUBLIC SURFACE above.
};
