/*
 * Turns the texts of an experiment's settings into checked numbers and enum values, and back.
 * ReadExperiment runs the single readers over the texts and writes the network and the experiment
 * only once every text has passed; ExperimentTexts goes the other way, and ApplyPreset takes its
 * defaults from there. Choices travel as indexes, so the tables here, CHOICE and the enums must
 * keep the same order. The last functions draw the held-out test and validation rows from a fixed
 * seed, so equal arguments give equal rows.
 */
#include "Experiment.h"

#include "Fields.h"
#include "Nilo.h"
#include "Numbers.h"
#include "Texts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

// Returns an empty text for a usable shape. A shape that ParseShape refuses is reported as too
// large; one that parses still needs two layers or more, each with at least one neuron.
std::string ShapeProblem(const std::string &shape)
{
  std::vector<int> sizes;
  if (!NILO_NETWORK::ParseShape(shape, sizes))
    return NetworkTooLargeMessage;
  if (sizes.size() < 2 || std::any_of(sizes.begin(), sizes.end(), [](int n) { return n < 1; }))
    return "Neplatn\xFD tvar neuronov\xE9 s\xEDt\xEC '" + shape + "'.";
  return "";
}

// The sizes 1, 5 and 1 give "1-5-1"; an empty list gives an empty text.
std::string ShapeText(const std::vector<int> &sizes)
{
  std::string text;
  for (int size : sizes) {
    if (!text.empty())
      text += '-';
    text += std::to_string(size);
  }
  return text;
}

namespace
{
// A whole number in plain digits that `Whole` holds; false, with `value` unchanged, for any
// other text.
template <class Whole> bool PlainWholeNumber(const std::string &text, Whole &value)
{
  Whole number = 0;
  const char *end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, number);
  // from_chars takes a minus sign for a signed type, which the digit test refuses. The error
  // catches a number too large for `Whole`, such as 4294967296 for uint32_t, and `next != end`
  // catches a tail, as in "12a".
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || error != std::errc() ||
      next != end)
    return false;
  value = number;
  return true;
}
} // namespace

// Accepts 0, and refuses blanks around the number: unlike AdamBatchIn, it does not trim.
bool CycleCountIn(const std::string &text, int &cycles)
{
  return PlainWholeNumber(text, cycles);
}

bool SeedIn(const std::string &text, uint32_t &seed)
{
  return PlainWholeNumber(text, seed);
}

namespace
{
// The boxes' messages, in the order of SETTING.
const char *const SettingRules[] = {
    ("Rychlost u\xE8"
     "en\xED mus\xED b\xFDt \xE8\xEDslo v\xECt\x9A\xED ne\x9E 0."),
    "Moment mus\xED b\xFDt \xE8\xEDslo od 0 do 1 (bez 1).",
    "Testovac\xED data % mus\xED b\xFDt \xE8\xEDslo od 0 do 100 (bez 100).",
    "C\xEDlov\xE1 chyba mus\xED b\xFDt pr\xE1zdn\xE1 nebo kladn\xE9 \xE8\xEDslo.",
    "Valida\xE8n\xED data % mus\xED b\xFDt \xE8\xEDslo od 0 do 100 (bez 100).",
    "Max. selh\xE1n\xED mus\xED b\xFDt cel\xE9 \xE8\xEDslo od 1 do 2147483647.",
};

// The number a whole box text gives: blanks around it allowed, "," read as "."; false for any
// other text and for numbers that are not finite.
bool SettingNumber(const std::string &text, double &value)
{
  // from_chars knows only the point as decimal mark. With every comma replaced, "0,5" reads as
  // 0.5, while "1,2,3" stops at its second point and is refused.
  const std::string number = ReplaceAll(Trim(text), ",", ".");
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The finite test is needed because from_chars also reads "inf" and "nan".
  return error == std::errc() && end == number.data() + number.size() && std::isfinite(value);
}

// The seed of the generator that draws the held-out rows: fixed, so that a table keeps its rows.
constexpr uint64_t TestRowSeed = 0x4E696C6F54657374; // "NiloTest"

// How many of `available` rows a share of `dataRows` holds out: the share rounded, at least one
// for a share above 0, and at least one row left to train on.
int HeldOutCount(int dataRows, int available, double share)
{
  // Written as a negation so that a NaN share holds out nothing too. With fewer than two rows
  // available, holding one out would leave none to train on.
  if (!(share > 0) || available < 2)
    return 0;
  // The share is of all data rows, not of those still available. Of 10 rows, 25 % is 2.5 and
  // rounds to 3, and 1 % rounds to 0 but is raised to 1. The upper bound is at least 1 thanks to
  // the test above, as clamp requires.
  return std::clamp(int(std::llround(dataRows * std::min(share, 100.0) / 100)), 1, available - 1);
}
} // namespace

