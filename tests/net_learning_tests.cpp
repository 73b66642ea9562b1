// The forward pass and the learning step: worked examples, edge cases, and the optimised
// engine against a plain reference implementation of the same formulas.
#include "ActivationReference.h"
#include "Nilo.h"
#include "NiloMethods.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr double Tolerance = 5e-8; // the worked examples are given to seven digits

NILO_NEURON &Neuron(NILO_NETWORK &net, int layer, int index)
{
  return net.Layers[layer].Neurons[index];
}

void SetNeuron(NILO_NEURON &n, double weight, double bias)
{
  n.Weight[0] = weight;
  n.DeltaWeight[0] = 0.0;
  n.Bias = bias;
  n.DeltaBias = 0.0;
}

// ---- Sigmoid ----

TEST(Sigmoid, IsTheLogisticFunctionOfXMinusThreshold)
{
  EXPECT_EQ(Sigmoid(0.0, 0.0), 0.5);
  EXPECT_EQ(Sigmoid(2.0, 2.0), 0.5);
  EXPECT_NEAR(Sigmoid(1.0, 0.0), 0.7310585786300049, 1e-16);
  EXPECT_NEAR(Sigmoid(0.0, 1.0), 0.2689414213699951, 1e-16);
  EXPECT_EQ(Sigmoid(-709.0, 0.0) > 0.0, true);
  // exp overflows below about -709.78: exactly 0.0, never NaN
  for (double x : {-710.0, -1000.0, -1e300, -DBL_MAX})
    EXPECT_EQ(Sigmoid(x, 0.0), 0.0) << x;
  EXPECT_EQ(Sigmoid(0.0, DBL_MAX), 0.0);
  for (double x : {1000.0, 1e300, DBL_MAX})
    EXPECT_EQ(Sigmoid(x, 0.0), 1.0) << x;
  for (double x : {-DBL_MAX, -1.0, 0.0, DBL_MAX})
    for (double t : {-DBL_MAX, 0.0, DBL_MAX})
      EXPECT_FALSE(std::isnan(Sigmoid(x, t))) << x << " " << t;
}

TEST(Sigmoid, AgreesWithTheLibraryExponentialToAFewUlp)
{
  // Sigmoid has its own vectorised exponential; it must stay as exact as the C library's.
  for (double t = -750.0; t <= 750.0; t += 0.0137) {
    const double expected = 1.0 / (std::exp(t) + 1.0);
    const double ours = Sigmoid(0.0, t);
    ASSERT_NEAR(ours, expected, 1e-15 * expected + 1e-320) << "threshold " << t;
  }
  for (double t : {709.78, 709.7827128933839, 36.8, -36.8, 1e-300, -1e-300})
    EXPECT_NEAR(Sigmoid(0.0, t), 1.0 / (std::exp(t) + 1.0), 1e-15 * Sigmoid(0.0, t)) << t;
  EXPECT_TRUE(std::isnan(Sigmoid(NAN, 0.0)));
}

// ---- Compute ----

TEST(Compute, GivesOneOutputBetweenZeroAndOneOnTheDefaultShape)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-8-1"));
  NILO_DATA input(1), output;
  for (double x : {0.0, 0.3, 1.0, -4.0}) {
    input.Set(0, x);
    net.Compute(input, output);
    ASSERT_EQ(output.Size, 1);
    EXPECT_GT(output.Get(0), 0.0);
    EXPECT_LT(output.Get(0), 1.0);
  }
}

TEST(Compute, LeavesSumsAndOutputsInEveryNeuron)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("3-6-2"));
  NILO_DATA input(2), output;
  input.Set(0, 0.25);
  input.Set(1, -0.5); // the third input neuron gets 0.0
  net.Compute(input, output);
  const double expected[] = {0.25, -0.5, 0.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Neuron(net, 0, i).Sum, expected[i]);
    EXPECT_EQ(Neuron(net, 0, i).Output, expected[i]);
  }
  for (int L = 1; L < 3; ++L)
    for (const NILO_NEURON &n : net.Layers[L].Neurons) {
      double s = 0.0;
      for (int k = 0; k < n.InputCount; ++k)
        s = n.Weight[k] * net.Layers[L - 1].Neurons[k].Output + s;
      s = n.Bias * -1.0 + s;
      EXPECT_NEAR(n.Sum, s, 1e-15);
      EXPECT_EQ(n.Output, Sigmoid(n.Sum, 0.0));
    }
  ASSERT_EQ(output.Size, 2);
  EXPECT_EQ(output.Get(0), Neuron(net, 2, 0).Output);
  EXPECT_EQ(output.Get(1), Neuron(net, 2, 1).Output);
}

