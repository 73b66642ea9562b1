// The batch methods (RPROP, Adam, Levenberg–Marquardt), the activations in the forward pass,
// Nguyen–Widrow initial weights and the trainer's threads and stops, each against a plain
// reference written out here.
#include "ActivationReference.h"
#include "Nilo.h"
#include "NiloMethods.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace
{

// ---- A plain network over nested vectors ----

// The network's weights as W[L][n][k] and B[L][n] (layers 1 up), the error E = ½ Σ (t - o)² over
// rows, its gradient and its Jacobian by back-propagation written out one neuron at a time.
class PlainNetwork
{
public:
  explicit PlainNetwork(const NILO_NETWORK &net)
      : Hidden(net.HiddenActivation), Output(net.OutputActivation)
  {
    for (const NILO_LAYER &layer : net.Layers)
      Sizes.push_back(layer.NeuronCount);
    W.resize(Sizes.size());
    B.resize(Sizes.size());
    for (size_t L = 1; L < Sizes.size(); ++L)
      for (const NILO_NEURON &n : net.Layers[L].Neurons) {
        W[L].emplace_back();
        for (int k = 0; k < n.InputCount; ++k)
          W[L].back().push_back(n.Weight[k]);
        B[L].push_back(n.Bias);
      }
  }

  // Every weight and bias, neuron by neuron (weights, then the bias).
  std::vector<double> Flat() const
  {
    std::vector<double> flat;
    for (size_t L = 1; L < Sizes.size(); ++L)
      for (int n = 0; n < Sizes[L]; ++n) {
        flat.insert(flat.end(), W[L][n].begin(), W[L][n].end());
        flat.push_back(B[L][n]);
      }
    return flat;
  }
  void SetFlat(const std::vector<double> &flat)
  {
    size_t i = 0;
    for (size_t L = 1; L < Sizes.size(); ++L)
      for (int n = 0; n < Sizes[L]; ++n) {
        for (double &w : W[L][n])
          w = flat[i++];
        B[L][n] = flat[i++];
      }
  }

  struct PASS {
    std::vector<std::vector<double>> Sum, Out;
  };
  PASS Forward(const std::vector<double> &x) const
  {
    PASS p;
    p.Sum.resize(Sizes.size());
    p.Out.resize(Sizes.size());
    for (int k = 0; k < Sizes[0]; ++k)
      p.Out[0].push_back(k < int(x.size()) ? x[k] : 0.0);
    for (size_t L = 1; L < Sizes.size(); ++L)
      for (int n = 0; n < Sizes[L]; ++n) {
        double s = -B[L][n];
        for (size_t k = 0; k < W[L][n].size(); ++k)
          s += W[L][n][k] * p.Out[L - 1][k];
        p.Sum[L].push_back(s);
        p.Out[L].push_back(ReferenceActivation(Activation(L), s));
      }
    return p;
  }

  // d(Σj c_j o_j)/d(every weight) for one input: back-propagation of the output factors c.
  std::vector<double> Backward(const PASS &p, const std::vector<double> &c) const
  {
    const size_t last = Sizes.size() - 1;
    std::vector<std::vector<double>> delta(Sizes.size());
    for (int n = 0; n < Sizes[last]; ++n)
      delta[last].push_back(c[n] * ReferenceDerivative(Output, p.Sum[last][n]));
    for (size_t L = last - 1; L >= 1; --L) {
      for (int n = 0; n < Sizes[L]; ++n) {
        double e = 0;
        for (int j = 0; j < Sizes[L + 1]; ++j)
          e += delta[L + 1][j] * W[L + 1][j][n];
        delta[L].push_back(e * ReferenceDerivative(Hidden, p.Sum[L][n]));
      }
    }
    std::vector<double> flat;
    for (size_t L = 1; L < Sizes.size(); ++L)
      for (int n = 0; n < Sizes[L]; ++n) {
        for (size_t k = 0; k < W[L][n].size(); ++k)
          flat.push_back(delta[L][n] * p.Out[L - 1][k]);
        flat.push_back(-delta[L][n]);
      }
    return flat;
  }

  NILO_ACTIVATION Activation(size_t L) const { return L == Sizes.size() - 1 ? Output : Hidden; }

  std::vector<int> Sizes;
  std::vector<std::vector<std::vector<double>>> W;
  std::vector<std::vector<double>> B;
  NILO_ACTIVATION Hidden, Output;
};

// Rows of two inputs and two targets, every target in 0.1 .. 0.9.
struct TABLE {
  std::vector<double> X, Y;
  int Count = 0;
  NILO_ROWS Rows() const { return {X.data(), Y.data(), Count, 2, 2}; }
  std::vector<double> Inputs(int r) const { return {X[2 * r], X[2 * r + 1]}; }
  std::vector<double> Targets(int r) const { return {Y[2 * r], Y[2 * r + 1]}; }
};
TABLE MakeTable(int count)
{
  TABLE t;
  t.Count = count;
  for (int r = 0; r < count; ++r) {
    const double a = r / double(count), b = std::fmod(r * 0.618, 1.0);
    t.X.insert(t.X.end(), {a, b});
    t.Y.insert(t.Y.end(), {0.5 + 0.4 * std::sin(6 * a) * b, 0.5 + 0.4 * std::cos(4 * b) * a});
  }
  return t;
}

// ∂E/∂w over all rows of the table, and E itself.
std::vector<double> Gradient(const PlainNetwork &p, const TABLE &t, const std::vector<int> &rows)
{
  std::vector<double> g(p.Flat().size(), 0.0);
  for (int r : rows) {
    const PlainNetwork::PASS pass = p.Forward(t.Inputs(r));
    std::vector<double> c;
    const std::vector<double> &o = pass.Out.back();
    for (size_t j = 0; j < o.size(); ++j)
      c.push_back(o[j] - (j < 2 ? t.Targets(r)[j] : 0.0)); // dE/do_j
    const std::vector<double> row = p.Backward(pass, c);
    for (size_t i = 0; i < g.size(); ++i)
      g[i] += row[i];
  }
  return g;
}
double SquaredError(const PlainNetwork &p, const TABLE &t)
{
  double e = 0;
  for (int r = 0; r < t.Count; ++r) {
    const PlainNetwork::PASS pass = p.Forward(t.Inputs(r));
    const std::vector<double> &o = pass.Out.back();
    for (size_t j = 0; j < o.size(); ++j) {
      const double d = (j < 2 ? t.Targets(r)[j] : 0.0) - o[j];
      e += d * d;
    }
  }
  return e;
}

std::vector<int> TableOrder(int count)
{
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  return order;
}

// The largest difference between the engine's weights and the reference's, relative to 1.
double Difference(const NILO_NETWORK &net, const std::vector<double> &reference)
{
  const std::vector<double> ours = PlainNetwork(net).Flat();
  double worst = 0;
  for (size_t i = 0; i < ours.size(); ++i)
    worst = std::max(worst, std::fabs(ours[i] - reference[i]) / std::max(1.0, std::fabs(ours[i])));
  return worst;
}

void Start(NILO_NETWORK &net, const char *shape, ACTIVATIONS activations, uint64_t seed)
{
  ASSERT_TRUE(net.Build(shape));
  net.HiddenActivation = activations.Hidden;
  net.OutputActivation = activations.Output;
  SeedRandomWeights(seed);
  net.RandomizeWeights();
}

NILO_CYCLE_END Cycle(NILO_TRAINER &trainer, NILO_NETWORK &net, const TABLE &t,
                     TRAINING_METHOD method, const std::vector<int> &order, int batch = 32)
{
  TRAINING_METHOD_SETTINGS settings;
  settings.Method = method;
  settings.AdamBatch = batch;
  return trainer.Cycle(net, t.Rows(), order, settings, {});
}

// A table of 600 rows makes three chunks of the descent and three of the Jacobian.
constexpr int ManyRows = 600;

// ---- RPROP ----

TEST(Rprop, FollowsIRpropMinusOnTheWholeGradient)
{
  for (const ACTIVATIONS &activations : AllActivations)
    for (int count : {7, ManyRows}) {
      SCOPED_TRACE(testing::Message() << int(activations.Hidden) << "/" << int(activations.Output)
                                      << " rows " << count);
      const TABLE t = MakeTable(count);
      NILO_NETWORK net;
      Start(net, "2-5-3-2", activations, 11);
      PlainNetwork plain(net);
      std::vector<double> w = plain.Flat(), step(w.size(), 0.1), previous(w.size(), 0.0);
      NILO_TRAINER trainer(1);
      for (int cycle = 0; cycle < 6; ++cycle) {
        ASSERT_EQ(Cycle(trainer, net, t, TRAINING_METHOD::Rprop, TableOrder(count)),
                  NILO_CYCLE_END::Done);
        plain.SetFlat(w);
        std::vector<double> g = Gradient(plain, t, TableOrder(count));
        for (size_t i = 0; i < w.size(); ++i) {
          if (g[i] * previous[i] > 0)
            step[i] = std::min(step[i] * 1.2, 50.0);
          else if (g[i] * previous[i] < 0) {
            step[i] = std::max(step[i] * 0.5, 1e-6);
            g[i] = 0;
          }
          w[i] -= ((g[i] > 0) - (g[i] < 0)) * step[i];
          previous[i] = g[i];
        }
        // The steps are exact; only a sign of a gradient near zero could differ.
        ASSERT_LT(Difference(net, w), 1e-12) << "cycle " << cycle;
      }
      EXPECT_EQ(net.SampleCount, 6.0 * count);
    }
}

// ---- Adam ----

TEST(Adam, FollowsItsMomentsOverMiniBatchesInTheGivenOrder)
{
  const TABLE t = MakeTable(ManyRows);
  // A reversed order, so that batches that did not follow it would differ.
  std::vector<int> order = TableOrder(t.Count);
  std::reverse(order.begin(), order.end());
  const struct {
    int batch;
    ACTIVATIONS activations;
  } cases[] = {{32, AllActivations[0]},
               {7, AllActivations[3]},
               {ManyRows, AllActivations[5]},
               {500, AllActivations[2]}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "batch " << c.batch);
    NILO_NETWORK net;
    Start(net, "2-5-3-2", c.activations, 12);
    net.LearningRate = 0.01;
    PlainNetwork plain(net);
    std::vector<double> w = plain.Flat(), m(w.size(), 0.0), v(w.size(), 0.0);
    int t_ = 0;
    NILO_TRAINER trainer(1);
    for (int cycle = 0; cycle < 2; ++cycle) {
      ASSERT_EQ(Cycle(trainer, net, t, TRAINING_METHOD::Adam, order, c.batch),
                NILO_CYCLE_END::Done);
      for (size_t first = 0; first < order.size(); first += c.batch) {
        const std::vector<int> batch(order.begin() + first,
                                     order.begin() + std::min(order.size(), first + c.batch));
        plain.SetFlat(w);
        const std::vector<double> g = Gradient(plain, t, batch);
        ++t_;
        for (size_t i = 0; i < w.size(); ++i) {
          const double mean = g[i] / batch.size();
          m[i] = 0.9 * m[i] + 0.1 * mean;
          v[i] = 0.999 * v[i] + 0.001 * mean * mean;
          const double mHat = m[i] / (1 - std::pow(0.9, t_));
          const double vHat = v[i] / (1 - std::pow(0.999, t_));
          w[i] -= 0.01 * mHat / (std::sqrt(vHat) + 1e-8);
        }
      }
      EXPECT_LT(Difference(net, w), 1e-10) << "cycle " << cycle;
    }
    EXPECT_EQ(net.SampleCount, 2.0 * t.Count);
  }
}

