#include "NiloMethods.h"

#include "Kernels.h"

#include <Eigen/Dense>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

constexpr int Lanes = NILO_LANES;

// ---- Worker threads ----

// Threads that run the tasks of one call side by side, the calling thread among them.
class WORKERS
{
public:
  explicit WORKERS(int count) : Count(std::max(count, 1)) {}
  ~WORKERS()
  {
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Quit = true;
    }
    Wake.notify_all();
    for (std::thread &thread : Threads)
      thread.join();
  }
  int Size() const { return Count; }

  // Runs work(task, worker) for the tasks 0 … tasks-1, worker 0 being this thread, which asks
  // keepGoing after each task it ran; once that says no, no other task starts and Run returns
  // false when the tasks under way are done.
  bool Run(int tasks, const std::function<void(int, int)> &work,
           const std::function<bool()> &keepGoing)
  {
    const auto going = [&keepGoing] { return !keepGoing || keepGoing(); };
    if (tasks <= 1 || Count == 1) {
      for (int task = 0; task < tasks; ++task) {
        work(task, 0);
        if (!going())
          return false;
      }
      return true;
    }
    if (Threads.empty())
      for (int worker = 1; worker < Count; ++worker)
        Threads.emplace_back([this, worker] { Serve(worker); });
    {
      std::lock_guard<std::mutex> lock(Mutex);
      Work = &work;
      Tasks = tasks;
      Next = 0;
      Abort = false;
      Pending = Count - 1;
      ++Round;
    }
    Wake.notify_all();
    bool kept = true;
    for (int task; (task = Next.fetch_add(1)) < tasks;) {
      work(task, 0);
      if (!going()) {
        Abort = true;
        kept = false;
        break;
      }
    }
    std::unique_lock<std::mutex> lock(Mutex);
    Finished.wait(lock, [this] { return Pending == 0; });
    return kept;
  }

private:
  void Serve(int worker)
  {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(Mutex);
        Wake.wait(lock, [&] { return Quit || Round != seen; });
        if (Quit)
          return;
        seen = Round;
      }
      for (int task; !Abort && (task = Next.fetch_add(1)) < Tasks;)
        (*Work)(task, worker);
      std::lock_guard<std::mutex> lock(Mutex);
      if (--Pending == 0)
        Finished.notify_one();
    }
  }

  const int Count;
  std::vector<std::thread> Threads;
  std::mutex Mutex;
  std::condition_variable Wake, Finished;
  uint64_t Round = 0;
  bool Quit = false;
  int Pending = 0; // threads beside the caller still in this round
  const std::function<void(int, int)> *Work = nullptr;
  int Tasks = 0;
  std::atomic<int> Next = 0;
  std::atomic<bool> Abort = false;
};

// ---- The network's numbers in one flat vector ----

// A flat vector holds, for each layer from 1 up, its weights and then its biases in the layer's
// own lane layout (padding lanes included), so that a descent and a method's memory of each
// weight line up with the network's arrays.
struct LAYOUT {
  struct SEGMENT {
    size_t Weights = 0, Bias = 0; // where the layer's arrays start
  };
  std::vector<SEGMENT> Layers; // by layer; element 0 unused
  size_t Size = 0;
  // The flat index of every weight and bias, neuron by neuron (weights in input order, then the
  // bias): the columns of the Jacobian.
  std::vector<size_t> Live;
  std::vector<int> Shape; // neurons and inputs of every layer: the network it was made for
};

std::vector<int> ShapeOf(const NILO_NETWORK &net)
{
  std::vector<int> shape;
  for (const NILO_LAYER &layer : net.Layers)
    shape.insert(shape.end(), {layer.NeuronCount, layer.InputCount});
  return shape;
}