TEST(Compute, ZeroWeightsGiveOneHalf)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("2-5-3"));
  for (int L = 1; L < 3; ++L)
    for (NILO_NEURON &n : net.Layers[L].Neurons) {
      for (int k = 0; k < n.InputCount; ++k)
        n.Weight[k] = 0.0;
      n.Bias = 0.0;
    }
  NILO_DATA input(2), output;
  input.Set(0, 0.7);
  input.Set(1, -3.0);
  net.Compute(input, output);
  ASSERT_EQ(output.Size, 3);
  for (int L = 1; L < 3; ++L)
    for (const NILO_NEURON &n : net.Layers[L].Neurons)
      EXPECT_EQ(n.Output, 0.5);
}

TEST(Compute, TheBiasIsAThreshold)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("2-1"));
  NILO_NEURON &n = Neuron(net, 1, 0);
  n.Weight[0] = 0.5;
  n.Weight[1] = 0.25;
  n.Bias = 0.5 * 0.8 + 0.25 * 0.4;
  NILO_DATA input(2), output;
  input.Set(0, 0.8);
  input.Set(1, 0.4);
  net.Compute(input, output);
  EXPECT_EQ(n.Sum, 0.0);
  EXPECT_EQ(output.Get(0), 0.5);
}

TEST(Compute, ANeuronWithoutInputsOutputsSigmoidOfMinusBias)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-x-1"));
  Neuron(net, 2, 0).Bias = 0.3;
  NILO_DATA input(1), output;
  for (double x : {0.0, 5.0}) {
    input.Set(0, x);
    net.Compute(input, output);
    ASSERT_EQ(output.Size, 1);
    EXPECT_EQ(output.Get(0), Sigmoid(-0.3, 0.0));
  }
}

TEST(Compute, AHugeNegativeSumGivesExactlyZero)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-1"));
  SetNeuron(Neuron(net, 1, 0), 1.0, 0.0);
  NILO_DATA input(1), output;
  input.Set(0, -1e6);
  net.Compute(input, output);
  EXPECT_EQ(Neuron(net, 1, 0).Sum, -1e6);
  EXPECT_EQ(output.Get(0), 0.0);
}

TEST(Compute, AnEmptyInputFeedsZeros)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("2-3-1"));
  NILO_DATA empty, output;
  net.Compute(empty, output);
  for (const NILO_NEURON &n : net.Layers[0].Neurons) {
    EXPECT_EQ(n.Sum, 0.0);
    EXPECT_EQ(n.Output, 0.0);
  }
  // Layer 1 sees only its biases.
  for (const NILO_NEURON &n : net.Layers[1].Neurons)
    EXPECT_EQ(n.Sum, -n.Bias);
}

