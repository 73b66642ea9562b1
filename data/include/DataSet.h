// The work behind the window's data, evaluation and training buttons, free of any window
// toolkit: the handlers pass texts in, show the returned messages and refresh their views.
// All texts are Windows-1250 bytes.
#pragma once

#include "Grid.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class NILO_NETWORK;

// The most points one generation makes (sweep or data file).
constexpr int MaxDataPoints = 1000000;

struct GENERATION_RESULT {
  std::string Message; // to show in a message box before going on; empty when none
  bool Normalize;      // go on with NormalizeTable and the evaluation
  bool TableKept;      // the data file could not be opened or read: the table is as it was
};

// Lays out the seven columns and fills "X" and "Y" from the formula swept over from..to by step,
// or from the file named after "file=" (relative names against the current folder).
// `fileSystemName` turns the Windows-1250 name from the formula into the name to open
// (the window passes its converter; by default the bytes are used as they are).
// A sweep that would not end (a step not above 0, or one lost below x's precision) or that
// would make more than MaxDataPoints points is refused or cut short with a message, and so is
// a longer data file (its first MaxDataPoints rows stay); Normalize is false only after a
// calculator error. A data file that cannot be opened (missing, or not a regular file) or that
// breaks off (a read error, or a line over a megabyte) leaves the table as it was, with TableKept.
GENERATION_RESULT
GenerateData(StringGridData &grid, const std::string &formula, const std::string &from,
             const std::string &to, const std::string &step,
             const std::function<std::string(const std::string &)> &fileSystemName = {});
// Fills "X norm" and "Y norm" from "X" and "Y".
void NormalizeTable(StringGridData &grid);

// False for the empty data set that a generation without a point leaves: one data row whose X
// and Y are empty. A run refuses such a table with NoDataMessage: its normalised cells read 0.
bool TableHasData(const StringGridData &grid);
inline constexpr const char *NoDataMessage = "Tabulka neobsahuje \x9E\xE1"
                                             "dn\xE1 data.";

// Why a shape text cannot become a network that learns y = f(x): too large to build, or not an
// input and an output layer with no layer of less than one neuron between (a first layer wider
// than 1 is allowed: its other inputs read 0). Empty when it can.
std::string ShapeProblem(const std::string &shape);
inline constexpr const char *NetworkTooLargeMessage = "S\xED\x9D je p\xF8\xEDli\x9A velk\xE1.";

// The cycle count of a run: a whole number from 0 to 2147483647 in plain digits. False, with
// `cycles` unchanged, for any other text (BadCycleCountMessage says so).
bool CycleCountIn(const std::string &text, int &cycles);
inline constexpr const char *BadCycleCountMessage =
    "Po\xE8"
    "et cykl\xF9 mus\xED b\xFDt cel\xE9 \xE8\xEDslo od 0 do 2147483647.";

// The settings of an experiment beside the network's own learning rate and momentum.
struct EXPERIMENT {
  double TestShare = 0;         // percent of the data rows held out of training, 0 <= share < 100
  double Goal = 0;              // > 0: a run ends once the training rows' error falls to it
  std::optional<uint32_t> Seed; // the start-over draws the weights from it; none: a fresh draw
  bool operator==(const EXPERIMENT &) const = default;
};

// The settings as the window's boxes give them ("Rychlost učení", "Moment", "Testovací data %",
// "Cílová chyba"): numbers with "." or ",", the goal empty for none. Sets `net`'s rate and
// momentum and `experiment`'s share and goal (its seed is left as it is) and returns the empty
// text; or returns the message naming the first box that holds no valid value (Windows-1250),
// changing nothing.
struct EXPERIMENT_TEXTS {
  std::string Rate, Momentum, TestShare, Goal;
};
std::string ReadExperiment(const EXPERIMENT_TEXTS &texts, NILO_NETWORK &net,
                           EXPERIMENT &experiment);
// The texts of the settings as the boxes show them; the defaults give "0.1", "0.5", "0", "".
EXPERIMENT_TEXTS ExperimentTexts(const NILO_NETWORK &net, const EXPERIMENT &experiment);

