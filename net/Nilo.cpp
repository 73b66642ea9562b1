#include "Nilo.h"

#include "Fields.h"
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

// Constant of the learning step (its rate and momentum are settings of the network).
constexpr double Gain = 1.0;
// The constant input of every bias.
constexpr double BiasInput = -1.0;

constexpr int Lanes = NILO_LANES;

// ---- Random weights ----

// PCG32 (O'Neill): small, fast and good enough for initial weights.
class Pcg32
{
public:
  void Seed(uint64_t seed)
  {
    State = 0;
    Next();
    State += seed;
    Next();
  }
  uint32_t Next()
  {
    uint64_t old = State;
    State = old * 6364136223846793005ULL + Increment;
    uint32_t shifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    uint32_t rotation = static_cast<uint32_t>(old >> 59);
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
  }
  // Uniform in 0..n-1 without modulo bias (Lemire's multiply-and-reject).
  uint32_t Below(uint32_t n)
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

private:
  uint64_t State = 0x853c49e6748fea9bULL;
  uint64_t Increment = 0xda3e39cb94b95bdbULL;
};

Pcg32 Generator;

// ---- SIMD kernels ----
// Each vector lane is a different neuron, so every neuron's sums are accumulated in their own
// order (inputs k = 0, 1, 2, …, bias last; error terms j = 0, 1, 2, …). On x86-64 Linux the
// kernels are built for plain x86-64 and for AVX2 with FMA, and the loader picks the one the
// processor runs: plain x86-64 splits each 4-lane vector in two and takes about ten times as long
// (engine_bench, alternated medians of five: 1-256-256-1 29 µs per step, 287 µs built for plain
// x86-64 alone). Elsewhere the compiler's vector extension maps them onto whatever the target has.

typedef double Vector __attribute__((vector_size(Lanes * sizeof(double))));
typedef double VectorInMemory
    __attribute__((vector_size(Lanes * sizeof(double)), aligned(sizeof(double)), may_alias));

#define LOAD(pointer) (*reinterpret_cast<const VectorInMemory *>(pointer))
#define STORE(pointer, value) (*reinterpret_cast<VectorInMemory *>(pointer) = (value))
#if defined(NILO_KERNEL_ARCH) // one fixed instruction set (e.g. "x86-64"), to test each path
#define KERNEL __attribute__((target("arch=" NILO_KERNEL_ARCH)))
#elif defined(__x86_64__) && defined(__gnu_linux__) // the loader's dispatch needs glibc
#define KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define KERNEL
#endif

typedef uint64_t VectorBits __attribute__((vector_size(Lanes * sizeof(double))));

// t becomes 1 / (e^t + 1), lane by lane, without a call of the C library's exp per lane
// (engine_bench, alternated medians of five: 1-8-1 87 ns per step, 116 ns with the library's
// exp; 1-64-64-1 2.1 µs, 2.7 µs).
// e^t: t = n ln2 + r with |r| <= ln2/2, e^r by its Taylor polynomial of degree 13 (truncation
// error below 0.05 ulp), 2^n built in the exponent bits; within a few ulp of the C library's exp.
// Where e^t overflows (t > ln DBL_MAX) the result is exactly 0.0, as with an infinite e^t; below
// t = -40, e^t + 1 rounds to 1 anyway, so t is clamped there.
__attribute__((always_inline)) inline void Logistic(Vector &t)
{
  constexpr double MaxExponent = 709.782712893383973096; // ln(DBL_MAX)
  constexpr double MinExponent = -40.0;
  constexpr double Log2E = 1.44269504088896338700;
  constexpr double Ln2High = 6.93147180369123816490e-01; // ln 2 with trailing zero bits
  constexpr double Ln2Low = 1.90821492927058770002e-10;
  constexpr double RoundingShift = 0x1.8p52; // adding it rounds to an integer in the low bits
  // max and min that keep a NaN a NaN
  Vector x = MinExponent > t ? MinExponent : t;
  x = MaxExponent < x ? MaxExponent : x;
  const Vector shifted = x * Log2E + RoundingShift;
  const Vector n = shifted - RoundingShift;
  const Vector r = (x - n * Ln2High) - n * Ln2Low;
  // Σ r^i / i! for i = 0 … 13 by Estrin's scheme: short dependency chains.
  const Vector r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
  const Vector p01 = r + 1.0;
  const Vector p23 = r * (1.0 / 6.0) + 0.5;
  const Vector p45 = r * (1.0 / 120.0) + 1.0 / 24.0;
  const Vector p67 = r * (1.0 / 5040.0) + 1.0 / 720.0;
  const Vector p89 = r * (1.0 / 362880.0) + 1.0 / 40320.0;
  const Vector p1011 = r * (1.0 / 39916800.0) + 1.0 / 3628800.0;
  const Vector p1213 = r * (1.0 / 6227020800.0) + 1.0 / 479001600.0;
  const Vector p03 = p23 * r2 + p01;
  const Vector p47 = p67 * r2 + p45;
  const Vector p811 = p1011 * r2 + p89;
  const Vector p07 = p47 * r4 + p03;
  const Vector p813 = p1213 * r4 + p811;
  const Vector p = p813 * r8 + p07;
  // 2^(n-1) from the low bits of `shifted` (n is at most 1024), then times 2: exact.
  const Vector half =
      reinterpret_cast<Vector>((reinterpret_cast<VectorBits>(shifted) + 1022) << 52);
  const Vector exponential = p * half * 2.0;
  t = t > MaxExponent ? 0.0 : 1.0 / (exponential + 1.0);
}