TEST(Compute, DegenerateNetworks)
{
  NILO_DATA input(4), output;
  for (int i = 0; i < 4; ++i)
    input.Set(i, i + 0.5);

  // No layers: the output vector stays as it was.
  NILO_NETWORK none;
  none.Build("");
  output.SetSize(2);
  output.Set(0, 7.0);
  output.Set(1, 8.0);
  none.Compute(input, output);
  ASSERT_EQ(output.Size, 2);
  EXPECT_EQ(output.Get(0), 7.0);
  EXPECT_EQ(output.Get(1), 8.0);

  // An empty output layer gives an empty output vector.
  NILO_NETWORK emptyOutput;
  ASSERT_TRUE(emptyOutput.Build("1-2-0"));
  emptyOutput.Compute(input, output);
  EXPECT_EQ(output.Size, 0);

  // One layer: the output is a copy of the inputs, cut to the layer, 0.0 for missing ones.
  NILO_NETWORK single;
  ASSERT_TRUE(single.Build("3"));
  single.Compute(input, output);
  ASSERT_EQ(output.Size, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(output.Get(i), i + 0.5);
  ASSERT_TRUE(single.Build("6"));
  single.Compute(input, output);
  ASSERT_EQ(output.Size, 6);
  EXPECT_EQ(output.Get(3), 3.5);
  EXPECT_EQ(output.Get(4), 0.0);
  EXPECT_EQ(output.Get(5), 0.0);
}

// ---- Learn: worked examples ----

TEST(Learn, OneOneNetworkTwoSteps)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-1"));
  NILO_NEURON &n = Neuron(net, 1, 0);
  SetNeuron(n, 0.5, 0.25);
  net.SampleCount = 3.0;
  NILO_DATA input(1), target(1);
  input.Set(0, 1.0);
  target.Set(0, 1.0);

  net.Learn(input, target, 1);
  EXPECT_NEAR(n.Output, 0.5621765, Tolerance);
  EXPECT_NEAR(n.Delta, 0.1077633, Tolerance);
  EXPECT_NEAR(n.DeltaWeight[0], 0.01077633, Tolerance / 10);
  EXPECT_NEAR(n.DeltaBias, -0.01077633, Tolerance / 10);
  EXPECT_NEAR(n.Weight[0], 0.5107763, Tolerance);
  EXPECT_NEAR(n.Bias, 0.2392237, Tolerance);
  EXPECT_EQ(net.SampleCount, 4.0);

  net.Learn(input, target, 1);
  EXPECT_NEAR(n.Output, 0.5674740, Tolerance);
  EXPECT_NEAR(n.Delta, 0.1061623, Tolerance);
  EXPECT_NEAR(n.DeltaWeight[0], 0.01600440, Tolerance / 10);
  EXPECT_NEAR(n.Weight[0], 0.5267807, Tolerance);
  EXPECT_NEAR(n.Bias, 0.2232193, Tolerance);
  EXPECT_EQ(net.SampleCount, 5.0);
}

TEST(Learn, OneOneOneNetworkCarriesTheNextLayersBiasIntoTheHiddenError)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-1-1"));
  NILO_NEURON &hidden = Neuron(net, 1, 0), &out = Neuron(net, 2, 0);
  SetNeuron(hidden, 0.5, 0.0);
  SetNeuron(out, 0.5, 0.25);
  NILO_DATA input(1), target(1);
  input.Set(0, 1.0);
  target.Set(0, 1.0);
  net.Learn(input, target, 1);

  EXPECT_NEAR(out.Delta, 0.1210608, Tolerance);
  EXPECT_NEAR(hidden.Delta, 0.02133731, Tolerance / 10);
  EXPECT_NEAR(out.Weight[0], 0.5075355, Tolerance);
  EXPECT_NEAR(out.Bias, 0.2378939, Tolerance);
  EXPECT_NEAR(hidden.Weight[0], 0.5021337, Tolerance);
  EXPECT_NEAR(hidden.Bias, -0.002133731, Tolerance / 10);
}

// ---- Learn: edge cases ----

TEST(Learn, AMatchedOutputStillMovesByMomentum)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-1"));
  NILO_NEURON &n = Neuron(net, 1, 0);
  n.Weight[0] = 0.0;
  n.Bias = 0.0; // output 0.5 for any input
  n.DeltaWeight[0] = 0.02;
  n.DeltaBias = -0.04;
  NILO_DATA input(1), target(1);
  input.Set(0, 0.9);
  target.Set(0, 0.5);
  net.Learn(input, target, 1);
  EXPECT_EQ(n.Delta, 0.0);
  EXPECT_EQ(n.DeltaWeight[0], 0.01);
  EXPECT_EQ(n.DeltaBias, -0.02);
  EXPECT_EQ(n.Weight[0], 0.01);
  EXPECT_EQ(n.Bias, -0.02);
}

