// The checks and settings of a run: the shape, the cycle count, the learning settings beside
// the network's own rate, momentum, activations and initial weights, and the test and validation
// rows they hold out. Texts are Windows-1250.
#pragma once

#include "NiloMethods.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class NILO_NETWORK;

// Why a shape text cannot become a network that learns y = f(x): too large to build, or not an
// input and an output layer with no layer of less than one neuron between (a first layer wider
// than 1 is allowed: its other inputs read 0). Empty when it can.
std::string ShapeProblem(const std::string &shape);
// The shape text of layer sizes: "1-8-1".
std::string ShapeText(const std::vector<int> &sizes);
inline constexpr const char *NetworkTooLargeMessage = "S\xED\x9D je p\xF8\xEDli\x9A velk\xE1.";

// The cycle count of a run: a whole number from 0 to 2147483647 in plain digits. False, with
// `cycles` unchanged, for any other text (BadCycleCountMessage says so).
bool CycleCountIn(const std::string &text, int &cycles);
inline constexpr const char *BadCycleCountMessage =
    "Po\xE8"
    "et cykl\xF9 mus\xED b\xFDt cel\xE9 \xE8\xEDslo od 0 do 2147483647.";

// The seed of a start-over as its box gives it: a whole number from 0 to 4294967295 in plain
// digits. False, with `seed` unchanged, for any other text (BadSeedMessage says so).
bool SeedIn(const std::string &text, uint32_t &seed);
inline constexpr const char *BadSeedMessage =
    "Sem\xEDnko mus\xED b\xFDt cel\xE9 \xE8\xEDslo od 0 do 4294967295.";

// The cycles without a new best of the validation rows' error after which a run ends.
constexpr int DefaultMaxFails = 6;

// The settings of an experiment beside the network's own learning rate, momentum, activations
// and initial weights.
struct EXPERIMENT {
  double TestShare = 0;           // percent of the data rows held out of training, 0 <= share < 100
  double Goal = 0;                // > 0: a run ends once the training rows' error falls to it
  std::optional<uint32_t> Seed;   // the start-over draws the weights from it; none: a fresh draw
  double ValidationShare = 0;     // percent of the data rows held out to stop a run, as TestShare
  int MaxFails = DefaultMaxFails; // cycles without a new best validation error that end a run
  TRAINING_METHOD_SETTINGS Method = {}; // the method, the order of the rows and Adam's batch
  bool operator==(const EXPERIMENT &) const = default;
};

// The settings chosen by name: each has a fixed list of values, and every place a setting lives
// (the window's choice, the network file's key, nilofce-train's option) takes the same names.
enum class CHOICE { Method, HiddenActivation, OutputActivation, InitialWeights, Order };
inline constexpr CHOICE AllChoices[] = {CHOICE::Method, CHOICE::HiddenActivation,
                                        CHOICE::OutputActivation, CHOICE::InitialWeights,
                                        CHOICE::Order};
struct CHOICE_VALUE {
  const char *Name;  // as the file and the options write it: "online", "tanh", "nguyen-widrow"
  const char *Label; // as the window shows it (Windows-1250): "On-line BP", "lineární"
};
// The values of a choice, the default first, in the order of their enum.
const std::vector<CHOICE_VALUE> &ChoiceValues(CHOICE choice);
// The index in ChoiceValues of the value named by `text` (blanks around it and ASCII case
// ignored); false, with `index` unchanged, for any other text (ChoiceRule says why).
bool ChoiceIn(CHOICE choice, const std::string &text, int &index);
// The message of a text that ChoiceIn refuses, naming the values (Windows-1250).
std::string ChoiceRule(CHOICE choice);
// The name of the key and of the option (without "--") of each choice and of Adam's batch: one
// word for the file ("Method"), its words joined by "-" in lower case for the options
// ("--hidden-activation").
const char *ChoiceKey(CHOICE choice);
inline constexpr const char *AdamBatchKey = "AdamBatch";

// Adam's batch as its box gives it: a whole number from 1 to 2147483647 in plain digits, blanks
// around it allowed. False, with `batch` unchanged, for any other text (BadAdamBatchMessage).
bool AdamBatchIn(const std::string &text, int &batch);
inline constexpr const char *BadAdamBatchMessage =
    "D\xE1vka mus\xED b\xFDt cel\xE9 \xE8\xEDslo od 1 do 2147483647.";