LAYOUT LayoutOf(const NILO_NETWORK &net)
{
  LAYOUT layout;
  layout.Layers.resize(net.Layers.size());
  layout.Shape = ShapeOf(net);
  for (int L = 1; L < net.LayerCount; ++L) {
    const NILO_LAYER &layer = net.Layers[L];
    const size_t lanes = static_cast<size_t>(layer.BlockCount) * Lanes;
    LAYOUT::SEGMENT &segment = layout.Layers[L];
    segment.Weights = layout.Size;
    segment.Bias = segment.Weights + lanes * layer.InputCount;
    layout.Size = segment.Bias + lanes;
    for (int n = 0; n < layer.NeuronCount; ++n) {
      const size_t block =
          segment.Weights + static_cast<size_t>(n / Lanes) * Lanes * layer.InputCount;
      for (int k = 0; k < layer.InputCount; ++k)
        layout.Live.push_back(block + static_cast<size_t>(k) * Lanes + n % Lanes);
      layout.Live.push_back(segment.Bias + n);
    }
  }
  return layout;
}

// f(values, changes, flat, count) for the weights and for the biases of every layer from 1 up:
// the layer's array, the array of its last changes, and where the array sits in a flat vector.
template <class F> void ForEachArray(NILO_NETWORK &net, const LAYOUT &layout, F f)
{
  for (int L = 1; L < net.LayerCount; ++L) {
    NILO_LAYER &layer = net.Layers[L];
    const size_t lanes = static_cast<size_t>(layer.BlockCount) * Lanes;
    f(layer.Weights.Data(), layer.DeltaWeights.Data(), layout.Layers[L].Weights,
      lanes * layer.InputCount);
    f(layer.Bias.Data(), layer.DeltaBias.Data(), layout.Layers[L].Bias, lanes);
  }
}

// ---- One row's passes ----

// The sums, outputs and deltas of one row's passes, layer by layer in lanes, the error sums of
// a layer, and for Levenberg–Marquardt one row's descent (a row of the Jacobian). One per worker.
struct PASS {
  std::vector<NILO_ARRAY> Sum, Output, Delta;
  NILO_ARRAY Error;
  std::vector<double> Descent;

  void Allocate(const NILO_NETWORK &net, const LAYOUT &layout, bool jacobian)
  {
    Sum.resize(net.Layers.size());
    Output.resize(net.Layers.size());
    Delta.resize(net.Layers.size());
    int widest = 0;
    for (size_t L = 0; L < net.Layers.size(); ++L) {
      const size_t lanes = static_cast<size_t>(net.Layers[L].BlockCount) * Lanes;
      Sum[L].Allocate(lanes);
      Output[L].Allocate(lanes);
      Delta[L].Allocate(lanes);
      widest = std::max(widest, net.Layers[L].NeuronCount);
    }
    Error.Allocate(widest);
    Descent.assign(jacobian ? layout.Size : 0, 0.0);
  }
};

double Target(const NILO_ROWS &rows, int row, int output)
{
  return output < rows.Targets ? rows.Y[static_cast<size_t>(row) * rows.Targets + output] : 0.0;
}

// The forward pass of one row: Sum and Output of every layer (layer 0: the inputs).
void Forward(const NILO_NETWORK &net, const NILO_ROWS &rows, int row, PASS &pass)
{
  double *input = pass.Output[0].Data();
  for (int k = 0; k < net.Layers[0].NeuronCount; ++k)
    input[k] = k < rows.Inputs ? rows.X[static_cast<size_t>(row) * rows.Inputs + k] : 0.0;
  for (int L = 1; L < net.LayerCount; ++L) {
    const NILO_LAYER &layer = net.Layers[L];
    ForwardLayer(layer.Weights.Data(), layer.InputCount, layer.BlockCount,
                 pass.Output[L - 1].Data(), layer.Bias.Data(), pass.Sum[L].Data(),
                 pass.Output[L].Data(), net.ActivationOf(L));
  }
}

