// The network's structure: sample vectors, shapes, size limits and random weights.
#include "Nilo.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// ---- NILO_DATA ----

TEST(NiloData, ReadsOutsideGiveZeroAndWritesThereAreIgnored)
{
  NILO_DATA v(3);
  v.Set(0, 1.5);
  v.Set(2, -2.5);
  v.Set(-1, 9.0);
  v.Set(3, 9.0);
  EXPECT_EQ(v.Size, 3);
  EXPECT_EQ(v.Get(0), 1.5);
  EXPECT_EQ(v.Get(1), 0.0); // never set: zero-filled
  EXPECT_EQ(v.Get(2), -2.5);
  EXPECT_EQ(v.Get(-1), 0.0);
  EXPECT_EQ(v.Get(3), 0.0);

  NILO_DATA empty;
  EXPECT_EQ(empty.Size, 0);
  EXPECT_EQ(empty.Values, nullptr);
  EXPECT_EQ(empty.Get(0), 0.0);
  empty.Set(0, 1.0);
  EXPECT_EQ(empty.Size, 0);
}

TEST(NiloData, SetSizeDropsOldContents)
{
  NILO_DATA v(2);
  v.Set(0, 4.0);
  v.Set(1, 5.0);
  v.SetSize(2);
  EXPECT_EQ(v.Size, 2);
  EXPECT_EQ(v.Get(0), 0.0);
  EXPECT_EQ(v.Get(1), 0.0);

  for (int n : {0, -1, -1000}) {
    NILO_DATA w(4);
    w.SetSize(n);
    EXPECT_EQ(w.Size, 0) << n;
    EXPECT_EQ(w.Values, nullptr) << n;
  }
  NILO_DATA negative(-5);
  EXPECT_EQ(negative.Size, 0);
  EXPECT_EQ(negative.Values, nullptr);

  v.Clear();
  EXPECT_EQ(v.Size, 0);
  EXPECT_EQ(v.Values, nullptr);
}

// ---- Shapes ----

struct ShapeCase {
  const char *shape;
  std::vector<int> neurons;     // NeuronCount of every layer
  std::vector<int> inputCounts; // InputCount of every layer's neurons (ignored for empty ones)
  int synapses;
};

