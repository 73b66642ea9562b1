// The multilayer perceptron: a network built from a shape text such as "1-8-1", its forward
// pass with the activation chosen for the hidden and the output layers (logistic unless chosen
// otherwise), and on-line back-propagation with momentum. The batch methods are in NiloMethods.h.
//
// Storage: each layer owns its numbers in contiguous arrays laid out for the SIMD loops; a
// NILO_NEURON is a set of references into them, so `Net.Layers[L].Neurons[N].Bias = 0.25` and
// `Neurons[N].Weight[k]` read and write the engine's own storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// PCG32 (O'Neill): small, fast and good enough for initial weights and orders of rows.
class NILO_RANDOM
{
public:
  void Seed(uint64_t seed);
  uint32_t Next();
  // Uniform in 0..n-1 without modulo bias (Lemire's multiply-and-reject).
  uint32_t Below(uint32_t n);

private:
  uint64_t State = 0x853c49e6748fea9bULL;
  uint64_t Increment = 0xda3e39cb94b95bdbULL;
};

// Uniform integer in from..to-1 from the generator behind the weights. Each thread has its own,
// which starts from the same state on every thread until it is seeded.
int RandomRange(int from, int to);
// One random initial weight: ±0.001 … ±0.999 in steps of 0.001, sign drawn before magnitude.
double RandomWeight();
// Reseeds this thread's generator behind RandomWeight (Build seeds it from the clock).
void SeedRandomWeights(uint64_t seed);
void SeedRandomWeightsFromClock();

// The instruction set the engine's kernels run on: "x86-64-v3" (with fused multiply-adds),
// "x86-64" or "portable". Results differ between them in the last bits.
const char *KernelArchitecture();

// 1 / (exp(threshold - x) + 1); 0.0 when the exponential overflows.
double Sigmoid(double x, double threshold);

// What a neuron makes of its weighted sum s: the logistic function 1 / (1 + e^-s) (Sigmoid),
// tanh s, max(s, 0), or s itself.
enum class NILO_ACTIVATION { Logistic, Tanh, ReLU, Linear };
// How a start-over draws the weights: every weight and bias by RandomWeight (±1), or
// Nguyen–Widrow for the hidden layers (the same draws, each neuron's weights scaled to the length
// 0.7 h^(1/m) for h neurons of m inputs and its bias by the same factor) and the output layer
// drawn as before.
enum class NILO_INITIALIZATION { Random, NguyenWidrow };

// A vector of doubles whose reads outside its range give 0.0 and whose writes there are ignored.
class NILO_DATA
{
public:
  explicit NILO_DATA(int n = 0);
  ~NILO_DATA();
  NILO_DATA(const NILO_DATA &) = delete;
  NILO_DATA &operator=(const NILO_DATA &) = delete;

  void SetSize(int n); // drops the old contents; n <= 0 leaves it empty; new elements are 0.0
  void Set(int index, double value)
  {
    if (index >= 0 && index < Size)
      Values[index] = value;
  }
  double Get(int index) const { return index >= 0 && index < Size ? Values[index] : 0.0; }
  void Clear();

  int Size = 0;
  double *Values = nullptr;
};

// Neurons are processed in blocks of this many SIMD lanes; a layer's arrays are padded to it.
constexpr int NILO_LANES = 4;

// Zero-filled doubles aligned for whole-vector loads; owns its memory.
class NILO_ARRAY
{
public:
  NILO_ARRAY() = default;
  ~NILO_ARRAY();
  NILO_ARRAY(NILO_ARRAY &&other) noexcept;
  NILO_ARRAY &operator=(NILO_ARRAY &&other) noexcept;
  NILO_ARRAY(const NILO_ARRAY &) = delete;
  NILO_ARRAY &operator=(const NILO_ARRAY &) = delete;

  void Allocate(size_t count); // drops the old contents; all new elements are 0.0
  void Release();
  double *Data() const { return Values; }
  double &operator[](size_t i) const { return Values[i]; }

private:
  double *Values = nullptr;
};

// One neuron's weights (or weight changes): element k is the factor of input k. A view into
// the layer's matrix; null when the neuron has no inputs.
class NILO_WEIGHTS
{
public:
  NILO_WEIGHTS() = default;
  explicit NILO_WEIGHTS(double *first) : First(first) {}
  double &operator[](int k) const { return First[static_cast<ptrdiff_t>(k) * NILO_LANES]; }

private:
  double *First = nullptr;
};

class NILO_LAYER;

// A neuron of a layer: every field reads and writes the layer's storage.
class NILO_NEURON
{
public:
  NILO_NEURON(NILO_LAYER &layer, int index);

  int InputCount;           // the layer's input count; changing it does not resize the neuron
  NILO_WEIGHTS Weight;      // Weight[k] multiplies the Output of neuron k of the previous layer
  double &Delta;            // error term of the last learning step
  NILO_WEIGHTS DeltaWeight; // the change the last learning step applied to Weight[k]
  double &Bias;             // weight of the constant input -1.0
  double &DeltaBias;        // the change the last learning step applied to Bias
  double &Sum;              // weighted input sum of the last forward pass
  double &Output;           // output of the last forward pass (layer 0: the input itself)
};