// Back-propagation from the output layer's Delta, which the caller has set: adds the row's
// descent to `descent` (flat), every hidden Delta being f'(Sum) × Σj Delta_j × Weight_j[n].
void Backward(const NILO_NETWORK &net, const LAYOUT &layout, PASS &pass, double *descent)
{
  for (int L = net.LayerCount - 1; L >= 1; --L) {
    const NILO_LAYER &layer = net.Layers[L];
    const NILO_LAYER &below = net.Layers[L - 1];
    const bool hidden = L >= 2 && below.NeuronCount > 0;
    if (hidden && layer.NeuronCount == 0)
      std::fill(pass.Error.Data(), pass.Error.Data() + below.NeuronCount, 0.0);
    DescentLayer(layer.Weights.Data(), descent + layout.Layers[L].Weights,
                 descent + layout.Layers[L].Bias, pass.Delta[L].Data(), pass.Output[L - 1].Data(),
                 layer.InputCount, layer.BlockCount, layer.NeuronCount,
                 hidden ? pass.Error.Data() : nullptr);
    if (hidden)
      for (int n = 0; n < below.NeuronCount; ++n)
        pass.Delta[L - 1][n] =
            Derivative(net.HiddenActivation, pass.Sum[L - 1][n], pass.Output[L - 1][n]) *
            pass.Error[n];
  }
}

// What the forward passes of some rows add up to.
struct ROW_ERRORS {
  double Absolute = 0; // |target - answer| of the first output
  double Squared = 0;  // (target - answer)² of every output
};

// The output layer's Delta = f'(Sum) × (target - output) for one row, and the row's errors.
ROW_ERRORS OutputDeltas(const NILO_NETWORK &net, const NILO_ROWS &rows, int row, PASS &pass)
{
  const int last = net.LayerCount - 1;
  const NILO_LAYER &layer = net.Layers[last];
  ROW_ERRORS errors;
  for (int n = 0; n < layer.NeuronCount; ++n) {
    const double o = pass.Output[last][n], e = Target(rows, row, n) - o;
    pass.Delta[last][n] = Derivative(net.OutputActivation, pass.Sum[last][n], o) * e;
    errors.Squared += e * e;
    if (n == 0)
      errors.Absolute = std::fabs(e);
  }
  return errors;
}

} // namespace

// ---- The trainer ----

struct NILO_TRAINER::STATE {
  explicit STATE(int threads) : Workers(threads) {}

  WORKERS Workers;
  std::vector<PASS> Passes; // one per worker
  LAYOUT Layout;
  TRAINING_METHOD Method = TRAINING_METHOD::Online;

  // The descent of a set of rows, its errors, and one slot per chunk of a wave.
  std::vector<double> Total;
  std::vector<std::vector<double>> Partials;
  std::vector<ROW_ERRORS> PartialErrors;

  // RPROP (iRprop−): each weight's step and the descent of the cycle before.
  std::vector<double> Steps, Previous;
  // Adam: the moments of each weight's gradient and the updates made.
  std::vector<double> FirstMoment, SecondMoment;
  double Updates = 0;
  // Levenberg–Marquardt: the damping, JᵀJ (lower triangle) and Jᵀe over all rows, the weights
  // before a trial step, and one chunk of the Jacobian (transposed: a column per row).
  double Damping = 0;
  Eigen::MatrixXd Normal, Damped, JacobianT;
  Eigen::VectorXd Gradient, Before, Residuals, Trial;

  // Makes everything fit `net` and forgets the methods' memory when the network's shape or
  // the method changed since the last cycle.
  void Prepare(const NILO_NETWORK &net, TRAINING_METHOD method)
  {
    if (ShapeOf(net) == Layout.Shape && method == Method && !Passes.empty())
      return;
    Layout = LayoutOf(net);
    Method = method;
    Passes.clear();
    Passes.resize(Workers.Size());
    for (PASS &pass : Passes)
      pass.Allocate(net, Layout, method == TRAINING_METHOD::LevenbergMarquardt);
    Total.assign(Layout.Size, 0.0);
    Forget();
  }

  // Only the method's own memory takes room: on a large network each array is large.
  void Forget()
  {
    const size_t rprop = Method == TRAINING_METHOD::Rprop ? Layout.Size : 0;
    const size_t adam = Method == TRAINING_METHOD::Adam ? Layout.Size : 0;
    Steps.assign(rprop, RpropFirstStep);
    Previous.assign(rprop, 0.0);
    FirstMoment.assign(adam, 0.0);
    SecondMoment.assign(adam, 0.0);
    Updates = 0;
    Damping = FirstDamping;
  }