// Names the case by its shape text, control characters escaped.
void PrintTo(const ShapeCase &c, std::ostream *os)
{
  *os << '[';
  for (const char *p = c.shape; *p; ++p) {
    if (static_cast<unsigned char>(*p) < 32)
      *os << "\\x"
          << "0123456789abcdef"[*p / 16] << "0123456789abcdef"[*p % 16];
    else
      *os << *p;
  }
  *os << ']';
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(ShapeTest, BuildsLayersFromTheShape)
{
  const ShapeCase &c = GetParam();
  NILO_NETWORK net;
  EXPECT_TRUE(net.Build(c.shape));
  EXPECT_EQ(net.Shape, c.shape);
  EXPECT_EQ(net.SynapseCount, c.synapses);
  EXPECT_EQ(net.SampleCount, 0.0);
  ASSERT_EQ(net.LayerCount, static_cast<int>(c.neurons.size()));
  ASSERT_EQ(net.Layers.size(), c.neurons.size());
  for (int L = 0; L < net.LayerCount; ++L) {
    const NILO_LAYER &layer = net.Layers[L];
    EXPECT_EQ(layer.NeuronCount, c.neurons[L]) << "layer " << L;
    ASSERT_EQ(layer.Neurons.size(), static_cast<size_t>(layer.NeuronCount));
    for (const NILO_NEURON &neuron : layer.Neurons) {
      EXPECT_EQ(neuron.InputCount, c.inputCounts[L]) << "layer " << L;
      EXPECT_EQ(neuron.DeltaBias, 0.0);
      EXPECT_NE(neuron.Bias, 0.0);
      for (int k = 0; k < neuron.InputCount; ++k) {
        EXPECT_EQ(neuron.DeltaWeight[k], 0.0);
        EXPECT_NE(neuron.Weight[k], 0.0);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"1-8-1", {1, 8, 1}, {1, 1, 8}, 16}, ShapeCase{"", {}, {}, 0},
        ShapeCase{"   ", {}, {}, 0}, ShapeCase{"-1", {}, {}, 0},
        // counting stops at the first empty field
        ShapeCase{"1--8-1", {1}, {1}, 0}, ShapeCase{"1-8-1-", {1, 8, 1}, {1, 1, 8}, 16},
        ShapeCase{"1-\x01-8", {1}, {1}, 0}, // control characters trim away
        ShapeCase{" 2 - 3 ", {2, 3}, {1, 2}, 6}, ShapeCase{"\t2-\t3\r\n", {2, 3}, {1, 2}, 6},
        ShapeCase{"2.7-4", {2, 4}, {1, 2}, 8}, ShapeCase{"1-x-1", {1, 0, 1}, {1, 0, 0}, 0},
        ShapeCase{"1-0-3", {1, 0, 3}, {1, 0, 0}, 0},
        // a negative size needs quotes; it still counts in SynapseCount
        ShapeCase{"1-\"-3\"-1", {1, 0, 1}, {1, 0, 0}, -6},
        ShapeCase{"\"-2\"-3", {0, 3}, {0, 0}, -6}, ShapeCase{"\"1-8-1\"", {1}, {1}, 0},
        ShapeCase{"+3-0x5", {3, 0}, {1, 0}, 0},
        ShapeCase{"5-6-7-3", {5, 6, 7, 3}, {1, 5, 6, 7}, 30 + 42 + 21}));

TEST(Build, ReplacesThePreviousNetwork)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("2-5-1"));
  net.SampleCount = 12.0;
  ASSERT_TRUE(net.Build("3"));
  EXPECT_EQ(net.LayerCount, 1);
  EXPECT_EQ(net.SynapseCount, 0);
  EXPECT_EQ(net.SampleCount, 0.0);
  EXPECT_EQ(net.Layers[0].NeuronCount, 3);

  // Rebuilding from the network's own Shape.
  ASSERT_TRUE(net.Build(net.Shape));
  EXPECT_EQ(net.Shape, "3");
  EXPECT_EQ(net.LayerCount, 1);

  net.Clear();
  EXPECT_EQ(net.LayerCount, 0);
  EXPECT_TRUE(net.Layers.empty());
  EXPECT_EQ(net.Shape, "");
  EXPECT_EQ(net.SampleCount, 0.0);
}

// ---- Size limits ----

std::string Repeat(const std::string &field, int count)
{
  std::string shape = field;
  for (int i = 1; i < count; ++i)
    shape += "-" + field;
  return shape;
}

struct LimitCase {
  std::string shape;
  bool builds;
  int synapses; // when built
};

TEST(Build, RefusesShapesBeyondTheSizeLimits)
{
  const std::vector<LimitCase> cases = {
      // neurons: at most 1,000,000
      {"1000000", true, 0},
      {"1000001", false, 0},
      {"1-999999-1", false, 0},
      // weights: at most 20,000,000 (input neurons carry one each): 25 + 25 × 799999 = 20M
      {"25-799999", true, 25 * 799999},
      {"25-800000", false, 0},
      {"1-2147483647", false, 0},
      // SynapseCount must fit in 32 bits; empty (negative) layers make this cheap to test
      {"\"-46340\"-\"-46340\"", true, 46340 * 46340},
      {"\"-46341\"-\"-46341\"", false, 0},
      {"2-\"-1073741824\"", true, INT32_MIN},
      {"2-\"-1073741825\"", false, 0},
      {"1-\"-2147483648\"-1", false, 0},
      // 4 × 2^62 wraps a 64-bit sum to 0; the count must still be refused
      {Repeat("\"-2147483648\"", 5), false, 0},
      {Repeat("\"-2147483648\"", 200), false, 0},
      // layers, even empty ones: at most 1,000,000
      {Repeat("0", 1'000'001), false, 0},
  };
  for (const LimitCase &c : cases) {
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-8-1"));
    EXPECT_EQ(net.Build(c.shape), c.builds) << c.shape;
    EXPECT_EQ(net.Shape, c.shape);
    if (c.builds) {
      EXPECT_GT(net.LayerCount, 0) << c.shape;
      EXPECT_EQ(net.SynapseCount, c.synapses) << c.shape;
    } else {
      EXPECT_EQ(net.LayerCount, 0) << c.shape;
      EXPECT_TRUE(net.Layers.empty()) << c.shape;
      EXPECT_EQ(net.SynapseCount, 0) << c.shape;
    }
  }
}