// ---- Levenberg–Marquardt ----

TEST(LevenbergMarquardt, TakesTheDampedGaussNewtonStepThatLowersTheError)
{
  for (const ACTIVATIONS &activations : AllActivations)
    for (int count : {25, ManyRows}) { // more residuals than weights: no exact fit to stall at
      SCOPED_TRACE(testing::Message() << int(activations.Hidden) << "/" << int(activations.Output)
                                      << " rows " << count);
      const TABLE t = MakeTable(count);
      NILO_NETWORK net;
      Start(net, "2-4-3-2", activations, 13);
      PlainNetwork plain(net);
      std::vector<double> w = plain.Flat();
      const Eigen::Index size = static_cast<Eigen::Index>(w.size());
      double mu = 0.001;
      NILO_TRAINER trainer(1);
      for (int cycle = 0; cycle < 4; ++cycle) {
        ASSERT_EQ(Cycle(trainer, net, t, TRAINING_METHOD::LevenbergMarquardt, {}),
                  NILO_CYCLE_END::Done);
        // J by back-propagation from each output alone, e = t - o; a solve by LU, not Cholesky.
        plain.SetFlat(w);
        Eigen::MatrixXd J(2 * count, size);
        Eigen::VectorXd e(2 * count);
        for (int r = 0; r < count; ++r) {
          const PlainNetwork::PASS pass = plain.Forward(t.Inputs(r));
          for (int j = 0; j < 2; ++j) {
            const std::vector<double> row =
                plain.Backward(pass, {j == 0 ? 1.0 : 0.0, j == 1 ? 1.0 : 0.0});
            for (Eigen::Index i = 0; i < size; ++i)
              J(2 * r + j, i) = row[i];
            e(2 * r + j) = t.Targets(r)[j] - pass.Out.back()[j];
          }
        }
        const double before = SquaredError(plain, t);
        for (;;) {
          const Eigen::MatrixXd A = J.transpose() * J + mu * Eigen::MatrixXd::Identity(size, size);
          const Eigen::VectorXd step = A.fullPivLu().solve(J.transpose() * e);
          std::vector<double> trial = w;
          for (Eigen::Index i = 0; i < size; ++i)
            trial[i] += step(i);
          plain.SetFlat(trial);
          if (SquaredError(plain, t) < before) {
            w = trial;
            mu *= 0.1;
            break;
          }
          mu *= 10;
          ASSERT_LT(mu, 1e10);
        }
        ASSERT_LT(Difference(net, w), 1e-8) << "cycle " << cycle;
      }
      EXPECT_EQ(net.SampleCount, 4.0 * count);
    }
}