class NILO_LAYER
{
public:
  NILO_LAYER() = default;
  NILO_LAYER(NILO_LAYER &&) = default;
  NILO_LAYER(const NILO_LAYER &) = delete;
  NILO_LAYER &operator=(const NILO_LAYER &) = delete;

  // Makes the layer hold n neurons of m random weights each (empty when n <= 0, no weights
  // when m < 1), every bias random and every change 0.
  void Create(int n, int m);
  // Makes the layer an exact copy of `other`: sizes, weights, changes and outputs.
  void CopyFrom(const NILO_LAYER &other);
  void Clear();

  int NeuronCount = 0;
  std::vector<NILO_NEURON> Neurons;

  // Engine storage. Lanes are neurons, padded up to a multiple of NILO_LANES with zeros.
  int InputCount = 0; // inputs per neuron (0 when the previous layer is empty)
  int BlockCount = 0; // blocks of NILO_LANES neurons
  // Weight of input k of neuron n at [(n / NILO_LANES) * InputCount + k][n % NILO_LANES]:
  // a block's weights of one input are one SIMD vector, and a block is contiguous.
  NILO_ARRAY Weights, DeltaWeights;
  NILO_ARRAY Bias, DeltaBias, Delta, Sum, Output; // one per lane

private:
  // Sizes the layer for n neurons of m inputs (empty when n <= 0), every number 0.
  void Allocate(int n, int m);
};

class NILO_NETWORK
{
public:
  NILO_NETWORK();
  ~NILO_NETWORK();
  NILO_NETWORK(const NILO_NETWORK &) = delete;
  NILO_NETWORK &operator=(const NILO_NETWORK &) = delete;
  // Takes `other`'s layers and numbers without copying them (a network handed back by a worker);
  // `other` is left empty, as after Clear.
  NILO_NETWORK(NILO_NETWORK &&other) noexcept;
  NILO_NETWORK &operator=(NILO_NETWORK &&other) noexcept;

  // The largest network Build makes. 20M weights already take about 320 MB (weights and their
  // changes), far beyond what this bench can train; input neurons count one weight each.
  static constexpr int64_t MaxWeights = 20'000'000;
  // Each neuron costs a NILO_NEURON and five padded lanes (about 100 bytes); a layer, even an
  // empty one, costs about as much as a neuron.
  static constexpr int64_t MaxNeurons = 1'000'000;
  static constexpr int64_t MaxLayers = MaxNeurons;

  // The layer sizes of a shape text, the fields of "-" up to the first blank one, read as
  // integers. Returns false as soon as the shape is known to be too large to build (more than
  // the limits above, or a SynapseCount past 32 bits); `sizes` is then incomplete.
  static bool ParseShape(const std::string &shape, std::vector<int> &sizes);
  // Replaces the network by one of the given shape with random weights. Returns false, leaving
  // the network empty (Shape as passed), when the shape is too large to build.
  bool Build(const std::string &shape);
  // Makes the network empty: no layers, counters 0, Shape empty.
  void Clear();
  // Makes the network an exact copy of `other`, which then computes the same outputs to the
  // last bit: another thread can run forward passes on the copy, since a pass writes the
  // neurons' outputs.
  void CopyFrom(const NILO_NETWORK &other);
  // Re-draws every weight and bias of layers 1 and up (by Initialization, from this thread's
  // generator) and zeroes their changes.
  void RandomizeWeights();
  // Runs input through the network; output gets the output layer's values (untouched when
  // the network has no layers).
  void Compute(const NILO_DATA &input, NILO_DATA &output);
  // One back-propagation step with momentum towards target; Resume 0 starts over first.
  void Learn(const NILO_DATA &input, const NILO_DATA &target, int Resume);

  int LayerCount = 0;
  std::vector<NILO_LAYER> Layers; // empty when LayerCount is 0
  int SynapseCount = 0;           // sum of size(i) * size(i-1) over the parsed sizes
  double SampleCount = 0.0;       // learning steps since the last build, clear or start-over
  std::string Shape;              // the text last passed to Build, as passed
  // Settings of the learning step, kept by Build and Clear: the factor on delta × input in
  // every change, and the share of the previous change added to it.
  static constexpr double DefaultLearningRate = 0.1;
  static constexpr double DefaultMomentum = 0.5;
  double LearningRate = DefaultLearningRate;
  double Momentum = DefaultMomentum;
  // The activations of the hidden layers and of the output layer, and how a start-over draws
  // the weights: properties of the network, kept by Build and Clear like the rate.
  NILO_ACTIVATION HiddenActivation = NILO_ACTIVATION::Logistic;
  NILO_ACTIVATION OutputActivation = NILO_ACTIVATION::Logistic;
  NILO_INITIALIZATION Initialization = NILO_INITIALIZATION::Random;
  // The activation of layer L (1 up).
  NILO_ACTIVATION ActivationOf(int L) const
  {
    return L == LayerCount - 1 ? OutputActivation : HiddenActivation;
  }

private:
  void ForwardPass(const NILO_DATA &input);
  NILO_ARRAY Error; // per-lane error sums of the learning step, sized for the widest layer
};
