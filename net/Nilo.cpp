#include "Nilo.h"

#include "Fields.h"
#include "Kernels.h"
#include "Numbers.h"
#include "Texts.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace
{

constexpr int Lanes = NILO_LANES;

// The generator behind the weights, one per thread: runs on several threads at once (a sweep)
// each draw their own seed's weights, whatever the others draw meanwhile.
thread_local NILO_RANDOM Generator;

} // namespace

// ---- Free functions ----

void NILO_RANDOM::Seed(uint64_t seed)
{
  State = 0;
  Next();
  State += seed;
  Next();
}

uint32_t NILO_RANDOM::Next()
{
  uint64_t old = State;
  State = old * 6364136223846793005ULL + Increment;
  uint32_t shifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  uint32_t rotation = static_cast<uint32_t>(old >> 59);
  return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

uint32_t NILO_RANDOM::Below(uint32_t n)
{
  uint64_t product = static_cast<uint64_t>(Next()) * n;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < n) {
    uint32_t threshold = (0u - n) % n;
    while (low < threshold) {
      product = static_cast<uint64_t>(Next()) * n;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<uint32_t>(product >> 32);
}

int RandomRange(int from, int to)
{
  if (to <= from)
    return from;
  const uint32_t width = static_cast<uint32_t>(static_cast<int64_t>(to) - from);
  return static_cast<int>(from + static_cast<int64_t>(Generator.Below(width)));
}

double RandomWeight()
{
  const int sign = RandomRange(0, 2) == 0 ? 1 : -1; // drawn before the magnitude
  const int k = RandomRange(1, 1000);
  return sign * k * 0.001;
}

void SeedRandomWeights(uint64_t seed)
{
  Generator.Seed(seed);
}

void SeedRandomWeightsFromClock()
{
  Generator.Seed(
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

const char *KernelArchitecture()
{
#if defined(NILO_KERNEL_ARCH)
  return NILO_KERNEL_ARCH;
#elif defined(__x86_64__) && defined(__gnu_linux__) && !defined(__clang__)
  // The loader's choice among the kernels' clones follows the same test.
  return __builtin_cpu_supports("x86-64-v3") ? "x86-64-v3" : "x86-64";
#else
  return "portable";
#endif
}

double Sigmoid(double x, double threshold)
{
  // The forward pass's own code, so that a neuron's Output is exactly Sigmoid of its Sum.
  double exponent[Lanes] = {threshold - x};
  double result[Lanes];
  LogisticOf(exponent, result);
  return result[0];
}

// ---- NILO_DATA ----

NILO_DATA::NILO_DATA(int n)
{
  SetSize(n);
}

NILO_DATA::~NILO_DATA()
{
  Clear();
}

void NILO_DATA::SetSize(int n)
{
  Clear();
  if (n > 0) {
    Values = new double[n]();
    Size = n;
  }
}

void NILO_DATA::Clear()
{
  delete[] Values;
  Values = nullptr;
  Size = 0;
}

// ---- NILO_ARRAY ----

namespace
{
constexpr std::align_val_t ArrayAlignment{64};
} // namespace

NILO_ARRAY::~NILO_ARRAY()
{
  Release();
}

NILO_ARRAY::NILO_ARRAY(NILO_ARRAY &&other) noexcept : Values(std::exchange(other.Values, nullptr))
{
}

NILO_ARRAY &NILO_ARRAY::operator=(NILO_ARRAY &&other) noexcept
{
  if (this != &other) {
    Release();
    Values = std::exchange(other.Values, nullptr);
  }
  return *this;
}

void NILO_ARRAY::Allocate(size_t count)
{
  Release();
  if (count == 0)
    return;
  if (count > SIZE_MAX / sizeof(double))
    throw std::bad_alloc();
  Values = static_cast<double *>(::operator new(count * sizeof(double), ArrayAlignment));
  std::fill(Values, Values + count, 0.0);
}

void NILO_ARRAY::Release()
{
  if (Values)
    ::operator delete(Values, ArrayAlignment);
  Values = nullptr;
}

// ---- NILO_NEURON, NILO_LAYER ----

NILO_NEURON::NILO_NEURON(NILO_LAYER &layer, int index)
    : InputCount(layer.InputCount),
      Weight(layer.InputCount > 0
                 ? &layer.Weights[static_cast<size_t>(index / Lanes) * layer.InputCount * Lanes +
                                  index % Lanes]
                 : nullptr),
      Delta(layer.Delta[index]),
      DeltaWeight(
          layer.InputCount > 0
              ? &layer.DeltaWeights[static_cast<size_t>(index / Lanes) * layer.InputCount * Lanes +
                                    index % Lanes]
              : nullptr),
      Bias(layer.Bias[index]), DeltaBias(layer.DeltaBias[index]), Sum(layer.Sum[index]),
      Output(layer.Output[index])
{
}

void NILO_LAYER::Allocate(int n, int m)
{
  Clear();
  if (n <= 0)
    return;
  NeuronCount = n;
  InputCount = m < 1 ? 0 : m;
  BlockCount = (n + Lanes - 1) / Lanes;
  const size_t lanes = static_cast<size_t>(BlockCount) * Lanes;
  Weights.Allocate(lanes * InputCount);
  DeltaWeights.Allocate(lanes * InputCount);
  Bias.Allocate(lanes);
  DeltaBias.Allocate(lanes);
  Delta.Allocate(lanes);
  Sum.Allocate(lanes);
  Output.Allocate(lanes);
  Neurons.reserve(n);
  for (int i = 0; i < n; ++i)
    Neurons.emplace_back(*this, i);
}

void NILO_LAYER::Create(int n, int m)
{
  Allocate(n, m);
  // Draw order: neuron by neuron, its bias first, then its weights in input order.
  for (NILO_NEURON &neuron : Neurons) {
    neuron.Bias = RandomWeight();
    for (int k = 0; k < InputCount; ++k)
      neuron.Weight[k] = RandomWeight();
  }
}

void NILO_LAYER::CopyFrom(const NILO_LAYER &other)
{
  Allocate(other.NeuronCount, other.InputCount);
  const size_t lanes = static_cast<size_t>(BlockCount) * Lanes;
  const auto copy = [](NILO_ARRAY &to, const NILO_ARRAY &from, size_t count) {
    std::copy_n(from.Data(), count, to.Data());
  };
  copy(Weights, other.Weights, lanes * InputCount);
  copy(DeltaWeights, other.DeltaWeights, lanes * InputCount);
  for (auto array : {&NILO_LAYER::Bias, &NILO_LAYER::DeltaBias, &NILO_LAYER::Delta,
                     &NILO_LAYER::Sum, &NILO_LAYER::Output})
    copy(this->*array, other.*array, lanes);
}

void NILO_LAYER::Clear()
{
  NeuronCount = 0;
  std::vector<NILO_NEURON>().swap(Neurons);
  InputCount = 0;
  BlockCount = 0;
  Weights.Release();
  DeltaWeights.Release();
  Bias.Release();
  DeltaBias.Release();
  Delta.Release();
  Sum.Release();
  Output.Release();
}

// ---- NILO_NETWORK ----

NILO_NETWORK::NILO_NETWORK()
{
  Clear();
}

NILO_NETWORK::~NILO_NETWORK()
{
  Clear();
}

NILO_NETWORK::NILO_NETWORK(NILO_NETWORK &&other) noexcept
{
  *this = std::move(other);
}

NILO_NETWORK &NILO_NETWORK::operator=(NILO_NETWORK &&other) noexcept
{
  if (this != &other) {
    Layers = std::move(other.Layers);
    Error = std::move(other.Error);
    LayerCount = other.LayerCount;
    SynapseCount = other.SynapseCount;
    SampleCount = other.SampleCount;
    Shape = std::move(other.Shape);
    LearningRate = other.LearningRate;
    Momentum = other.Momentum;
    HiddenActivation = other.HiddenActivation;
    OutputActivation = other.OutputActivation;
    Initialization = other.Initialization;
    other.Clear();
  }
  return *this;
}

void NILO_NETWORK::Clear()
{
  LayerCount = 0;
  std::vector<NILO_LAYER>().swap(Layers);
  Error.Release();
  SynapseCount = 0;
  SampleCount = 0.0;
  Shape.clear();
}

bool NILO_NETWORK::ParseShape(const std::string &shape, std::vector<int> &sizes)
{
  sizes.clear();
  // Layers: the fields up to the first one that is empty once blanks are trimmed, read in one
  // pass and counted in wide integers as they come, so that a shape too large is refused as
  // soon as it is known (and nothing overflows).
  const std::string_view text(shape.c_str()); // the text ends at its first NUL
  int64_t neurons = 0, weights = 0;
  __int128 synapses = 0;
  int previous = 1;
  std::string field;
  for (size_t start = 0; start != std::string_view::npos;) {
    start = NextField(text, start, '-', field, '"');
    if (Trim(field).empty())
      break;
    const int n = IntegerIn(field);
    if (!sizes.empty())
      synapses += static_cast<int64_t>(n) * previous;
    if (n > 0) {
      neurons += n;
      weights += static_cast<int64_t>(n) * std::max(previous, 0);
    }
    if (neurons > MaxNeurons || weights > MaxWeights || int64_t(sizes.size()) >= MaxLayers)
      return false;
    sizes.push_back(n);
    previous = n;
  }
  return synapses >= INT32_MIN && synapses <= INT32_MAX;
}

bool NILO_NETWORK::Build(const std::string &shapeText)
{
  const std::string shape = shapeText; // Clear empties Shape, which may be the argument itself
  SeedRandomWeightsFromClock();
  Clear();

  std::vector<int> sizes;
  const bool fits = ParseShape(shape, sizes);
  Shape = shape;
  if (!fits || sizes.empty())
    return fits;
  try {
    Layers.resize(sizes.size());
    int widest = 0;
    int previous = 1;
    for (size_t i = 0; i < sizes.size(); ++i) {
      Layers[i].Create(sizes[i], previous);
      widest = std::max(widest, Layers[i].NeuronCount);
      previous = sizes[i];
    }
    Error.Allocate(widest);
  } catch (...) {
    Clear(); // out of memory: an empty network rather than a half-built one
    Shape = shape;
    throw;
  }
  LayerCount = static_cast<int>(sizes.size());
  __int128 synapses = 0; // within 32 bits in the end, as ParseShape made sure
  for (size_t i = 1; i < sizes.size(); ++i)
    synapses += static_cast<int64_t>(sizes[i]) * sizes[i - 1];
  SynapseCount = static_cast<int>(synapses);
  return true;
}

void NILO_NETWORK::CopyFrom(const NILO_NETWORK &other)
{
  Clear();
  Layers.resize(other.Layers.size());
  int widest = 0;
  for (size_t i = 0; i < Layers.size(); ++i) {
    Layers[i].CopyFrom(other.Layers[i]);
    widest = std::max(widest, Layers[i].NeuronCount);
  }
  Error.Allocate(widest);
  LayerCount = other.LayerCount;
  SynapseCount = other.SynapseCount;
  SampleCount = other.SampleCount;
  Shape = other.Shape;
  LearningRate = other.LearningRate;
  Momentum = other.Momentum;
  HiddenActivation = other.HiddenActivation;
  OutputActivation = other.OutputActivation;
  Initialization = other.Initialization;
}

void NILO_NETWORK::RandomizeWeights()
{
  for (int L = 1; L < LayerCount; ++L) {
    NILO_LAYER &layer = Layers[L];
    const int inputs = layer.InputCount;
    const bool nguyenWidrow =
        Initialization == NILO_INITIALIZATION::NguyenWidrow && L < LayerCount - 1 && inputs > 0;
    // Nguyen–Widrow: each weight vector scaled to the length β = 0.7 h^(1/m) (h neurons, m
    // inputs) and each bias to ±β, so that the active ranges |w·u - b| <= 1 of tanh neurons lie
    // side by side over inputs u in -1..1. Fitted to this bench's inputs of 0..1 instead (weights
    // doubled), on-line learning of y = sin(x) on 1-8-1 tanh/linear reached 0.01 in 3 of 10 runs
    // within 100,000 cycles, against 10 of 10 (median about 900 cycles) with the formula as it is.
    const double beta = 0.7 * std::pow(layer.NeuronCount, 1.0 / std::max(inputs, 1));
    for (NILO_NEURON &neuron : layer.Neurons) {
      double length = 0.0;
      for (int k = 0; k < inputs; ++k) {
        neuron.Weight[k] = RandomWeight();
        neuron.DeltaWeight[k] = 0.0;
        length += neuron.Weight[k] * neuron.Weight[k];
      }
      neuron.Bias = RandomWeight();
      neuron.DeltaBias = 0.0;
      if (!nguyenWidrow)
        continue;
      const double scale = beta / std::sqrt(length);
      for (int k = 0; k < inputs; ++k)
        neuron.Weight[k] *= scale;
      neuron.Bias *= beta;
    }
  }
}

void NILO_NETWORK::ForwardPass(const NILO_DATA &input)
{
  // The input layer passes the input values on.
  NILO_LAYER &first = Layers[0];
  for (int i = 0; i < first.NeuronCount; ++i)
    first.Sum[i] = first.Output[i] = input.Get(i);

  for (int L = 1; L < LayerCount; ++L) {
    NILO_LAYER &layer = Layers[L];
    if (layer.NeuronCount == 0)
      continue;
    // Sum = Σk Weight[k] × Output_k (k in order) + Bias × BiasInput; Output = f(Sum).
    ForwardLayer(layer.Weights.Data(), layer.InputCount, layer.BlockCount,
                 Layers[L - 1].Output.Data(), layer.Bias.Data(), layer.Sum.Data(),
                 layer.Output.Data(), ActivationOf(L));
  }
}

void NILO_NETWORK::Compute(const NILO_DATA &input, NILO_DATA &output)
{
  if (LayerCount == 0)
    return;
  ForwardPass(input);
  const NILO_LAYER &last = Layers[LayerCount - 1];
  output.SetSize(last.NeuronCount);
  for (int i = 0; i < last.NeuronCount; ++i)
    output.Set(i, last.Output[i]);
}

void NILO_NETWORK::Learn(const NILO_DATA &input, const NILO_DATA &target, int Resume)
{
  if (Resume == 0) {
    RandomizeWeights();
    SampleCount = 0.0;
  }
  if (LayerCount < 2)
    return;

  // Forward pass; its results stay in the neurons' Sum and Output.
  ForwardPass(input);

  // Output layer: Delta = f'(Sum) × (target − o), f' of the logistic being (Gain × o) × (1 − o).
  NILO_LAYER &last = Layers[LayerCount - 1];
  for (int n = 0; n < last.NeuronCount; ++n) {
    const double o = last.Output[n];
    last.Delta[n] = Derivative(OutputActivation, last.Sum[n], o) * (target.Get(n) - o);
  }

  // From the output back: one pass over a layer's weights applies its changes and, while the
  // weights are still those from before the step, gathers the error sums of the layer below:
  // e[n] = Σj (Delta_j × Weight_j[n] + Delta_j × Bias_j); Delta[n] = f'(Sum[n]) × e[n].
  for (int L = LayerCount - 1; L >= 1; --L) {
    NILO_LAYER &layer = Layers[L];
    NILO_LAYER &below = Layers[L - 1];
    const bool hidden = L >= 2 && below.NeuronCount > 0;
    if (hidden && layer.NeuronCount == 0)
      std::fill(Error.Data(), Error.Data() + below.NeuronCount, 0.0); // no terms: 0.0
    BackwardLayer(layer.Weights.Data(), layer.DeltaWeights.Data(), layer.Bias.Data(),
                  layer.DeltaBias.Data(), layer.Delta.Data(), below.Output.Data(), layer.InputCount,
                  layer.BlockCount, layer.NeuronCount, hidden ? Error.Data() : nullptr,
                  LearningRate, Momentum);
    if (hidden)
      for (int n = 0; n < below.NeuronCount; ++n) {
        const double o = below.Output[n];
        below.Delta[n] = Derivative(HiddenActivation, below.Sum[n], o) * Error[n];
      }
  }

  SampleCount += 1.0;
}