TEST(LevenbergMarquardt, KeepsTheWeightsWhenNoStepLowersTheError)
{
  // A network whose answers already equal the targets: every step makes the error larger.
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-1"));
  net.OutputActivation = NILO_ACTIVATION::Linear;
  net.Layers[1].Neurons[0].Weight[0] = 2.0;
  net.Layers[1].Neurons[0].Bias = -1.0; // y = 2x + 1
  const std::vector<double> x = {0.0, 0.5, 1.0}, y = {1.0, 2.0, 3.0};
  NILO_TRAINER trainer(1);
  TRAINING_METHOD_SETTINGS settings;
  settings.Method = TRAINING_METHOD::LevenbergMarquardt;
  ASSERT_EQ(trainer.Cycle(net, {x.data(), y.data(), 3, 1, 1}, {}, settings, {}),
            NILO_CYCLE_END::Done);
  EXPECT_EQ(net.Layers[1].Neurons[0].Weight[0], 2.0);
  EXPECT_EQ(net.Layers[1].Neurons[0].Bias, -1.0);
  EXPECT_EQ(net.Layers[1].Neurons[0].DeltaWeight[0], 0.0);
}

TEST(LevenbergMarquardt, IsRefusedAboveItsWeightLimit)
{
  const TABLE t = MakeTable(5);
  NILO_TRAINER trainer(1);
  for (const auto &[shape, refused] : {std::pair{"2-199-2", false}, std::pair{"2-200-2", true}}) {
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build(shape));
    const int64_t weights = NILO_TRAINER::WeightCount(net);
    EXPECT_EQ(weights > NILO_TRAINER::MaxLevenbergMarquardtWeights, refused) << weights;
    const std::vector<double> before = PlainNetwork(net).Flat();
    EXPECT_EQ(Cycle(trainer, net, t, TRAINING_METHOD::LevenbergMarquardt, {}),
              refused ? NILO_CYCLE_END::Refused : NILO_CYCLE_END::Done);
    EXPECT_EQ(PlainNetwork(net).Flat() == before, refused) << shape;
    // The other methods take any network.
    EXPECT_EQ(Cycle(trainer, net, t, TRAINING_METHOD::Rprop, TableOrder(5)), NILO_CYCLE_END::Done);
  }
}