// With the defaults (0.1, 0.5), and with other settings, each change is
// (rate × Delta) × input + previous change × momentum, to the last bit. The output neuron's sum
// is 0 in the first step (bias = weight × input), so its output is 0.5 whatever the exponential.
TEST(Learn, RateAndMomentumEnterEveryChangeBitForBit)
{
  const struct {
    double rate, momentum;
    bool set; // false: the network's defaults, untouched
  } cases[] = {{0.1, 0.5, false}, {0.7, 0.25, true}, {0.05, 0.0, true}, {2.5, 0.5, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.momentum);
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-1"));
    if (c.set) {
      net.LearningRate = c.rate;
      net.Momentum = c.momentum;
    }
    NILO_NEURON &n = Neuron(net, 1, 0);
    const double x = 0.3, w = 0.5, b = w * x;
    SetNeuron(n, w, b);
    NILO_DATA input(1), target(1);
    input.Set(0, x);
    target.Set(0, 0.9);

    net.Learn(input, target, 1);
    ASSERT_EQ(n.Output, 0.5);
    const double delta = ((1.0 * 0.5) * (1.0 - 0.5)) * (0.9 - 0.5);
    EXPECT_EQ(n.Delta, delta);
    const double dw = (c.rate * delta) * x, db = (c.rate * delta) * -1.0;
    EXPECT_EQ(n.DeltaWeight[0], dw);
    EXPECT_EQ(n.DeltaBias, db);
    EXPECT_EQ(n.Weight[0], w + dw);
    EXPECT_EQ(n.Bias, b + db);

    // The second step adds the momentum share of the first change (exact for these momenta).
    net.Learn(input, target, 1);
    const double db2 = (c.rate * n.Delta) * -1.0 + db * c.momentum;
    EXPECT_EQ(n.DeltaBias, db2);
    EXPECT_EQ(n.Bias, b + db + db2);
    EXPECT_DOUBLE_EQ(n.DeltaWeight[0], (c.rate * n.Delta) * x + dw * c.momentum);
  }
}

// Build, Clear and a copy keep the settings; a copy learns exactly as the original.
TEST(Learn, SettingsSurviveBuildAndCopy)
{
  NILO_NETWORK net;
  net.LearningRate = 0.3;
  net.Momentum = 0.75;
  ASSERT_TRUE(net.Build("1-4-1"));
  net.Clear();
  ASSERT_TRUE(net.Build("1-4-1"));
  EXPECT_EQ(net.LearningRate, 0.3);
  EXPECT_EQ(net.Momentum, 0.75);
  NILO_NETWORK copy;
  copy.CopyFrom(net);
  EXPECT_EQ(copy.LearningRate, 0.3);
  EXPECT_EQ(copy.Momentum, 0.75);
}

// Everything of every neuron of a network, in order.
std::vector<double> State(const NILO_NETWORK &net)
{
  std::vector<double> s;
  for (const NILO_LAYER &layer : net.Layers)
    for (const NILO_NEURON &n : layer.Neurons) {
      s.insert(s.end(), {n.Bias, n.DeltaBias, n.Delta, n.Sum, n.Output});
      for (int k = 0; k < n.InputCount; ++k)
        s.insert(s.end(), {n.Weight[k], n.DeltaWeight[k]});
    }
  return s;
}

// FNV-1a over the bits of everything of every neuron of layers 1 up, and of SampleCount (layer
// 0's weights are drawn by Build from the clock and never used).
uint64_t WeightHash(const NILO_NETWORK &net)
{
  uint64_t hash = 14695981039346656037ULL;
  auto add = [&hash](double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) {
      hash ^= (bits >> (8 * i)) & 0xff;
      hash *= 1099511628211ULL;
    }
  };
  for (size_t L = 1; L < net.Layers.size(); ++L)
    for (const NILO_NEURON &n : net.Layers[L].Neurons) {
      for (double v : {n.Bias, n.DeltaBias, n.Delta, n.Sum, n.Output})
        add(v);
      for (int k = 0; k < n.InputCount; ++k) {
        add(n.Weight[k]);
        add(n.DeltaWeight[k]);
      }
    }
  add(net.SampleCount);
  return hash;
}

// The default sweep (y = sin(x) on 0 … 6.3, both scaled to 0..1) as rows of `inputs` inputs,
// input i getting a shifted point, and one target.
struct SWEEP {
  std::vector<double> X, Y;
  int Inputs;
};
SWEEP DefaultSweep(int inputs)
{
  SWEEP sweep{{}, {}, inputs};
  std::vector<double> xs;
  for (int i = 0; i < 64; ++i) {
    const double x = i * 0.1;
    xs.push_back(x / 6.3);
    sweep.Y.push_back((std::sin(x) + 1.0) / 2.0);
  }
  for (size_t row = 0; row < xs.size(); ++row)
    for (int i = 0; i < inputs; ++i)
      sweep.X.push_back(xs[(row + 7 * i) % xs.size()]);
  return sweep;
}