  // Rows of a chunk of the descent: about a million weights' worth of work between two checks
  // (a few milliseconds), fixed by the network so that the chunks never depend on the cores.
  int ChunkRows() const
  {
    return static_cast<int>(
        std::clamp<size_t>((size_t(1) << 20) / std::max<size_t>(Layout.Size, 1), 1, RowsPerCheck));
  }

  // Chunks worked in one go: each needs a flat vector of its own, at most 256 MB in all.
  int WaveOf(int chunks) const
  {
    const size_t budget = (size_t(256) << 20) / sizeof(double) / std::max<size_t>(Layout.Size, 1);
    return static_cast<int>(std::max<size_t>(1, std::min(budget, size_t(chunks))));
  }

  bool Descent(const NILO_NETWORK &net, const NILO_ROWS &rows, std::span<const int> subset,
               const NILO_CYCLE_WATCH &watch, ROW_ERRORS &errors);
  bool Errors(const NILO_NETWORK &net, const NILO_ROWS &rows, const NILO_CYCLE_WATCH &watch,
              ROW_ERRORS &errors);
  NILO_CYCLE_END Online(NILO_NETWORK &net, const NILO_ROWS &rows, std::span<const int> order,
                        const NILO_CYCLE_WATCH &watch);
  NILO_CYCLE_END Rprop(NILO_NETWORK &net, const NILO_ROWS &rows, const NILO_CYCLE_WATCH &watch);
  NILO_CYCLE_END Adam(NILO_NETWORK &net, const NILO_ROWS &rows, std::span<const int> order,
                      int batch, const NILO_CYCLE_WATCH &watch);
  NILO_CYCLE_END LevenbergMarquardt(NILO_NETWORK &net, const NILO_ROWS &rows,
                                    const NILO_CYCLE_WATCH &watch);

  static constexpr double RpropFirstStep = 0.1, RpropMinStep = 1e-6, RpropMaxStep = 50.0;
  static constexpr double RpropGrow = 1.2, RpropShrink = 0.5;
  static constexpr double AdamBeta1 = 0.9, AdamBeta2 = 0.999, AdamEpsilon = 1e-8;
  static constexpr double FirstDamping = 1e-3, MinDamping = 1e-20, MaxDamping = 1e10;
};

// Total = Σ over the rows of `subset` of each row's descent, in fixed chunks of ChunkRows rows,
// each summed in row order from zero and added to the total in chunk order; the chunks of a
// wave are worked side by side, as the cores take them. `errors` gets the rows' errors, added
// the same way.
bool NILO_TRAINER::STATE::Descent(const NILO_NETWORK &net, const NILO_ROWS &rows,
                                  std::span<const int> subset, const NILO_CYCLE_WATCH &watch,
                                  ROW_ERRORS &errors)
{
  const int chunkRows = ChunkRows();
  const int count = static_cast<int>(subset.size());
  const int chunks = (count + chunkRows - 1) / chunkRows;
  const int wave = WaveOf(chunks);
  if (static_cast<int>(Partials.size()) < wave)
    Partials.resize(wave);
  PartialErrors.resize(std::max<size_t>(PartialErrors.size(), wave));
  std::fill(Total.begin(), Total.end(), 0.0);
  errors = {};
  for (int first = 0; first < chunks; first += wave) {
    const int tasks = std::min(wave, chunks - first);
    const bool kept = Workers.Run(
        tasks,
        [&](int task, int worker) {
          std::vector<double> &partial = Partials[task];
          partial.assign(Layout.Size, 0.0);
          ROW_ERRORS sum;
          PASS &pass = Passes[worker];
          const int begin = (first + task) * chunkRows, end = std::min(count, begin + chunkRows);
          for (int i = begin; i < end; ++i) {
            Forward(net, rows, subset[i], pass);
            const ROW_ERRORS row = OutputDeltas(net, rows, subset[i], pass);
            sum.Absolute += row.Absolute;
            sum.Squared += row.Squared;
            Backward(net, Layout, pass, partial.data());
          }
          PartialErrors[task] = sum;
        },
        watch.KeepGoing);
    if (!kept)
      return false;
    for (int task = 0; task < tasks; ++task) {
      const std::vector<double> &partial = Partials[task];
      for (size_t i = 0; i < Layout.Size; ++i)
        Total[i] += partial[i];
      errors.Absolute += PartialErrors[task].Absolute;
      errors.Squared += PartialErrors[task].Squared;
      if (watch.Errors)
        watch.Errors(PartialErrors[task].Absolute,
                     std::min(count, (first + task + 1) * chunkRows) - (first + task) * chunkRows);
    }
  }
  return true;
}