// ---- Threads, seeds and stops ----

// Everything the methods write: weights, biases and their last changes, and SampleCount.
std::vector<double> Written(const NILO_NETWORK &net)
{
  std::vector<double> s{net.SampleCount};
  for (size_t L = 1; L < net.Layers.size(); ++L)
    for (const NILO_NEURON &n : net.Layers[L].Neurons) {
      for (int k = 0; k < n.InputCount; ++k)
        s.insert(s.end(), {n.Weight[k], n.DeltaWeight[k]});
      s.insert(s.end(), {n.Bias, n.DeltaBias});
    }
  return s;
}

constexpr TRAINING_METHOD AllMethods[] = {TRAINING_METHOD::Online, TRAINING_METHOD::Rprop,
                                          TRAINING_METHOD::Adam,
                                          TRAINING_METHOD::LevenbergMarquardt};

TEST(Trainer, GivesTheSameWeightsOnAnyNumberOfCores)
{
  // 1-20-20-1 has 481 weights: four chunks of the descent on 1,000 rows, four of the Jacobian
  // and seven blocks of JᵀJ, so that every part is shared out.
  std::vector<double> x, y;
  for (int r = 0; r < 1000; ++r) {
    x.push_back(r / 1000.0);
    y.push_back(0.5 + 0.4 * std::sin(9.0 * r / 1000.0));
  }
  const NILO_ROWS rows{x.data(), y.data(), 1000, 1, 1};
  for (const TRAINING_METHOD method : AllMethods) {
    SCOPED_TRACE(int(method));
    TRAINING_METHOD_SETTINGS settings;
    settings.Method = method;
    settings.AdamBatch = 400; // two chunks in a batch
    std::vector<double> first;
    for (int threads : {1, 2, 3, 8, 1}) {
      NILO_NETWORK net;
      Start(net, "1-20-20-1", AllActivations[3], 5);
      NILO_TRAINER trainer(threads);
      EXPECT_EQ(trainer.Threads(), threads);
      for (int cycle = 0; cycle < 3; ++cycle)
        ASSERT_EQ(trainer.Cycle(net, rows, TableOrder(1000), settings, {}), NILO_CYCLE_END::Done);
      if (first.empty())
        first = Written(net);
      else
        EXPECT_EQ(Written(net), first) << threads << " threads";
    }
  }
}