bool SettingIn(SETTING setting, const std::string &text, double &value)
{
  // An empty goal is stored as 0, and ExperimentTexts writes 0 back as an empty text. A typed "0"
  // is refused by the rule below.
  if (setting == SETTING::Goal && Trim(text).empty()) {
    value = 0;
    return true;
  }
  double number;
  if (!SettingNumber(text, number))
    return false;
  bool valid = number > 0; // the rate and the goal
  switch (setting) {
  case SETTING::Momentum:
    valid = number >= 0 && number < 1;
    break;
  case SETTING::TestShare:
  case SETTING::ValidationShare:
    valid = number >= 0 && number < 100;
    break;
  case SETTING::MaxFails:
    // The bounds and the whole-number test let ReadExperiment convert the value to int without
    // loss; 2.5 is refused.
    valid = number >= 1 && number <= INT_MAX && number == std::floor(number);
    break;
  case SETTING::Rate:
  case SETTING::Goal:
    break;
  }
  // A refused number leaves the caller's value as it was.
  if (valid)
    value = number;
  return valid;
}

const char *SettingRule(SETTING setting)
{
  return SettingRules[static_cast<int>(setting)];
}

// Gives the shortest text that reads back as the same double, such as "0.1". to_chars writes no
// terminating zero, so the returned pointer marks the end.
std::string SettingText(double value)
{
  char text[NumberTextCapacity];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

namespace
{
// The values of each choice, in the order of CHOICE and, within a choice, of its enum.
const std::vector<CHOICE_VALUE> ChoiceTable[] = {
    {{"online", "On-line BP"},
     {"rprop", "RPROP"},
     {"adam", "Adam"},
     {"lm", "Levenberg\x96Marquardt"}},
    {{"logistic", "logistick\xE1"}, {"tanh", "tanh"}, {"relu", "ReLU"}},
    {{"logistic", "logistick\xE1"}, {"linear", "line\xE1rn\xED"}},
    {{"random", "n\xE1hodn\xE9 \xB1"
                "1"},
     {"nguyen-widrow", "Nguyen\x96Widrow"}},
    {{"table", "tabulky"},
     {"shuffled", "zam\xED"
                  "chan\xE9"}},
};
// In the order of CHOICE. The size of this array is also the number of choices that ReadExperiment
// and ApplyPreset loop over.
const char *const ChoiceKeys[] = {"Method", "HiddenActivation", "OutputActivation",
                                  "InitialWeights", "Order"};
// The start of each choice's message, in the order of CHOICE.
const char *const ChoiceSubjects[] = {"Metoda u\xE8"
                                      "en\xED",
                                      "Aktivace skryt\xFD"
                                      "ch vrstev",
                                      "Aktivace v\xFDstupn\xED vrstvy",
                                      "Po\xE8\xE1te\xE8n\xED v\xE1hy",
                                      "Po\xF8"
                                      "ad\xED \xF8\xE1"
                                      "dk\xF9"};
// The activations of the two activation choices, in the order of their values.
constexpr NILO_ACTIVATION HiddenActivations[] = {NILO_ACTIVATION::Logistic, NILO_ACTIVATION::Tanh,
                                                 NILO_ACTIVATION::ReLU};
constexpr NILO_ACTIVATION OutputActivations[] = {NILO_ACTIVATION::Logistic,
                                                 NILO_ACTIVATION::Linear};

// A value that is not listed gives N, which is past the end of the choice's values, so the network
// must hold one of the listed activations.
template <class Enum, size_t N> int IndexOf(const Enum (&values)[N], Enum value)
{
  return int(std::find(values, values + N, value) - values);
}
} // namespace

const std::vector<CHOICE_VALUE> &ChoiceValues(CHOICE choice)
{
  return ChoiceTable[static_cast<int>(choice)];
}

const char *ChoiceKey(CHOICE choice)
{
  return ChoiceKeys[static_cast<int>(choice)];
}

// Matches the names, not the texts shown for them, without regard to ASCII case or outer blanks: "
// LM " as the method gives index 3. `index` stays unchanged when nothing matches, which
// ChoiceValueOf relies on.
bool ChoiceIn(CHOICE choice, const std::string &text, int &index)
{
  const std::vector<CHOICE_VALUE> &values = ChoiceValues(choice);
  const std::string_view name = Trim(text);
  for (size_t i = 0; i < values.size(); ++i)
    if (EqualIgnoringAsciiCase(name, values[i].Name)) {
      index = int(i);
      return true;
    }
  return false;
}

std::string ChoiceRule(CHOICE choice)
{
  const std::vector<CHOICE_VALUE> &values = ChoiceValues(choice);
  std::string names;
  // The last name is joined by "nebo", the others by commas: "logistic, tanh nebo relu".
  for (size_t i = 0; i < values.size(); ++i)
    names += (i == 0 ? "" : i + 1 == values.size() ? " nebo " : ", ") + std::string(values[i].Name);
  return ChoiceSubjects[static_cast<int>(choice)] + std::string(" mus\xED b\xFDt ") + names + ".";
}

bool AdamBatchIn(const std::string &text, int &batch)
{
  int number = 0;
  if (!PlainWholeNumber(std::string(Trim(text)), number) || number < 1)
    return false;
  batch = number;
  return true;
}

namespace
{
// The text of each choice, in the order of CHOICE.
std::string EXPERIMENT_TEXTS::*const ChoiceFields[] = {
    &EXPERIMENT_TEXTS::Method, &EXPERIMENT_TEXTS::HiddenActivation,
    &EXPERIMENT_TEXTS::OutputActivation, &EXPERIMENT_TEXTS::InitialWeights,
    &EXPERIMENT_TEXTS::Order};
} // namespace

std::string &ChoiceText(EXPERIMENT_TEXTS &texts, CHOICE choice)
{
  return texts.*ChoiceFields[static_cast<int>(choice)];
}

const std::string &ChoiceText(const EXPERIMENT_TEXTS &texts, CHOICE choice)
{
  return texts.*ChoiceFields[static_cast<int>(choice)];
}

const CHOICE_VALUE &ChoiceValueOf(const EXPERIMENT_TEXTS &texts, CHOICE choice)
{
  // An unknown text leaves this 0, so the choice's first value is returned.
  int index = 0;
  ChoiceIn(choice, ChoiceText(texts, choice), index);
  return ChoiceValues(choice)[index];
}

// Returns the message of the first text that fails, in the order of the checks below, or an empty
// text on success.
std::string ReadExperiment(const EXPERIMENT_TEXTS &texts, NILO_NETWORK &net, EXPERIMENT &experiment)
{
  // These start without a value. SettingIn fills each one when it succeeds, and a failure returns
  // before any is read.
  double rate, momentum, share, goal, validationShare, maxFails;
  const struct {
    SETTING Setting;
    const std::string &Text;
    double &Value;
  } boxes[] = {{SETTING::Rate, texts.Rate, rate},
               {SETTING::Momentum, texts.Momentum, momentum},
               {SETTING::TestShare, texts.TestShare, share},
               {SETTING::Goal, texts.Goal, goal},
               {SETTING::ValidationShare, texts.ValidationShare, validationShare},
               {SETTING::MaxFails, texts.MaxFails, maxFails}};
  for (const auto &box : boxes)
    if (!SettingIn(box.Setting, box.Text, box.Value))
      return SettingRule(box.Setting);
  int chosen[std::size(ChoiceKeys)];
  for (int choice = 0; choice < int(std::size(chosen)); ++choice)
    if (!ChoiceIn(CHOICE(choice), ChoiceText(texts, CHOICE(choice)), chosen[choice]))
      return ChoiceRule(CHOICE(choice));
  int batch = 0;
  if (!AdamBatchIn(texts.AdamBatch, batch))
    return BadAdamBatchMessage;
  // Nothing can fail from here on, so a refused text leaves the network and the experiment
  // untouched.
  net.LearningRate = rate;
  net.Momentum = momentum;
  net.HiddenActivation = HiddenActivations[chosen[int(CHOICE::HiddenActivation)]];
  net.OutputActivation = OutputActivations[chosen[int(CHOICE::OutputActivation)]];
  // The activations go through their arrays, but this choice, the method and the order are cast
  // straight from the index: their lists must follow the enums' values.
  net.Initialization = NILO_INITIALIZATION(chosen[int(CHOICE::InitialWeights)]);
  experiment.TestShare = share;
  experiment.Goal = goal;
  experiment.ValidationShare = validationShare;
  experiment.MaxFails = int(maxFails);
  experiment.Method.Method = TRAINING_METHOD(chosen[int(CHOICE::Method)]);
  experiment.Method.Order = TRAINING_ORDER(chosen[int(CHOICE::Order)]);
  experiment.Method.AdamBatch = batch;
  return "";
}

EXPERIMENT_TEXTS ExperimentTexts(const NILO_NETWORK &net, const EXPERIMENT &experiment)
{
  // Fills the leading members by position; the choices and the batch follow below.
  EXPERIMENT_TEXTS texts{SettingText(net.LearningRate),
                         SettingText(net.Momentum),
                         SettingText(experiment.TestShare),
                         experiment.Goal > 0 ? SettingText(experiment.Goal) : std::string(),
                         SettingText(experiment.ValidationShare),
                         std::to_string(experiment.MaxFails)};
  // In the order of CHOICE, since the loop below uses the position as the choice.
  const int chosen[] = {int(experiment.Method.Method),
                        IndexOf(HiddenActivations, net.HiddenActivation),
                        IndexOf(OutputActivations, net.OutputActivation), int(net.Initialization),
                        int(experiment.Method.Order)};
  for (int choice = 0; choice < int(std::size(chosen)); ++choice)
    ChoiceText(texts, CHOICE(choice)) = ChoiceValues(CHOICE(choice))[chosen[choice]].Name;
  texts.AdamBatch = std::to_string(experiment.Method.AdamBatch);
  return texts;
}

// The function approximation preset sets four choices and keeps the rate, momentum, order and
// batch. Otherwise those go back to the values of a newly made network and experiment, along with
// every choice. The shares, the goal and the failure limit stay as they are in both cases.
void ApplyPreset(PRESET preset, EXPERIMENT_TEXTS &texts)
{
  if (preset == PRESET::FunctionApproximation) {
    texts.Method = "lm";
    texts.HiddenActivation = "tanh";
    texts.OutputActivation = "linear";
    texts.InitialWeights = "nguyen-widrow";
    return;
  }
  const EXPERIMENT_TEXTS defaults = ExperimentTexts(NILO_NETWORK(), EXPERIMENT());
  texts.Rate = defaults.Rate;
  texts.Momentum = defaults.Momentum;
  for (int choice = 0; choice < int(std::size(ChoiceKeys)); ++choice)
    ChoiceText(texts, CHOICE(choice)) = ChoiceText(defaults, CHOICE(choice));
  texts.AdamBatch = defaults.AdamBatch;
}

// The result has one entry per table row, with row 0, the header, left as TrainingRow; it is empty
// when no row is held out. For 11 table rows with shares 20 and 10, two of the 10 data rows become
// test rows and one a validation row.
TEST_ROWS ChooseTestRows(int rowCount, double share, double validationShare)
{
  const int dataRows = rowCount - 1;
  const int tests = HeldOutCount(dataRows, dataRows, share);
  const int validations = HeldOutCount(dataRows, dataRows - tests, validationShare);
  if (tests + validations == 0)
    return {};
  // The first draws of a shuffle of the data rows (Fisher-Yates): the test rows, then the
  // validation rows from those left.
  std::vector<int> rows(dataRows);
  std::iota(rows.begin(), rows.end(), 1);
  std::mt19937_64 generator(TestRowSeed);
  TEST_ROWS held(rowCount, TrainingRow);
  for (int i = 0; i < tests + validations; ++i) {
    // Draws from positions i to the last, so a row already swapped to the front cannot be drawn
    // again. The plain remainder gives the same rows with every standard library, which a standard
    // distribution does not promise.
    const int j = i + int(generator() % uint64_t(dataRows - i));
    std::swap(rows[i], rows[j]);
    // As the test rows are drawn first, changing only the validation share keeps them the same.
    held[rows[i]] = i < tests ? TestRow : ValidationRow;
  }
  return held;
}

// Empty `rows` give false even for TrainingRow, although RowSetOf then counts each row as
// training.
bool HasRowsOf(const TEST_ROWS &rows, char set)
{
  return std::find(rows.begin(), rows.end(), set) != rows.end();
}