// The data rows held out for `share` percent of a table of `rowCount` rows: element `row` is 1
// for a test row (element 0, the header row, is 0); empty when no row is held out. The share of
// the data rows rounded, at least one row for a share above 0 and at least one row left to train
// on. Drawn by a generator of fixed seed: the same count and share always give the same rows,
// and a larger share keeps those of a smaller one.
using TEST_ROWS = std::vector<char>;
TEST_ROWS ChooseTestRows(int rowCount, double share);

struct EVALUATION_RESULT {
  std::string LabelChyba;   // "Chyba Y out <mean absolute error>"
  std::string LabelChybaNW; // "Chyba Y norm out <mean absolute normalised error>"
  double NormalisedError;   // that mean absolute normalised error, unrounded
  // With test rows the three above cover the training rows, and these the test rows:
  // "Test: Chyba Y out <e>, Chyba Y norm out <e>" (empty without test rows) and its second mean.
  std::string LabelTest;
  double TestNormalisedError = 0;
};
// Where the evaluation writes the network's answers: the three output columns, and the "Y"
// column whose range and numbers "Y out" and "Chyba" are made from.
struct ANSWER_COLUMNS {
  explicit ANSWER_COLUMNS(const StringGridData &grid);
  COLUMN_NUMBERS Y;
  int YNormOut, YOut, Chyba;
};
// Writes the network's answer t for one data row as the evaluation does; returns the signed
// error "Y out" - "Y".
double WriteAnswer(StringGridData &grid, const ANSWER_COLUMNS &columns, int row, double t);

// Runs the network on every data row, writes "Y norm out", "Y out" and "Chyba". A large table
// is split over the cores; the result does not depend on the split to the last bit.
EVALUATION_RESULT EvaluateTable(NILO_NETWORK &net, StringGridData &grid,
                                const TEST_ROWS &testRows = {});
// The NormalisedError that EvaluateTable would give, without writing the table; with test rows
// `testError`, when given, gets their TestNormalisedError.
double MeanNormalisedError(NILO_NETWORK &net, const StringGridData &grid,
                           const TEST_ROWS &testRows = {}, double *testError = nullptr);

// The chart's three series, the table's numbers as its texts show them, ordered by ascending X
// (equal X keep table order): one point per data row, X shared by the series "Y", "Y out" and
// "Chyba".
struct CHART_POINT {
  double X, Y, YOut, Error;
};
using CHART_SERIES = std::vector<CHART_POINT>;
CHART_SERIES ChartSeriesFromTable(const StringGridData &grid);
// The same for the data rows `rows` only.
CHART_SERIES ChartSeriesFromTable(const StringGridData &grid, const std::vector<int> &rows);

// What a training run on another thread shows the one who watches it, between learning steps.
struct TRAINING_WATCH {
  // Read before every learning step, as cheaply as a flag can be read across threads; while it
  // is set, Interrupted runs there and ends the run when it returns false.
  std::atomic<bool> Attention = false;
  std::function<bool()> Interrupted;
  // |"Y norm" - answer| summed over the steps made, the answer being the step's own forward
  // pass, and the number of those steps: the watcher takes and resets them.
  double ErrorSum = 0;
  double ErrorSteps = 0;
};

// What a run takes beside the network and the table.
struct TRAINING_SETTINGS {
  const TEST_ROWS *TestRows = nullptr; // rows never trained on
  double Goal = 0;                     // EXPERIMENT::Goal
  std::optional<uint32_t> Seed;        // a start-over first seeds the weight generator with it
};
enum class TRAINING_END { Done, Stopped, GoalReached };

// One training run of `cycles` cycles (cycles >= 0) over the table's "X norm" / "Y norm"
// columns, the test rows left out. `start` is the "Start" box: read before each learning step
// and cleared after it. `cycleDone(c + 1)` is called after every cycle; when it returns false,
// the run ends there. With a `watch`, the run can also end before any learning step. With a
// goal, the run ends after the cycle in which the mean of |"Y norm" - answer| over the training
// rows, each answer from its step's own forward pass, was at most the goal.
TRAINING_END TrainNetwork(NILO_NETWORK &net, const StringGridData &grid, int cycles, bool &start,
                          const std::function<bool(int)> &cycleDone,
                          TRAINING_WATCH *watch = nullptr, const TRAINING_SETTINGS &settings = {});

// SampleCount as the label shows it: 15 significant digits, whole numbers as plain digits.
std::string FormatSampleCount(double sampleCount);