TEST(Trainer, AsksToGoOnOftenAndStopsAtOnce)
{
  const TABLE t = MakeTable(1000);
  for (const TRAINING_METHOD method : AllMethods)
    for (int threads : {1, 3}) {
      SCOPED_TRACE(testing::Message() << int(method) << " threads " << threads);
      TRAINING_METHOD_SETTINGS settings;
      settings.Method = method;
      NILO_NETWORK net;
      Start(net, "2-6-2", AllActivations[3], 3);
      NILO_TRAINER trainer(threads);
      // A whole cycle: asked before its first step and once per 256 rows the caller took.
      int asked = 0;
      NILO_CYCLE_WATCH watch;
      watch.KeepGoing = [&] { return ++asked, true; };
      ASSERT_EQ(trainer.Cycle(net, t.Rows(), TableOrder(t.Count), settings, watch),
                NILO_CYCLE_END::Done);
      if (threads == 1) {
        EXPECT_GE(asked,
                  1 + (t.Count + NILO_TRAINER::RowsPerCheck - 1) / NILO_TRAINER::RowsPerCheck);
      }
      const int perCycle = asked;

      // A no at any of those checks ends the cycle there: never asked again, and the weights
      // those of the last whole update (none yet for the full-batch methods). How many checks
      // the calling thread makes beside others varies, but the first always comes first.
      // (Levenberg–Marquardt's checks per cycle vary with the trials a step takes.)
      const bool fixedChecks = method != TRAINING_METHOD::LevenbergMarquardt;
      for (int stopAt : {1, 2, 3, fixedChecks ? perCycle : 4}) {
        if (threads > 1 && stopAt > 1)
          continue;
        const std::vector<double> before = Written(net);
        asked = 0;
        watch.KeepGoing = [&] { return ++asked < stopAt; };
        EXPECT_EQ(trainer.Cycle(net, t.Rows(), TableOrder(t.Count), settings, watch),
                  NILO_CYCLE_END::Stopped);
        EXPECT_EQ(asked, stopAt);
        const double steps = net.SampleCount - before[0];
        if (method == TRAINING_METHOD::Online) {
          EXPECT_EQ(steps, stopAt - 1);
        } else if (method == TRAINING_METHOD::Adam) {
          EXPECT_EQ(std::fmod(steps, settings.AdamBatch), 0.0);
          EXPECT_LT(steps, t.Count);
        } else {
          EXPECT_EQ(Written(net), before) << stopAt;
        }
      }
    }
}