// The settings as the window's boxes give them ("Rychlost učení", "Moment", "Testovací data %",
// "Cílová chyba", "Validační data %", "Max. selhání"; "Metoda učení", the hidden and the output
// activation, the initial weights, the order and "Dávka"): numbers with "." or ",", the goal empty
// for none, the choices by their names. Sets `net`'s rate, momentum, activations and initial
// weights and `experiment`'s shares, goal, maximum of failures and method (its seed is left as it
// is) and returns the empty text; or returns the message naming the first box that holds no valid
// value (Windows-1250), changing nothing. The texts a front end does not give are the defaults'.
struct EXPERIMENT_TEXTS {
  std::string Rate, Momentum, TestShare, Goal;
  std::string ValidationShare = "0", MaxFails = "6";
  std::string Method = "online", HiddenActivation = "logistic", OutputActivation = "logistic",
              InitialWeights = "random", Order = "table", AdamBatch = "32";
  bool operator==(const EXPERIMENT_TEXTS &) const = default;
};
std::string ReadExperiment(const EXPERIMENT_TEXTS &texts, NILO_NETWORK &net,
                           EXPERIMENT &experiment);
// The texts of the settings as the boxes show them, each reading back as exactly its value (see
// SettingText); the defaults give "0.1", "0.5", "0", "", "0", "6" and the first value of every
// choice.
EXPERIMENT_TEXTS ExperimentTexts(const NILO_NETWORK &net, const EXPERIMENT &experiment);
// The text of each choice in `texts`, indexed by CHOICE.
std::string &ChoiceText(EXPERIMENT_TEXTS &texts, CHOICE choice);
const std::string &ChoiceText(const EXPERIMENT_TEXTS &texts, CHOICE choice);
// The value of `choice` that `texts` name; the default when they name none.
const CHOICE_VALUE &ChoiceValueOf(const EXPERIMENT_TEXTS &texts, CHOICE choice);

// The presets of the learning settings: "Aproximace funkce" (tanh hidden layers, a linear
// output, Nguyen–Widrow initial weights, Levenberg–Marquardt), the fit that this bench measures
// fastest, and "Výchozí nastavení", every learning setting (rate, momentum, method, activations,
// initial weights, order, batch) back at its default. The test share, the goal and the seed stay.
enum class PRESET { FunctionApproximation, Defaults };
void ApplyPreset(PRESET preset, EXPERIMENT_TEXTS &texts);

// One setting read by its box's rule, as ReadExperiment reads it: true with `value` set, or false
// with `value` unchanged when the box refuses the text (SettingRule says why). An empty goal is
// none (0); the maximum of failures is a whole number from 1 to 2147483647.
enum class SETTING { Rate, Momentum, TestShare, Goal, ValidationShare, MaxFails };
bool SettingIn(SETTING setting, const std::string &text, double &value);
// The message of the box that refuses a text for `setting` (Windows-1250).
const char *SettingRule(SETTING setting);
// The shortest text of `value` that reads back as exactly `value` ("0.1", "0.99999999999",
// "1.7976931348623157e+308"): a setting written with fewer digits could come back as a bound
// that its box refuses.
std::string SettingText(double value);

// The data rows held out of training in a table of `rowCount` rows: element `row` is TestRow for
// a test row, ValidationRow for a validation row and TrainingRow for a row trained on (element
// 0, the header row, is TrainingRow); empty when no row is held out. The test rows are `share`
// percent of the data rows rounded, at least one for a share above 0 and at least one row left to
// train on; the validation rows are `validationShare` percent of the data rows, drawn from the
// rows left by the same rules. Drawn by a generator of fixed seed: the same count and shares
// always give the same rows, a larger share keeps those of a smaller one, and a validation share
// changes no test row.
using TEST_ROWS = std::vector<char>;
constexpr char TrainingRow = 0, TestRow = 1, ValidationRow = 2;
TEST_ROWS ChooseTestRows(int rowCount, double share, double validationShare = 0);
// Whether `rows` holds out any row of `set` (TestRow or ValidationRow).
bool HasRowsOf(const TEST_ROWS &rows, char set);
