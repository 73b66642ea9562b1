// The SIMD kernels of the forward pass, the on-line learning step and the descent of one row.
#include "Kernels.h"

#include <algorithm>
#include <cstdint>

namespace
{

constexpr int Lanes = NILO_LANES;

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
#elif defined(__x86_64__) && defined(__gnu_linux__) && !defined(__clang__)
// The loader's dispatch needs glibc; clang 14 (the fuzzing build) neither knows the level's name
// nor links clones called from another file, so it builds the default kernels only.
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

// s becomes f(s), lane by lane; the logistic and tanh through Logistic's exponential.
__attribute__((always_inline)) inline void Activate(Vector &s, NILO_ACTIVATION activation)
{
  switch (activation) {
  case NILO_ACTIVATION::Tanh: {
    Vector t = -2.0 * s; // tanh(s) = 2 / (e^(-2s) + 1) - 1
    Logistic(t);
    s = t * 2.0 - 1.0;
    return;
  }
  case NILO_ACTIVATION::ReLU:
    s = s > 0.0 ? s : 0.0;
    return;
  case NILO_ACTIVATION::Linear:
    return;
  case NILO_ACTIVATION::Logistic:
    break;
  }
  Vector t = 0.0 - s; // Sigmoid's threshold − x
  Logistic(t);
  s = t;
}

// The error sums of inputs k … k+3 of one block, whose weights of those inputs are the rows
// r[0..3] (lane = neuron): the 4×4 tile transposed so that each vector holds one neuron's
// weights, times the neuron's delta, added to e in neuron order; with biasTerms, the neuron's
// term c4 after each.
__attribute__((always_inline)) inline void AddTileErrors(Vector &e, const Vector r[4],
                                                         const Vector &d4, const Vector &c4,
                                                         int live, bool biasTerms)
{
  const Vector t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 2, 6);
  const Vector t1 = __builtin_shufflevector(r[0], r[1], 1, 5, 3, 7);
  const Vector t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 2, 6);
  const Vector t3 = __builtin_shufflevector(r[2], r[3], 1, 5, 3, 7);
  const Vector n[4] = {
      __builtin_shufflevector(t0, t2, 0, 1, 4, 5), __builtin_shufflevector(t1, t3, 0, 1, 4, 5),
      __builtin_shufflevector(t0, t2, 2, 3, 6, 7), __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
  for (int lane = 0; lane < live; ++lane) {
    e = d4[lane] * n[lane] + e;
    if (biasTerms)
      e = e + c4[lane];
  }
}

// The same for one input j, whose weights are w[j × Lanes + lane].
__attribute__((always_inline)) inline double InputErrors(const double *w, int j, double e,
                                                         const double *d, const Vector &c4,
                                                         int live, bool biasTerms)
{
  for (int lane = 0; lane < live; ++lane) {
    e = d[lane] * w[j * Lanes + lane] + e;
    if (biasTerms)
      e = e + c4[lane];
  }
  return e;
}

} // namespace

// out[i] = 1 / (e^t + 1) for the Lanes exponents t = exponents[i].
KERNEL void LogisticOf(const double *exponents, double *out)
{
  Vector t = LOAD(exponents);
  Logistic(t);
  STORE(out, t);
}

// Four blocks run side by side to hide the latency of the adds: one block at a time makes
// 1-256-256-1 about half as fast.
KERNEL void ForwardLayer(const double *weights, int inputs, int blocks, const double *x,
                         const double *bias, double *sum, double *output,
                         NILO_ACTIVATION activation)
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
      Activate(s[i], activation);
      STORE(output + lane, s[i]);
    }
  }
  for (; b < blocks; ++b) {
    const double *w = weights + b * stride;
    Vector s = {};
    for (int k = 0; k < inputs; ++k)
      s = LOAD(w + k * Lanes) * x[k] + s;
    s = LOAD(bias + b * Lanes) * BiasInput + s;
    STORE(sum + b * Lanes, s);
    Activate(s, activation);
    STORE(output + b * Lanes, s);
  }
}

// A plain pass of its own for the error sums, without the transpose, is slower (engine_bench,
// alternated medians of five: 1-256-256-1 29 µs per step, 46 µs; 1-64-64-1 2.1 µs, 3.2 µs).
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
      // Four inputs at a time.
      for (; k + 4 <= inputs; k += 4) {
        double *row = w + k * Lanes;
        const Vector r0 = LOAD(row), r1 = LOAD(row + Lanes);
        const Vector r2 = LOAD(row + 2 * Lanes), r3 = LOAD(row + 3 * Lanes);
        const Vector r[4] = {r0, r1, r2, r3};
        Vector e = b == 0 ? Vector{} : LOAD(error + k); // the first block starts the sums
        AddTileErrors(e, r, d4, c4, live, true);
        STORE(error + k, e);

        for (int i = 0; i < 4; ++i) {
          const Vector change = rate * x[k + i] + LOAD(dw + (k + i) * Lanes) * momentum;
          STORE(dw + (k + i) * Lanes, change);
          STORE(row + i * Lanes, r[i] + change);
        }
      }
      for (int j = k; j < inputs; ++j)
        error[j] = InputErrors(w, j, b == 0 ? 0.0 : error[j], d, c4, live, true);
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

KERNEL void DescentLayer(const double *weights, double *descent, double *descentBias,
                         const double *delta, const double *x, int inputs, int blocks, int neurons,
                         double *error)
{
  const size_t stride = static_cast<size_t>(inputs) * Lanes;
  for (int b = 0; b < blocks; ++b) {
    const int live = std::min(Lanes, neurons - b * Lanes);
    const double *w = weights + b * stride;
    double *g = descent + b * stride;
    const double *d = delta + b * Lanes;
    const Vector d4 = LOAD(d);
    int k = 0;
    if (error) {
      for (; k + 4 <= inputs; k += 4) {
        const double *row = w + k * Lanes;
        const Vector r[4] = {LOAD(row), LOAD(row + Lanes), LOAD(row + 2 * Lanes),
                             LOAD(row + 3 * Lanes)};
        Vector e = b == 0 ? Vector{} : LOAD(error + k);
        AddTileErrors(e, r, d4, d4, live, false);
        STORE(error + k, e);
        for (int i = 0; i < 4; ++i)
          STORE(g + (k + i) * Lanes, d4 * x[k + i] + LOAD(g + (k + i) * Lanes));
      }
      for (int j = k; j < inputs; ++j)
        error[j] = InputErrors(w, j, b == 0 ? 0.0 : error[j], d, d4, live, false);
    }
    for (; k < inputs; ++k)
      STORE(g + k * Lanes, d4 * x[k] + LOAD(g + k * Lanes));
    STORE(descentBias + b * Lanes, d4 * BiasInput + LOAD(descentBias + b * Lanes));
  }
}