// What the watch sees of the network is the weights of an update: a trial step of
// Levenberg–Marquardt asks only KeepGoingOnTrial, which ends the cycle as KeepGoing does, the
// weights taken back.
TEST(LevenbergMarquardt, AsksOnlyWhetherToGoOnWhileItsTrialStepStands)
{
  const TABLE t = MakeTable(2000);
  TRAINING_METHOD_SETTINGS settings;
  settings.Method = TRAINING_METHOD::LevenbergMarquardt;
  NILO_NETWORK net;
  Start(net, "2-6-2", AllActivations[3], 3);
  NILO_TRAINER trainer(1);
  const std::vector<double> before = Written(net);
  int seen = 0, trials = 0;
  NILO_CYCLE_WATCH watch;
  watch.KeepGoing = [&] {
    EXPECT_EQ(Written(net), before);
    return ++seen, true;
  };
  watch.KeepGoingOnTrial = [&] { return ++trials, true; };
  ASSERT_EQ(trainer.Cycle(net, t.Rows(), TableOrder(t.Count), settings, watch),
            NILO_CYCLE_END::Done);
  EXPECT_GT(seen, 0);
  EXPECT_GE(trials, t.Count / NILO_TRAINER::RowsPerCheck);
  EXPECT_NE(Written(net), before);

  const std::vector<double> after = Written(net);
  watch.KeepGoing = [] { return true; };
  watch.KeepGoingOnTrial = [] { return false; };
  EXPECT_EQ(trainer.Cycle(net, t.Rows(), TableOrder(t.Count), settings, watch),
            NILO_CYCLE_END::Stopped);
  EXPECT_EQ(Written(net), after);
}

TEST(Trainer, LeavesNetworksWithNothingToLearnAsTheyAre)
{
  // No layers, one layer, and an empty output layer: nothing to learn, nothing read out of range.
  // A hidden layer of no neurons leaves the output neuron its bias, which every method moves.
  const TABLE t = MakeTable(10);
  for (const TRAINING_METHOD method : AllMethods)
    for (const auto &[shape, learns] : {std::pair{"", false}, std::pair{"3", false},
                                        std::pair{"1-3-0", false}, std::pair{"2-x-1", true}}) {
      SCOPED_TRACE(testing::Message() << int(method) << " " << shape);
      NILO_NETWORK net;
      net.Build(shape);
      const std::vector<double> before = Written(net);
      NILO_TRAINER trainer(2);
      TRAINING_METHOD_SETTINGS settings;
      settings.Method = method;
      EXPECT_EQ(trainer.Cycle(net, t.Rows(), TableOrder(t.Count), settings, {}),
                NILO_CYCLE_END::Done);
      const std::vector<double> after = Written(net);
      EXPECT_EQ(std::vector<double>(after.begin() + 1, after.end()) !=
                    std::vector<double>(before.begin() + 1, before.end()),
                learns);
    }
}

TEST(Trainer, OnlineStepsFollowTheOrder)
{
  const TABLE t = MakeTable(40);
  std::vector<int> order = TableOrder(t.Count);
  std::rotate(order.begin(), order.begin() + 17, order.end());
  NILO_NETWORK net, reference;
  Start(net, "2-5-2", AllActivations[0], 9);
  reference.CopyFrom(net);
  NILO_TRAINER trainer(1);
  std::vector<double> errors;
  NILO_CYCLE_WATCH watch;
  watch.Errors = [&](double sum, int rows) {
    EXPECT_EQ(rows, 1);
    errors.push_back(sum);
  };
  ASSERT_EQ(trainer.Cycle(net, t.Rows(), order, {}, watch), NILO_CYCLE_END::Done);
  NILO_DATA input(2), target(2), output;
  for (size_t i = 0; i < order.size(); ++i) {
    const int r = order[i];
    input.Set(0, t.X[2 * r]);
    input.Set(1, t.X[2 * r + 1]);
    target.Set(0, t.Y[2 * r]);
    target.Set(1, t.Y[2 * r + 1]);
    reference.Compute(input, output);
    EXPECT_EQ(errors[i], std::fabs(t.Y[2 * r] - output.Get(0)));
    reference.Learn(input, target, 1);
  }
  EXPECT_EQ(Written(net), Written(reference));
}

// ---- Activations in the forward pass ----