// The errors of every row's forward pass, in the same fixed chunks added in chunk order.
bool NILO_TRAINER::STATE::Errors(const NILO_NETWORK &net, const NILO_ROWS &rows,
                                 const NILO_CYCLE_WATCH &watch, ROW_ERRORS &errors)
{
  const int chunkRows = ChunkRows();
  const int chunks = (rows.Count + chunkRows - 1) / chunkRows;
  PartialErrors.resize(std::max<size_t>(PartialErrors.size(), chunks));
  const bool kept = Workers.Run(
      chunks,
      [&](int chunk, int worker) {
        ROW_ERRORS sum;
        PASS &pass = Passes[worker];
        const int begin = chunk * chunkRows, end = std::min(rows.Count, begin + chunkRows);
        for (int row = begin; row < end; ++row) {
          Forward(net, rows, row, pass);
          const ROW_ERRORS one = OutputDeltas(net, rows, row, pass);
          sum.Absolute += one.Absolute;
          sum.Squared += one.Squared;
        }
        PartialErrors[chunk] = sum;
      },
      watch.KeepGoing);
  errors = {};
  for (int chunk = 0; chunk < chunks; ++chunk) {
    errors.Absolute += PartialErrors[chunk].Absolute;
    errors.Squared += PartialErrors[chunk].Squared;
  }
  return kept;
}

// On-line back-propagation with momentum: NILO_NETWORK::Learn on each row in the given order.
NILO_CYCLE_END NILO_TRAINER::STATE::Online(NILO_NETWORK &net, const NILO_ROWS &rows,
                                           std::span<const int> order,
                                           const NILO_CYCLE_WATCH &watch)
{
  // The first output of the step's forward pass stays in the output layer after Learn.
  const bool answers = net.LayerCount >= 2 && net.Layers.back().NeuronCount > 0;
  const double *answer = answers ? net.Layers.back().Output.Data() : nullptr;
  NILO_DATA input(rows.Inputs), target(rows.Targets);
  for (const int row : order) {
    if (watch.KeepGoing && !watch.KeepGoing())
      return NILO_CYCLE_END::Stopped;
    for (int k = 0; k < rows.Inputs; ++k)
      input.Set(k, rows.X[static_cast<size_t>(row) * rows.Inputs + k]);
    for (int j = 0; j < rows.Targets; ++j)
      target.Set(j, Target(rows, row, j));
    net.Learn(input, target, 1);
    if (answer && watch.Errors)
      watch.Errors(std::fabs(Target(rows, row, 0) - *answer), 1);
  }
  return NILO_CYCLE_END::Done;
}