// out[i] = 1 / (e^t + 1) for the Lanes exponents t = exponents[i].
KERNEL void LogisticOf(const double *exponents, double *out)
{
  Vector t = LOAD(exponents);
  Logistic(t);
  STORE(out, t);
}

// For the neurons of `blocks` blocks with `inputs` inputs each:
//   sum[n] = Σk w[n][k] × x[k] (k in order) + bias[n] × BiasInput;  output[n] = Sigmoid(sum[n], 0)
// Padding lanes get values that nothing reads. Four blocks run side by side to hide the latency
// of the adds: one block at a time makes 1-256-256-1 about half as fast.
KERNEL void ForwardLayer(const double *weights, int inputs, int blocks, const double *x,
                         const double *bias, double *sum, double *output)
{
  const size_t stride = static_cast<size_t>(inputs) * Lanes;
  int b = 0;
  for (; b + 4 <= blocks; b += 4) {
    const double *w = weights + b * stride;
    Vector s[4] = {};
    for (int k = 0; k < inputs; ++k) {
      const double input = x[k];
      for (int i = 0; i < 4; ++i)
        s[i] = LOAD(w + i * stride + k * Lanes) * input + s[i];
    }
    for (int i = 0; i < 4; ++i) {
      const int lane = (b + i) * Lanes;
      s[i] = LOAD(bias + lane) * BiasInput + s[i];
      STORE(sum + lane, s[i]);
      Vector t = 0.0 - s[i]; // Sigmoid's threshold − x
      Logistic(t);
      STORE(output + lane, t);
    }
  }
  for (; b < blocks; ++b) {
    const double *w = weights + b * stride;
    Vector s = {};
    for (int k = 0; k < inputs; ++k)
      s = LOAD(w + k * Lanes) * x[k] + s;
    s = LOAD(bias + b * Lanes) * BiasInput + s;
    STORE(sum + b * Lanes, s);
    Vector t = 0.0 - s;
    Logistic(t);
    STORE(output + b * Lanes, t);
  }
}