// 50 cycles of the default sweep with the default settings from seed 2024, starting over on the
// first step.
void TrainDefault(NILO_NETWORK &net, const char *shape)
{
  ASSERT_TRUE(net.Build(shape));
  SeedRandomWeights(2024);
  const SWEEP sweep = DefaultSweep(net.Layers[0].NeuronCount);
  NILO_DATA input(sweep.Inputs), target(1);
  int resume = 0;
  for (int cycle = 0; cycle < 50; ++cycle)
    for (size_t row = 0; row < sweep.Y.size(); ++row) {
      for (int i = 0; i < input.Size; ++i)
        input.Set(i, sweep.X[row * sweep.Inputs + i]);
      target.Set(0, sweep.Y[row]);
      net.Learn(input, target, resume);
      resume = 1;
    }
}

// The same through the trainer's cycles with its default settings.
void TrainDefaultByTrainer(NILO_NETWORK &net, const char *shape)
{
  ASSERT_TRUE(net.Build(shape));
  SeedRandomWeights(2024);
  net.RandomizeWeights();
  net.SampleCount = 0;
  const SWEEP sweep = DefaultSweep(net.Layers[0].NeuronCount);
  std::vector<int> order(sweep.Y.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = int(i);
  NILO_TRAINER trainer;
  for (int cycle = 0; cycle < 50; ++cycle)
    ASSERT_EQ(
        trainer.Cycle(net, {sweep.X.data(), sweep.Y.data(), 64, sweep.Inputs, 1}, order, {}, {}),
        NILO_CYCLE_END::Done);
}

// The results of plain on-line back-propagation (logistic units, today's initial weights, table
// order) as it stood before any other method, activation or initialisation existed: every new
// choice keeps them, to the last bit, at its default. The kernels built with fused multiply-adds
// round differently from the plain x86-64 ones, so each has its own hashes.
TEST(Learn, TheDefaultTrainingGivesThePinnedWeights)
{
  const struct {
    const char *shape;
    uint64_t withFma, plain;
  } cases[] = {{"1-8-1", 0x6acc1d5421f5b9dcULL, 0x7c6bfdea97528b82ULL},
               {"1-5-4-3-2", 0x92468427d5e96ebdULL, 0xd2ac118af3fee170ULL},
               {"3-18-7-2", 0x8f7ad6f05f9877f0ULL, 0xe1f9fa63c68ce37fULL},
               {"4-33-1", 0x671cf71e2d82dd19ULL, 0x1c77fb67f3d3269dULL},
               {"1-64-64-1", 0x36265d0399a24f9eULL, 0x00f21ac6269ce3f4ULL}};
  const std::string arch = KernelArchitecture();
  if (arch != "x86-64-v3" && arch != "x86-64")
    GTEST_SKIP() << "no pinned hashes for kernels built as " << arch;
  for (const auto &c : cases) {
    NILO_NETWORK net, byTrainer;
    TrainDefault(net, c.shape);
    EXPECT_EQ(WeightHash(net), arch == "x86-64-v3" ? c.withFma : c.plain) << c.shape;
    TrainDefaultByTrainer(byTrainer, c.shape);
    EXPECT_EQ(WeightHash(byTrainer), arch == "x86-64-v3" ? c.withFma : c.plain) << c.shape;
  }
}

TEST(Learn, StartingOverRedrawsAndCountsOneStep)
{
  NILO_DATA input(1), target(1);
  input.Set(0, 0.4);
  target.Set(0, 0.9);

  NILO_NETWORK fresh;
  ASSERT_TRUE(fresh.Build("1-6-2"));
  for (int s = 0; s < 5; ++s)
    fresh.Learn(input, target, 1); // momentum that the start-over must forget
  NILO_NETWORK reference;
  ASSERT_TRUE(reference.Build("1-6-2"));
  // The input layers differ (clock-seeded builds) but are never used for anything but copying.
  for (int i = 0; i < 1; ++i) {
    NILO_NEURON &a = Neuron(fresh, 0, i), &b = Neuron(reference, 0, i);
    b.Weight[0] = a.Weight[0];
    b.Bias = a.Bias;
  }

  SeedRandomWeights(77);
  fresh.Learn(input, target, 0);
  EXPECT_EQ(fresh.SampleCount, 1.0);

  SeedRandomWeights(77);
  reference.RandomizeWeights();
  reference.Learn(input, target, 1);
  EXPECT_EQ(State(fresh), State(reference));
}

TEST(Learn, NetworksOfFewerThanTwoLayersOnlyStartOver)
{
  NILO_DATA input(2), target(2);
  input.Set(0, 0.5);
  target.Set(0, 0.25);
  for (const char *shape : {"", "3"}) {
    NILO_NETWORK net;
    net.Build(shape);
    net.SampleCount = 5.0;
    const auto before = State(net);
    net.Learn(input, target, 1);
    EXPECT_EQ(net.SampleCount, 5.0) << shape;
    EXPECT_EQ(State(net), before) << shape;
    net.Learn(input, target, 0);
    EXPECT_EQ(net.SampleCount, 0.0) << shape;
    EXPECT_EQ(State(net), before) << shape;
  }
}

TEST(Learn, NeverChangesTheInputLayer)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("2-4-1"));
  std::vector<double> before;
  for (const NILO_NEURON &n : net.Layers[0].Neurons)
    before.insert(before.end(), {n.Weight[0], n.DeltaWeight[0], n.Bias, n.DeltaBias, n.Delta});
  NILO_DATA input(2), target(1);
  for (int s = 0; s < 50; ++s) {
    input.Set(0, s * 0.02);
    input.Set(1, 1.0 - s * 0.02);
    target.Set(0, s % 2);
    net.Learn(input, target, s == 0 ? 0 : 1);
  }
  std::vector<double> after;
  for (const NILO_NEURON &n : net.Layers[0].Neurons)
    after.insert(after.end(), {n.Weight[0], n.DeltaWeight[0], n.Bias, n.DeltaBias, n.Delta});
  EXPECT_EQ(after, before);
  EXPECT_EQ(net.SampleCount, 50.0);
}