// iRprop− (Igel and Hüsken), with g = ∂E/∂w over all rows for E = ½ Σ (target - answer)²:
//   g × g_prev > 0:  step = min(step × 1.2, 50)
//   g × g_prev < 0:  step = max(step × 0.5, 1e-6), and g = 0 (no move, no sign to compare next)
//   change = -sign(g) × step;  w += change;  g_prev = g
// The descent is -g, so its signs compare the same way and the change is +sign(descent) × step.
NILO_CYCLE_END NILO_TRAINER::STATE::Rprop(NILO_NETWORK &net, const NILO_ROWS &rows,
                                          const NILO_CYCLE_WATCH &watch)
{
  std::vector<int> table(rows.Count);
  for (size_t i = 0; i < table.size(); ++i)
    table[i] = static_cast<int>(i);
  ROW_ERRORS errors;
  if (!Descent(net, rows, table, watch, errors))
    return NILO_CYCLE_END::Stopped;
  ForEachArray(net, Layout, [&](double *w, double *changes, size_t flat, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      double descent = Total[flat + i];
      double &step = Steps[flat + i];
      const double trend = descent * Previous[flat + i];
      if (trend > 0)
        step = std::min(step * RpropGrow, RpropMaxStep);
      else if (trend < 0) {
        step = std::max(step * RpropShrink, RpropMinStep);
        descent = 0;
      }
      const double change = descent > 0 ? step : descent < 0 ? -step : 0.0;
      w[i] += change;
      changes[i] = change;
      Previous[flat + i] = descent;
    }
  });
  net.SampleCount += rows.Count;
  return NILO_CYCLE_END::Done;
}

// Adam (Kingma and Ba), with g the mean of ∂E/∂w over a mini-batch and α the learning rate:
//   m = β1 m + (1 - β1) g;  v = β2 v + (1 - β2) g²;  t = t + 1
//   change = -α (m / (1 - β1^t)) / (√(v / (1 - β2^t)) + ε);  w += change
// with β1 = 0.9, β2 = 0.999, ε = 1e-8, the batches taken from the order in turn.
NILO_CYCLE_END NILO_TRAINER::STATE::Adam(NILO_NETWORK &net, const NILO_ROWS &rows,
                                         std::span<const int> order, int batch,
                                         const NILO_CYCLE_WATCH &watch)
{
  const double rate = net.LearningRate;
  for (size_t first = 0; first < order.size(); first += batch) {
    const std::span<const int> subset =
        order.subspan(first, std::min<size_t>(batch, order.size() - first));
    ROW_ERRORS errors;
    if (!Descent(net, rows, subset, watch, errors))
      return NILO_CYCLE_END::Stopped;
    Updates += 1;
    const double meanOf = -1.0 / static_cast<double>(subset.size()); // g = -descent / rows
    const double firstBias = 1.0 - std::pow(AdamBeta1, Updates);
    const double secondBias = 1.0 - std::pow(AdamBeta2, Updates);
    ForEachArray(net, Layout, [&](double *w, double *changes, size_t flat, size_t count) {
      for (size_t i = 0; i < count; ++i) {
        const double g = Total[flat + i] * meanOf;
        double &m = FirstMoment[flat + i], &v = SecondMoment[flat + i];
        m = AdamBeta1 * m + (1.0 - AdamBeta1) * g;
        v = AdamBeta2 * v + (1.0 - AdamBeta2) * g * g;
        const double change = -rate * (m / firstBias) / (std::sqrt(v / secondBias) + AdamEpsilon);
        w[i] += change;
        changes[i] = change;
      }
    });
    net.SampleCount += static_cast<double>(subset.size());
  }
  return NILO_CYCLE_END::Done;
}