// One layer's part of the learning step, in one pass over its weights. A plain pass of its own
// for the error sums, without the transpose, is slower (engine_bench, alternated medians of five:
// 1-256-256-1 29 µs per step, 46 µs; 1-64-64-1 2.1 µs, 3.2 µs):
//   error[k] = Σj (delta[j] × w[j][k] + delta[j] × bias[j])   (only when error is given)
//   dw[j][k] = (learningRate × delta[j]) × x[k] + dw[j][k] × momentum;  w[j][k] += dw[j][k]
//   dbias[j] = (learningRate × delta[j]) × BiasInput + dbias[j] × momentum;  bias[j] += dbias[j]
// for a layer of `neurons` neurons in `blocks` blocks. The error terms read each weight and
// bias before it changes; they leave out the padding lanes, whose delta 0 keeps their weights 0.
KERNEL void BackwardLayer(double *weights, double *deltaWeights, double *bias, double *deltaBias,
                          const double *delta, const double *x, int inputs, int blocks, int neurons,
                          double *error, double learningRate, double momentum)
{
  const size_t stride = static_cast<size_t>(inputs) * Lanes;
  for (int b = 0; b < blocks; ++b) {
    const int live = std::min(Lanes, neurons - b * Lanes); // lanes that are neurons
    double *w = weights + b * stride;
    double *dw = deltaWeights + b * stride;
    const double *d = delta + b * Lanes;
    const Vector d4 = LOAD(d);
    const Vector rate = d4 * learningRate;
    const Vector b4 = LOAD(bias + b * Lanes);
    const Vector c4 = d4 * b4; // the bias terms of the error sums
    int k = 0;
    if (error) {
      // Four inputs at a time: transpose the 4×4 tile so that each vector holds one neuron's
      // weights of four inputs, then add the neurons' terms in index order.
      for (; k + 4 <= inputs; k += 4) {
        double *row = w + k * Lanes;
        const Vector r0 = LOAD(row), r1 = LOAD(row + Lanes);
        const Vector r2 = LOAD(row + 2 * Lanes), r3 = LOAD(row + 3 * Lanes);
        const Vector t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
        const Vector t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
        const Vector t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
        const Vector t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
        const Vector n[4] = {__builtin_shufflevector(t0, t2, 0, 1, 4, 5),
                             __builtin_shufflevector(t1, t3, 0, 1, 4, 5),
                             __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
                             __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
        Vector e = b == 0 ? Vector{} : LOAD(error + k); // the first block starts the sums
        for (int lane = 0; lane < live; ++lane) {
          e = d4[lane] * n[lane] + e;
          e = e + c4[lane];
        }
        STORE(error + k, e);

        const Vector r[4] = {r0, r1, r2, r3};
        for (int i = 0; i < 4; ++i) {
          const Vector change = rate * x[k + i] + LOAD(dw + (k + i) * Lanes) * momentum;
          STORE(dw + (k + i) * Lanes, change);
          STORE(row + i * Lanes, r[i] + change);
        }
      }
      for (int j = k; j < inputs; ++j) {
        double e = b == 0 ? 0.0 : error[j];
        for (int lane = 0; lane < live; ++lane) {
          e = d[lane] * w[j * Lanes + lane] + e;
          e = e + c4[lane];
        }
        error[j] = e;
      }
    }
    for (; k < inputs; ++k) {
      const Vector change = rate * x[k] + LOAD(dw + k * Lanes) * momentum;
      STORE(dw + k * Lanes, change);
      STORE(w + k * Lanes, LOAD(w + k * Lanes) + change);
    }
    const Vector biasChange = rate * BiasInput + LOAD(deltaBias + b * Lanes) * momentum;
    STORE(deltaBias + b * Lanes, biasChange);
    STORE(bias + b * Lanes, b4 + biasChange);
  }
}

#undef KERNEL
#undef STORE
#undef LOAD

} // namespace

// ---- Free functions ----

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
}

void NILO_NETWORK::RandomizeWeights()
{
  for (int L = 1; L < LayerCount; ++L)
    for (NILO_NEURON &neuron : Layers[L].Neurons) {
      for (int k = 0; k < neuron.InputCount; ++k) {
        neuron.Weight[k] = RandomWeight();
        neuron.DeltaWeight[k] = 0.0;
      }
      neuron.Bias = RandomWeight();
      neuron.DeltaBias = 0.0;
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
    // Sum = Σk Weight[k] × Output_k (k in order) + Bias × BiasInput; Output = Sigmoid(Sum, 0).
    ForwardLayer(layer.Weights.Data(), layer.InputCount, layer.BlockCount,
                 Layers[L - 1].Output.Data(), layer.Bias.Data(), layer.Sum.Data(),
                 layer.Output.Data());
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

  // Output layer: Delta = ((Gain × o) × (1 − o)) × (target − o).
  NILO_LAYER &last = Layers[LayerCount - 1];
  for (int n = 0; n < last.NeuronCount; ++n) {
    const double o = last.Output[n];
    last.Delta[n] = ((Gain * o) * (1.0 - o)) * (target.Get(n) - o);
  }

  // From the output back: one pass over a layer's weights applies its changes and, while the
  // weights are still those from before the step, gathers the error sums of the layer below:
  // e[n] = Σj (Delta_j × Weight_j[n] + Delta_j × Bias_j); Delta[n] = ((Gain × o) × (1 − o)) × e[n].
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
        below.Delta[n] = ((Gain * o) * (1.0 - o)) * Error[n];
      }
  }

  SampleCount += 1.0;
}