// ---- The optimised engine against a plain implementation ----

// The formulas of the forward pass and the learning step written out directly, one neuron at a
// time, over nested vectors, with the network's activations.
class ReferenceNetwork
{
public:
  explicit ReferenceNetwork(const NILO_NETWORK &net)
      : Rate(net.LearningRate), Momentum(net.Momentum), Hidden(net.HiddenActivation),
        Output(net.OutputActivation)
  {
    for (const NILO_LAYER &layer : net.Layers) {
      Layer l;
      for (const NILO_NEURON &n : layer.Neurons) {
        Neuron r{{}, {}, n.Bias, n.DeltaBias, n.Delta, n.Sum, n.Output};
        for (int k = 0; k < n.InputCount; ++k) {
          r.Weight.push_back(n.Weight[k]);
          r.DeltaWeight.push_back(n.DeltaWeight[k]);
        }
        l.push_back(r);
      }
      Layers.push_back(l);
    }
  }

  void Learn(const NILO_DATA &input, const NILO_DATA &target)
  {
    const int last = static_cast<int>(Layers.size()) - 1;
    for (size_t i = 0; i < Layers[0].size(); ++i)
      Layers[0][i].Sum = Layers[0][i].Output = input.Get(static_cast<int>(i));
    for (int L = 1; L <= last; ++L)
      for (Neuron &n : Layers[L]) {
        double s = 0.0;
        for (size_t k = 0; k < n.Weight.size(); ++k)
          s = n.Weight[k] * Layers[L - 1][k].Output + s;
        s = n.Bias * -1.0 + s;
        n.Sum = s;
        n.Output = ReferenceActivation(L == last ? Output : Hidden, s);
      }
    for (int L = last; L >= 1; --L)
      for (size_t i = 0; i < Layers[L].size(); ++i) {
        Neuron &n = Layers[L][i];
        const double o = n.Output;
        double e = 0.0;
        if (L == last) {
          e = target.Get(static_cast<int>(i)) - o;
        } else {
          for (const Neuron &j : Layers[L + 1]) {
            e = j.Delta * j.Weight[i] + e;
            e = j.Delta * j.Bias + e;
          }
        }
        n.Delta = ReferenceDerivative(L == last ? Output : Hidden, n.Sum) * e;
        for (size_t k = 0; k < n.Weight.size(); ++k)
          n.DeltaWeight[k] =
              (Rate * n.Delta) * Layers[L - 1][k].Output + n.DeltaWeight[k] * Momentum;
        n.DeltaBias = (Rate * n.Delta) * -1.0 + n.DeltaBias * Momentum;
      }
    for (int L = 1; L <= last; ++L)
      for (Neuron &n : Layers[L]) {
        for (size_t k = 0; k < n.Weight.size(); ++k)
          n.Weight[k] = n.Weight[k] + n.DeltaWeight[k];
        n.Bias = n.Bias + n.DeltaBias;
      }
  }