TEST(ParseShape, OnePassGivesTheFieldsOfGetField)
{
  struct Case {
    std::string shape;
    std::vector<int> sizes;
  } cases[] = {
      {"1-8-1", {1, 8, 1}},
      {" 2 -\"3\"-\"4-5\"-x-", {2, 3, 4, 0}}, // quotes hide a "-"; x reads as 0
      {"1--2", {1}},                          // the empty field ends the shape
      {std::string("1-2\0-3", 5), {1, 2}},    // so does a NUL
      {"", {}},
  };
  for (const Case &c : cases) {
    std::vector<int> sizes;
    EXPECT_TRUE(NILO_NETWORK::ParseShape(c.shape, sizes)) << c.shape;
    EXPECT_EQ(sizes, c.sizes) << c.shape;
  }
}

TEST(ParseShape, RefusesAHugeShapeAsSoonAsItIsTooLarge)
{
  // 2.4 MB of 1.2 million layers: refused at the neuron past the limit, in one pass.
  const std::string shape = Repeat("1", 1'200'000);
  std::vector<int> sizes;
  EXPECT_FALSE(NILO_NETWORK::ParseShape(shape, sizes));
  EXPECT_EQ(sizes.size(), size_t(NILO_NETWORK::MaxNeurons));
  NILO_NETWORK net;
  EXPECT_FALSE(net.Build(shape));
  EXPECT_EQ(net.LayerCount, 0);
}

// ---- Random weights ----

TEST(RandomWeight, IsAMultipleOfAThousandthBetweenMinusOneAndOneAndNeverZero)
{
  SeedRandomWeights(12345);
  std::set<int> seen;
  for (int i = 0; i < 400000; ++i) {
    const double w = RandomWeight();
    const long steps = std::lround(w * 1000.0);
    ASSERT_GE(std::labs(steps), 1) << w;
    ASSERT_LE(std::labs(steps), 999) << w;
    ASSERT_EQ(w, (steps < 0 ? -1 : 1) * std::labs(steps) * 0.001) << w;
    seen.insert(static_cast<int>(steps));
  }
  // Every one of the 1998 values comes up (each about 200 times).
  EXPECT_EQ(seen.size(), 1998u);
}

TEST(RandomWeight, DrawsTheSignBeforeTheMagnitude)
{
  for (uint64_t seed : {1u, 2u, 99u, 31337u}) {
    SeedRandomWeights(seed);
    std::vector<double> expected;
    for (int i = 0; i < 50; ++i) {
      const int sign = RandomRange(0, 2) == 0 ? 1 : -1;
      const int k = RandomRange(1, 1000);
      expected.push_back(sign * k * 0.001);
    }
    SeedRandomWeights(seed);
    for (int i = 0; i < 50; ++i)
      ASSERT_EQ(RandomWeight(), expected[i]) << "seed " << seed << " draw " << i;
  }
}

TEST(RandomWeight, SeedingRepeatsAndTheClockVaries)
{
  SeedRandomWeights(7);
  const double a = RandomWeight(), b = RandomWeight();
  SeedRandomWeights(7);
  EXPECT_EQ(RandomWeight(), a);
  EXPECT_EQ(RandomWeight(), b);

  // Two builds give different networks (clock seeding): 100 weights alike by chance is
  // practically impossible.
  NILO_NETWORK first, second;
  first.Build("1-100");
  second.Build("1-100");
  int same = 0;
  for (int n = 0; n < 100; ++n)
    same += first.Layers[1].Neurons[n].Weight[0] == second.Layers[1].Neurons[n].Weight[0];
  EXPECT_LT(same, 100);
}