// Levenberg–Marquardt, with J the Jacobian of the answers by the weights (a row per row and
// output) and e = target - answer over all rows:
//   (JᵀJ + μI) Δ = Jᵀe, solved by Cholesky;  w + Δ is accepted when Σe² falls, then μ = μ × 0.1;
//   otherwise μ = μ × 10 and the step is tried again, up to μ = 1e10 (then the weights stay).
// μ starts at 0.001 and carries from one cycle to the next. JᵀJ and Jᵀe are summed over fixed
// chunks of rows in chunk order; each chunk's JᵀJ is shared out over the cores by fixed blocks
// of its rows, each block's elements summed in the same order whatever the cores.
NILO_CYCLE_END NILO_TRAINER::STATE::LevenbergMarquardt(NILO_NETWORK &net, const NILO_ROWS &rows,
                                                       const NILO_CYCLE_WATCH &watch)
{
  const int weights = static_cast<int>(Layout.Live.size());
  const int outputs = net.Layers.back().NeuronCount;
  if (weights == 0 || outputs == 0 || rows.Count == 0)
    return NILO_CYCLE_END::Done;
  Normal.setZero(weights, weights);
  Gradient.setZero(weights);
  // Blocks of rows of JᵀJ with about the same number of elements in the lower triangle each,
  // several per core, so that a busy core holds the others up little.
  const int blocks = std::clamp(weights / 32, 1, 64);
  std::vector<int> edges(blocks + 1);
  for (int b = 0; b <= blocks; ++b)
    edges[b] = static_cast<int>(std::lround(weights * std::sqrt(double(b) / blocks)));

  // A chunk of the Jacobian is four pieces of RowsPerCheck rows, worked side by side (each row's
  // columns are its own), then added to JᵀJ by blocks side by side.
  const int pieceRows = RowsPerCheck, chunkRows = 4 * pieceRows;
  const int last = net.LayerCount - 1;
  ROW_ERRORS before;
  PartialErrors.resize(std::max<size_t>(PartialErrors.size(), 4));
  for (int begin = 0; begin < rows.Count; begin += chunkRows) {
    const int count = std::min(chunkRows, rows.Count - begin);
    const int pieces = (count + pieceRows - 1) / pieceRows;
    JacobianT.resize(weights, static_cast<Eigen::Index>(count) * outputs);
    Residuals.resize(static_cast<Eigen::Index>(count) * outputs);
    bool kept = Workers.Run(
        pieces,
        [&](int piece, int worker) {
          PASS &pass = Passes[worker];
          ROW_ERRORS sum;
          for (int r = piece * pieceRows; r < std::min(count, (piece + 1) * pieceRows); ++r) {
            const int row = begin + r;
            Forward(net, rows, row, pass);
            const ROW_ERRORS errors = OutputDeltas(net, rows, row, pass);
            sum.Absolute += errors.Absolute;
            sum.Squared += errors.Squared;
            for (int j = 0; j < outputs; ++j) {
              const Eigen::Index column = static_cast<Eigen::Index>(r) * outputs + j;
              Residuals(column) = Target(rows, row, j) - pass.Output[last][j];
              // d answer_j / d weights: back-propagation from a Delta of f'(Sum) on output j.
              for (int n = 0; n < outputs; ++n)
                pass.Delta[last][n] = n == j ? Derivative(net.OutputActivation, pass.Sum[last][n],
                                                          pass.Output[last][n])
                                             : 0.0;
              std::fill(pass.Descent.begin(), pass.Descent.end(), 0.0);
              Backward(net, Layout, pass, pass.Descent.data());
              for (int i = 0; i < weights; ++i)
                JacobianT(i, column) = pass.Descent[Layout.Live[i]];
            }
          }
          PartialErrors[piece] = sum;
        },
        watch.KeepGoing);
    if (!kept)
      return NILO_CYCLE_END::Stopped;
    for (int piece = 0; piece < pieces; ++piece) {
      before.Absolute += PartialErrors[piece].Absolute;
      before.Squared += PartialErrors[piece].Squared;
      if (watch.Errors)
        watch.Errors(PartialErrors[piece].Absolute,
                     std::min(count, (piece + 1) * pieceRows) - piece * pieceRows);
    }
    kept = Workers.Run(
        blocks,
        [&](int b, int) {
          const int top = edges[b], height = edges[b + 1] - edges[b], width = edges[b + 1];
          Normal.block(top, 0, height, width).noalias() +=
              JacobianT.middleRows(top, height) * JacobianT.topRows(width).transpose();
        },
        watch.KeepGoing);
    if (!kept)
      return NILO_CYCLE_END::Stopped;
    Gradient.noalias() += JacobianT * Residuals;
  }

  // Every weight and bias and its last change in the network, in the columns' order.
  std::vector<double *> values, changes;
  for (int L = 1; L < net.LayerCount; ++L)
    for (NILO_NEURON &neuron : net.Layers[L].Neurons) {
      for (int k = 0; k < neuron.InputCount; ++k) {
        values.push_back(&neuron.Weight[k]);
        changes.push_back(&neuron.DeltaWeight[k]);
      }
      values.push_back(&neuron.Bias);
      changes.push_back(&neuron.DeltaBias);
    }
  Before.resize(weights);
  for (int i = 0; i < weights; ++i)
    Before(i) = *values[i];
  const auto restore = [&] {
    for (int i = 0; i < weights; ++i)
      *values[i] = Before(i);
  };
  NILO_CYCLE_WATCH trial;
  trial.KeepGoing = watch.KeepGoingOnTrial ? watch.KeepGoingOnTrial : watch.KeepGoing;
  for (;;) {
    Damped = Normal;
    Damped.diagonal().array() += Damping;
    const Eigen::LLT<Eigen::MatrixXd, Eigen::Lower> cholesky(Damped);
    if (cholesky.info() == Eigen::Success) {
      Trial = cholesky.solve(Gradient);
      for (int i = 0; i < weights; ++i)
        *values[i] = Before(i) + Trial(i);
      ROW_ERRORS after;
      if (!Errors(net, rows, trial, after)) {
        restore();
        return NILO_CYCLE_END::Stopped;
      }
      if (after.Squared < before.Squared) {
        for (int i = 0; i < weights; ++i)
          *changes[i] = Trial(i);
        Damping = std::max(Damping * 0.1, MinDamping);
        break;
      }
      restore();
    }
    if (Damping >= MaxDamping) {
      for (double *change : changes) // no step makes the error smaller: the weights stay
        *change = 0.0;
      break;
    }
    Damping = std::min(Damping * 10.0, MaxDamping);
  }
  net.SampleCount += rows.Count;
  return NILO_CYCLE_END::Done;
}