  // Largest relative difference from the engine's network over every number of layers 1 up.
  double Difference(const NILO_NETWORK &net) const
  {
    double worst = 0.0;
    auto compare = [&worst](double ours, double theirs) {
      const double scale = std::max({std::fabs(ours), std::fabs(theirs), 1e-300});
      worst = std::max(worst, std::fabs(ours - theirs) / scale);
    };
    for (size_t L = 1; L < Layers.size(); ++L)
      for (size_t i = 0; i < Layers[L].size(); ++i) {
        const Neuron &r = Layers[L][i];
        const NILO_NEURON &n = net.Layers[L].Neurons[i];
        compare(n.Bias, r.Bias);
        compare(n.DeltaBias, r.DeltaBias);
        compare(n.Delta, r.Delta);
        compare(n.Sum, r.Sum);
        compare(n.Output, r.Output);
        for (size_t k = 0; k < r.Weight.size(); ++k) {
          compare(n.Weight[k], r.Weight[k]);
          compare(n.DeltaWeight[k], r.DeltaWeight[k]);
        }
      }
    return worst;
  }

private:
  struct Neuron {
    std::vector<double> Weight, DeltaWeight;
    double Bias, DeltaBias, Delta, Sum, Output;
  };
  using Layer = std::vector<Neuron>;
  double Rate, Momentum;
  NILO_ACTIVATION Hidden, Output;
  std::vector<Layer> Layers;
};

class AgainstReference : public ::testing::TestWithParam<const char *>
{
};

TEST_P(AgainstReference, LearnsTheSameNumbers)
{
  // A momentum of 0.9 carries every change on for many steps: the last-bit differences of the
  // sums' order grow over 400 steps to about 1e-9, while a factor used wrongly gives whole units.
  // The activations other than the logistic take a larger share of the error into each change.
  const struct {
    double rate, momentum, tolerance;
    ACTIVATIONS activations;
  } settings[] = {{0.1, 0.5, 1e-12, AllActivations[0]}, {0.35, 0.9, 1e-7, AllActivations[0]},
                  {0.1, 0.5, 1e-9, AllActivations[1]},  {0.05, 0.5, 1e-9, AllActivations[2]},
                  {0.05, 0.5, 1e-9, AllActivations[3]}, {0.05, 0.5, 1e-9, AllActivations[4]},
                  {0.05, 0.5, 1e-9, AllActivations[5]}};
  for (const auto &[rate, momentum, tolerance, activations] : settings) {
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build(GetParam()));
    net.LearningRate = rate;
    net.Momentum = momentum;
    net.HiddenActivation = activations.Hidden;
    net.OutputActivation = activations.Output;
    SeedRandomWeights(4321);
    net.RandomizeWeights();
    ReferenceNetwork reference(net);

    // The default sweep, y = sin(x) on 0 … 6.3, both columns scaled to 0..1; every input neuron
    // gets a shifted point, the first output the target (the others a target of 0.0).
    std::vector<double> xs, ys;
    for (double x = 0.0; x <= 6.3; x += 0.1) {
      xs.push_back(x / 6.3);
      ys.push_back((std::sin(x) + 1.0) / 2.0);
    }
    NILO_DATA input(net.Layers[0].NeuronCount), target(1);
    for (int step = 0; step < 400; ++step) {
      for (int i = 0; i < input.Size; ++i)
        input.Set(i, xs[(step + 7 * i) % xs.size()]);
      target.Set(0, ys[step % ys.size()]);
      net.Learn(input, target, 1);
      reference.Learn(input, target);
    }
    EXPECT_LT(reference.Difference(net), tolerance)
        << "rate " << rate << " momentum " << momentum << " activations " << int(activations.Hidden)
        << "/" << int(activations.Output);
    EXPECT_EQ(net.SampleCount, 400.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, AgainstReference,
                         ::testing::Values("1-8-1", "1-5-4-3-2", "3-18-7-2", "2-x-3",
                                           "1-\"-2\"-3-2", "4-33-1", "1-3-0"));

} // namespace