TEST(Activations, EachLayerComputesItsOwn)
{
  // 1-1-1 with output weight 1 and bias 0: a linear output shows the hidden neuron's f(s) for
  // s = w·x - b; a 1-1 network shows the output layer's.
  const NILO_ACTIVATION all[] = {NILO_ACTIVATION::Logistic, NILO_ACTIVATION::Tanh,
                                 NILO_ACTIVATION::ReLU, NILO_ACTIVATION::Linear};
  for (const NILO_ACTIVATION activation : all)
    for (double s : {-800.0, -30.0, -2.5, -0.3, -1e-9, 0.0, 1e-9, 0.7, 4.0, 25.0, 800.0}) {
      SCOPED_TRACE(testing::Message() << int(activation) << " s " << s);
      const double expected = ReferenceActivation(activation, s);
      NILO_NETWORK hidden;
      ASSERT_TRUE(hidden.Build("1-1-1"));
      hidden.HiddenActivation = activation;
      hidden.OutputActivation = NILO_ACTIVATION::Linear;
      hidden.Layers[1].Neurons[0].Weight[0] = 2.0;
      hidden.Layers[1].Neurons[0].Bias = 2.0 * 0.5 - s; // w·x - b = s at x = 0.5
      hidden.Layers[2].Neurons[0].Weight[0] = 1.0;
      hidden.Layers[2].Neurons[0].Bias = 0.0;
      NILO_DATA input(1), output;
      input.Set(0, 0.5);
      hidden.Compute(input, output);
      const double tolerance = 5e-16 * std::max(1.0, std::fabs(expected)); // 2 ulp of 1
      EXPECT_NEAR(output.Get(0), expected, tolerance);
      EXPECT_EQ(hidden.Layers[1].Neurons[0].Output, output.Get(0));

      NILO_NETWORK single;
      ASSERT_TRUE(single.Build("1-1"));
      single.OutputActivation = activation;
      single.Layers[1].Neurons[0].Weight[0] = 2.0;
      single.Layers[1].Neurons[0].Bias = 2.0 * 0.5 - s;
      single.Compute(input, output);
      EXPECT_NEAR(output.Get(0), expected, tolerance);
    }
}

TEST(Activations, SurviveBuildClearAndCopy)
{
  NILO_NETWORK net;
  net.HiddenActivation = NILO_ACTIVATION::ReLU;
  net.OutputActivation = NILO_ACTIVATION::Linear;
  net.Initialization = NILO_INITIALIZATION::NguyenWidrow;
  ASSERT_TRUE(net.Build("1-4-1"));
  net.Clear();
  NILO_NETWORK copy;
  copy.CopyFrom(net);
  for (const NILO_NETWORK *n : {&net, &copy}) {
    EXPECT_EQ(n->HiddenActivation, NILO_ACTIVATION::ReLU);
    EXPECT_EQ(n->OutputActivation, NILO_ACTIVATION::Linear);
    EXPECT_EQ(n->Initialization, NILO_INITIALIZATION::NguyenWidrow);
  }
}

// ---- Nguyen–Widrow ----

TEST(NguyenWidrow, ScalesTheHiddenLayersDrawsAndKeepsTheOutputLayers)
{
  for (const char *shape : {"1-8-1", "3-5-4-2"}) {
    SCOPED_TRACE(shape);
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build(shape));
    net.Initialization = NILO_INITIALIZATION::NguyenWidrow;
    SeedRandomWeights(99);
    net.RandomizeWeights();
    // The same draws from the same seed, in the same order: weights, then the bias.
    SeedRandomWeights(99);
    for (int L = 1; L < net.LayerCount; ++L) {
      const NILO_LAYER &layer = net.Layers[L];
      const double beta = 0.7 * std::pow(layer.NeuronCount, 1.0 / layer.InputCount);
      for (const NILO_NEURON &n : layer.Neurons) {
        std::vector<double> w(n.InputCount);
        for (double &v : w)
          v = RandomWeight();
        double bias = RandomWeight();
        if (L < net.LayerCount - 1) {
          double length = 0;
          for (double v : w)
            length += v * v;
          for (double &v : w)
            v *= beta / std::sqrt(length);
          bias *= beta;
        }
        double ourLength = 0;
        for (int k = 0; k < n.InputCount; ++k) {
          EXPECT_NEAR(n.Weight[k], w[k], 1e-15 * beta);
          EXPECT_EQ(n.DeltaWeight[k], 0.0);
          ourLength += n.Weight[k] * n.Weight[k];
        }
        EXPECT_NEAR(n.Bias, bias, 1e-15 * beta);
        if (L < net.LayerCount - 1) {
          EXPECT_NEAR(std::sqrt(ourLength), beta, 1e-12);
        }
      }
    }
  }
}

} // namespace