// Snapshot of everything a neuron holds.
std::vector<double> NeuronState(const NILO_NEURON &n)
{
  std::vector<double> s = {n.Bias, n.DeltaBias, n.Delta, n.Sum, n.Output};
  for (int k = 0; k < n.InputCount; ++k) {
    s.push_back(n.Weight[k]);
    s.push_back(n.DeltaWeight[k]);
  }
  return s;
}

TEST(RandomizeWeights, RedrawsLayersOneAndUpInNeuronOrder)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("2-3-2"));
  for (NILO_LAYER &layer : net.Layers)
    for (NILO_NEURON &n : layer.Neurons) {
      for (int k = 0; k < n.InputCount; ++k)
        n.DeltaWeight[k] = 0.5;
      n.DeltaBias = 0.25;
      n.Delta = 0.125;
      n.Sum = 3.0;
      n.Output = 0.75;
    }
  const auto input0 = NeuronState(net.Layers[0].Neurons[0]);
  const auto input1 = NeuronState(net.Layers[0].Neurons[1]);

  SeedRandomWeights(2024);
  net.RandomizeWeights();

  // Per neuron in index order: its weights in input order, then its bias.
  SeedRandomWeights(2024);
  for (int L = 1; L < net.LayerCount; ++L)
    for (const NILO_NEURON &n : net.Layers[L].Neurons) {
      for (int k = 0; k < n.InputCount; ++k) {
        EXPECT_EQ(n.Weight[k], RandomWeight());
        EXPECT_EQ(n.DeltaWeight[k], 0.0);
      }
      EXPECT_EQ(n.Bias, RandomWeight());
      EXPECT_EQ(n.DeltaBias, 0.0);
      EXPECT_EQ(n.Delta, 0.125);
      EXPECT_EQ(n.Sum, 3.0);
      EXPECT_EQ(n.Output, 0.75);
    }
  EXPECT_EQ(NeuronState(net.Layers[0].Neurons[0]), input0);
  EXPECT_EQ(NeuronState(net.Layers[0].Neurons[1]), input1);
}

TEST(RandomizeWeights, LeavesAOneLayerNetworkAlone)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("3"));
  std::vector<std::vector<double>> before;
  for (const NILO_NEURON &n : net.Layers[0].Neurons)
    before.push_back(NeuronState(n));
  net.RandomizeWeights();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(NeuronState(net.Layers[0].Neurons[i]), before[i]);
}

TEST(LayerCreate, DrawsEachBiasOnceBeforeItsNeuronsWeights)
{
  // Per neuron in index order: its bias, then its weights in input order; nothing drawn twice,
  // so the next draw after the layer is the generator's next number.
  NILO_LAYER layer;
  SeedRandomWeights(99);
  layer.Create(4, 3);
  const double next = RandomWeight();

  SeedRandomWeights(99);
  for (const NILO_NEURON &n : layer.Neurons) {
    EXPECT_EQ(n.Bias, RandomWeight());
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(n.Weight[k], RandomWeight());
    EXPECT_EQ(n.DeltaBias, 0.0);
  }
  EXPECT_EQ(RandomWeight(), next);
}