int64_t NILO_TRAINER::WeightCount(const NILO_NETWORK &net)
{
  int64_t count = 0;
  for (int L = 1; L < net.LayerCount; ++L)
    count += static_cast<int64_t>(net.Layers[L].NeuronCount) * (net.Layers[L].InputCount + 1);
  return count;
}

NILO_TRAINER::NILO_TRAINER(int threads)
    : State(std::make_unique<STATE>(
          threads > 0 ? threads
                      : std::max(1, static_cast<int>(std::thread::hardware_concurrency()))))
{
}

NILO_TRAINER::~NILO_TRAINER() = default;

int NILO_TRAINER::Threads() const
{
  return State->Workers.Size();
}

void NILO_TRAINER::Reset()
{
  State->Forget();
}

NILO_CYCLE_END NILO_TRAINER::Cycle(NILO_NETWORK &net, const NILO_ROWS &rows,
                                   std::span<const int> order,
                                   const TRAINING_METHOD_SETTINGS &settings,
                                   const NILO_CYCLE_WATCH &watch)
{
  if (settings.Method == TRAINING_METHOD::LevenbergMarquardt &&
      WeightCount(net) > MaxLevenbergMarquardtWeights)
    return NILO_CYCLE_END::Refused;
  STATE &state = *State;
  if (net.LayerCount < 2 || settings.Method == TRAINING_METHOD::Online)
    return state.Online(net, rows, order, watch); // Learn leaves a network of one layer as it is
  if (rows.Count == 0)
    return NILO_CYCLE_END::Done;
  state.Prepare(net, settings.Method);
  if (watch.KeepGoing && !watch.KeepGoing())
    return NILO_CYCLE_END::Stopped;
  switch (settings.Method) {
  case TRAINING_METHOD::Rprop:
    return state.Rprop(net, rows, watch);
  case TRAINING_METHOD::Adam:
    return state.Adam(net, rows, order, std::max(settings.AdamBatch, 1), watch);
  case TRAINING_METHOD::LevenbergMarquardt:
    return state.LevenbergMarquardt(net, rows, watch);
  case TRAINING_METHOD::Online:
    break;
  }
  return NILO_CYCLE_END::Done;
}