TEST(Neuron, FieldsAreTheLayersStorage)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("3-6-2"));
  // Every weight of every neuron is its own number: writing one changes no other.
  for (int L = 0; L < net.LayerCount; ++L)
    for (int n = 0; n < net.Layers[L].NeuronCount; ++n) {
      NILO_NEURON &neuron = net.Layers[L].Neurons[n];
      for (int k = 0; k < neuron.InputCount; ++k) {
        neuron.Weight[k] = 1000.0 * L + 10.0 * n + k;
        neuron.DeltaWeight[k] = -(1000.0 * L + 10.0 * n + k);
      }
      neuron.Bias = L + 0.5 * n;
    }
  for (int L = 0; L < net.LayerCount; ++L)
    for (int n = 0; n < net.Layers[L].NeuronCount; ++n) {
      const NILO_NEURON &neuron = net.Layers[L].Neurons[n];
      for (int k = 0; k < neuron.InputCount; ++k) {
        EXPECT_EQ(neuron.Weight[k], 1000.0 * L + 10.0 * n + k);
        EXPECT_EQ(neuron.DeltaWeight[k], -(1000.0 * L + 10.0 * n + k));
      }
      EXPECT_EQ(neuron.Bias, L + 0.5 * n);
    }
}

TEST(CopyFrom, CopiesEveryNumberAndStaysIndependent)
{
  for (const char *shape : {"1-8-1", "3-5-0-2", "2", ""}) {
    SCOPED_TRACE(shape);
    NILO_NETWORK net, copy;
    net.Build(shape);
    NILO_DATA input(3), target(2), output;
    input.Set(0, 0.25);
    input.Set(1, -0.5);
    target.Set(0, 0.75);
    net.Learn(input, target, 1); // changes, deltas and outputs are no longer 0
    copy.Build("4-4");
    copy.CopyFrom(net);
    EXPECT_EQ(copy.LayerCount, net.LayerCount);
    EXPECT_EQ(copy.SynapseCount, net.SynapseCount);
    EXPECT_EQ(copy.SampleCount, net.SampleCount);
    EXPECT_EQ(copy.Shape, net.Shape);
    ASSERT_EQ(copy.Layers.size(), net.Layers.size());
    for (size_t L = 0; L < net.Layers.size(); ++L) {
      ASSERT_EQ(copy.Layers[L].NeuronCount, net.Layers[L].NeuronCount);
      for (int n = 0; n < net.Layers[L].NeuronCount; ++n)
        EXPECT_EQ(NeuronState(copy.Layers[L].Neurons[n]), NeuronState(net.Layers[L].Neurons[n]));
    }
    // Both learn alike, and the original's steps leave the copy as it was.
    copy.Learn(input, target, 1);
    net.Learn(input, target, 1);
    for (size_t L = 0; L < net.Layers.size(); ++L)
      for (int n = 0; n < net.Layers[L].NeuronCount; ++n)
        EXPECT_EQ(NeuronState(copy.Layers[L].Neurons[n]), NeuronState(net.Layers[L].Neurons[n]));
    net.Learn(input, target, 1);
    if (net.LayerCount >= 2) {
      const int last = net.LayerCount - 1;
      EXPECT_NE(NeuronState(copy.Layers[last].Neurons[0]),
                NeuronState(net.Layers[last].Neurons[0]));
    }
  }
}

// The learning settings are the network's: a copy and a move take them along, and the moved-from
// network keeps its own, as Clear does.
TEST(NetworkSettings, GoWithACopyAndAMove)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-3-1"));
  net.LearningRate = 0.25;
  net.Momentum = 0.125;
  net.HiddenActivation = NILO_ACTIVATION::ReLU;
  net.OutputActivation = NILO_ACTIVATION::Linear;
  net.Initialization = NILO_INITIALIZATION::NguyenWidrow;
  const auto settingsOf = [](const NILO_NETWORK &n) {
    return std::tuple(n.LearningRate, n.Momentum, n.HiddenActivation, n.OutputActivation,
                      n.Initialization);
  };
  NILO_NETWORK copy;
  copy.CopyFrom(net);
  EXPECT_EQ(settingsOf(copy), settingsOf(net));
  NILO_NETWORK moved(std::move(copy));
  EXPECT_EQ(settingsOf(moved), settingsOf(net));
  EXPECT_EQ(settingsOf(copy), settingsOf(net));
  NILO_NETWORK assigned;
  assigned = std::move(moved);
  EXPECT_EQ(settingsOf(assigned), settingsOf(net));
  EXPECT_EQ(assigned.LayerCount, 3);
}

} // namespace
