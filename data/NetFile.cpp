// The network file: writing and reading the "NEURON NETWORK" section of an INI text.
#include "NetFile.h"

#include "Fields.h"
#include "Nilo.h"
#include "Numbers.h"
#include "SafeFile.h"
#include "Texts.h"
#include "Training.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

const char *const Section = "NEURON NETWORK";
const char *const Title = "NiloFce - test environment";
// NILO_NETWORK::SampleCount, written after the neurons while above 0.
const char *const SampleCountKey = "SampleCount";

// "Neuron" L "-" N followed by `suffix` ("", "_Weight" or "_DeltaWeight").
std::string NeuronKey(int layer, int neuron, const char *suffix)
{
  std::string key = "Neuron";
  key += std::to_string(layer);
  key += '-';
  key += std::to_string(neuron);
  key += suffix;
  return key;
}

// `count` weights followed by the bias, joined by ",".
template <class Weights> std::string WeightList(const Weights &weights, int count, double bias)
{
  std::string list;
  list.reserve(static_cast<size_t>(count + 1) * 18);
  for (int k = 0; k < count; ++k) {
    list += FormatReal(weights[k]);
    list += ',';
  }
  list += FormatReal(bias);
  return list;
}

// What a stored list held for its neuron: a field for every entry (the bias the last), and
// entries after the bias, which a neuron of more inputs would have.
struct LIST_READ {
  bool Complete;
  bool Surplus;
};

// Walks a stored list of `count` weights and a bias: store(i, value) gets entry i (i == count is
// the bias), the number in the list's i-th ","-separated field; an entry the list lacks is 0.
template <class Store> LIST_READ ReadWeightList(std::string_view list, int count, Store store)
{
  size_t cursor = 0; // past the end once the list has no more fields
  bool complete = !list.empty();
  for (int i = 0; i <= count; ++i) {
    if (cursor > list.size()) {
      complete = false;
      store(i, 0.0);
      continue;
    }
    const size_t comma = list.find(',', cursor);
    const size_t end = comma == std::string_view::npos ? list.size() : comma;
    store(i, NumberIn(list.substr(cursor, end - cursor)));
    cursor = end + 1;
  }
  // Blanks and empty fields after the bias are no entries.
  const bool surplus =
      cursor <= list.size() && std::any_of(list.begin() + cursor, list.end(), [](char c) {
        return static_cast<unsigned char>(c) > ' ' && c != ',';
      });
  return {complete, surplus};
}

// ---- The INI text, line by line ----
// One reading of the INI rules serves both the loader and the writer, so that a saved network
// always reads back: lines end at CR LF, LF or CR; blanks (as Trim counts them) around names and
// values are ignored; "[name]" starts a section; a line whose first character is ";" or "#" is a
// comment; "key=value" is a key; names compare without regard to ASCII case; a key given twice
// in the section counts with its last value.

struct CaseHash {
  size_t operator()(std::string_view text) const
  {
    size_t hash = 14695981039346656037ull; // FNV-1a
    for (char c : text)
      hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ull;
    return hash;
  }
};
struct CaseEqual {
  bool operator()(std::string_view a, std::string_view b) const
  {
    return EqualIgnoringAsciiCase(a, b);
  }
};
template <class Value>
using CaseMap = std::unordered_map<std::string_view, Value, CaseHash, CaseEqual>;

struct INI_LINE {
  enum { Other, Section, Key } Kind;
  std::string_view Name;  // the section's or the key's name
  std::string_view Value; // the key's value
};

INI_LINE ReadIniLine(std::string_view content)
{
  const std::string_view line = Trim(content);
  if (line.starts_with('[')) {
    const size_t close = line.find(']');
    if (close != std::string_view::npos)
      return {INI_LINE::Section, Trim(line.substr(1, close - 1)), {}};
  }
  const size_t equals = line.find('=');
  if (line.starts_with(';') || line.starts_with('#') || equals == std::string_view::npos)
    return {INI_LINE::Other, {}, {}};
  const std::string_view key = Trim(line.substr(0, equals));
  if (key.empty())
    return {INI_LINE::Other, {}, {}};
  return {INI_LINE::Key, key, Trim(line.substr(equals + 1))};
}

// Calls visit(content, lineEnd) for every line of the text: `content` without its line end,
// `lineEnd` the CR LF, LF or CR after it (empty for a last line without one). A UTF-8 byte order
// mark before the first line belongs to no line's content. A set `cancel` ends the walk.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit, const CANCEL *cancel = nullptr)
{
  size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (start > 0)
    visit(std::string_view(), text.substr(0, 3)); // passed on as a "line end" of no line
  while (start < text.size() && !Cancelled(cancel)) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos)
      end = text.size();
    size_t next = end;
    if (next < text.size())
      next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
    visit(text.substr(start, end - start), text.substr(end, next - end));
    start = next;
  }
}

bool IsNetworkSection(std::string_view name)
{
  return EqualIgnoringAsciiCase(name, Section);
}

// Calls visit(name, value) for every key of the "NEURON NETWORK" section (of every section of
// that name), in the order of the text. False when the text has no such section.
template <class Visit>
bool ForEachNetworkKey(std::string_view text, Visit visit, const CANCEL *cancel)
{
  bool found = false, inSection = false;
  ForEachLine(
      text,
      [&](std::string_view content, std::string_view) {
        const INI_LINE line = ReadIniLine(content);
        if (line.Kind == INI_LINE::Section) {
          inSection = IsNetworkSection(line.Name);
          found = found || inSection;
        } else if (line.Kind == INI_LINE::Key && inSection) {
          visit(line.Name, line.Value);
        }
      },
      cancel);
  return found;
}

// ---- The keys the program owns ----

// The keys before the neurons': the header, then the settings (written only when not at their
// defaults).
// The choices' keys follow the validation ones in the order of CHOICE, then Adam's batch.
enum HEADER_KEY {
  NameKey,
  TypeKey,
  NetworkKey,
  RateKey,
  MomentumKey,
  ShareKey,
  GoalKey,
  SeedKey,
  ValidationShareKey,
  MaxFailsKey,
  FirstChoiceKey,
  BatchKey = FirstChoiceKey + int(CHOICE::Order) + 1
};
const char *const HeaderKeys[] = {"Name",
                                  "Type",
                                  "Network",
                                  "LearningRate",
                                  "Momentum",
                                  "TestShare",
                                  "GoalError",
                                  "Seed",
                                  "ValidationShare",
                                  "MaxFails",
                                  ChoiceKey(CHOICE::Method),
                                  ChoiceKey(CHOICE::HiddenActivation),
                                  ChoiceKey(CHOICE::OutputActivation),
                                  ChoiceKey(CHOICE::InitialWeights),
                                  ChoiceKey(CHOICE::Order),
                                  AdamBatchKey};
constexpr int HeaderKeyCount = int(std::size(HeaderKeys));
static_assert(HeaderKeyCount == BatchKey + 1);
constexpr int ChoiceCount = BatchKey - FirstChoiceKey;

// Removes `prefix` from the start of `text` when it is there (ASCII case ignored).
bool SkipPrefix(std::string_view &text, std::string_view prefix)
{
  if (!EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix))
    return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Removes a layer or neuron index from the start of `text` as NeuronKey writes it: decimal digits
// without a leading zero.
bool SkipIndex(std::string_view &text, int &index)
{
  if (text.empty() || text[0] < '0' || text[0] > '9' ||
      (text[0] == '0' && text.size() > 1 && text[1] >= '0' && text[1] <= '9'))
    return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (error != std::errc())
    return false;
  text.remove_prefix(size_t(end - text.data()));
  return true;
}

// A key of a neuron's: its layer, its neuron and which of its values it holds.
struct NEURON_KEY {
  int Layer = 0, Neuron = 0;
  enum { Output, Weights, Changes } Value = Output;
};

// The neuron key that `name` is, spelt as NeuronKey writes it (ASCII case ignored); nothing for
// any other name.
std::optional<NEURON_KEY> ReadNeuronKey(std::string_view name)
{
  NEURON_KEY key;
  if (!SkipPrefix(name, "Neuron") || !SkipIndex(name, key.Layer) || !SkipPrefix(name, "-") ||
      !SkipIndex(name, key.Neuron))
    return std::nullopt;
  if (EqualIgnoringAsciiCase(name, "_Weight"))
    key.Value = NEURON_KEY::Weights;
  else if (EqualIgnoringAsciiCase(name, "_DeltaWeight"))
    key.Value = NEURON_KEY::Changes;
  else if (!name.empty())
    return std::nullopt;
  return key;
}

// Whether the program writes keys of this name: a save removes those of them that the network
// it saves has not.
bool IsOwnKey(std::string_view name)
{
  for (const char *key : HeaderKeys)
    if (EqualIgnoringAsciiCase(name, key))
      return true;
  if (EqualIgnoringAsciiCase(name, SampleCountKey))
    return true;
  int layer;
  if (SkipPrefix(name, "NeuronBias"))
    return SkipIndex(name, layer) && name.empty();
  return ReadNeuronKey(name).has_value();
}

// The network's keys and values in the order of writing.
std::vector<std::pair<std::string, std::string>> NetworkKeys(const NILO_NETWORK &net,
                                                             const std::string &name,
                                                             const std::string &type,
                                                             const EXPERIMENT &experiment)
{
  std::vector<std::pair<std::string, std::string>> keys;
  std::string shape;
  for (int L = 0; L < net.LayerCount; ++L) {
    if (L > 0)
      shape += '-';
    shape += std::to_string(net.Layers[L].NeuronCount);
  }
  keys.emplace_back(HeaderKeys[NameKey], name);
  keys.emplace_back(HeaderKeys[TypeKey], type);
  keys.emplace_back(HeaderKeys[NetworkKey], shape);
  // Every digit a setting needs: one cut to ten digits could come back as a bound its box refuses.
  if (net.LearningRate != NILO_NETWORK::DefaultLearningRate)
    keys.emplace_back(HeaderKeys[RateKey], SettingText(net.LearningRate));
  if (net.Momentum != NILO_NETWORK::DefaultMomentum)
    keys.emplace_back(HeaderKeys[MomentumKey], SettingText(net.Momentum));
  if (experiment.TestShare != 0)
    keys.emplace_back(HeaderKeys[ShareKey], SettingText(experiment.TestShare));
  if (experiment.Goal > 0)
    keys.emplace_back(HeaderKeys[GoalKey], SettingText(experiment.Goal));
  if (experiment.Seed)
    keys.emplace_back(HeaderKeys[SeedKey], std::to_string(*experiment.Seed));
  if (experiment.ValidationShare != 0)
    keys.emplace_back(HeaderKeys[ValidationShareKey], SettingText(experiment.ValidationShare));
  if (experiment.MaxFails != DefaultMaxFails)
    keys.emplace_back(HeaderKeys[MaxFailsKey], std::to_string(experiment.MaxFails));
  // The choices by their names, as the boxes give them.
  EXPERIMENT_TEXTS texts = ExperimentTexts(net, experiment);
  EXPERIMENT_TEXTS defaults;
  for (int choice = 0; choice < ChoiceCount; ++choice)
    if (const std::string &text = ChoiceText(texts, CHOICE(choice));
        text != ChoiceText(defaults, CHOICE(choice)))
      keys.emplace_back(HeaderKeys[FirstChoiceKey + choice], text);
  if (texts.AdamBatch != defaults.AdamBatch)
    keys.emplace_back(HeaderKeys[BatchKey], texts.AdamBatch);
  for (int L = 0; L < net.LayerCount; ++L) {
    const auto &layer = net.Layers[L];
    for (int N = 0; N < layer.NeuronCount; ++N) {
      const auto &neuron = layer.Neurons[N];
      keys.emplace_back(NeuronKey(L, N, ""), FormatReal(neuron.Output));
      if (L == 0) {
        keys.emplace_back(NeuronKey(L, N, "_Weight"), "Input");
        keys.emplace_back(NeuronKey(L, N, "_DeltaWeight"), "Input");
      } else {
        keys.emplace_back(NeuronKey(L, N, "_Weight"),
                          WeightList(neuron.Weight, neuron.InputCount, neuron.Bias));
        keys.emplace_back(NeuronKey(L, N, "_DeltaWeight"),
                          WeightList(neuron.DeltaWeight, neuron.InputCount, neuron.DeltaBias));
      }
    }
    if (L + 1 < net.LayerCount)
      keys.emplace_back("NeuronBias" + std::to_string(L), "-1");
  }
  // The learning steps so far, which a loaded network goes on counting from; a network that has
  // made none gives the file it always gave.
  if (net.SampleCount > 0)
    keys.emplace_back(SampleCountKey, FormatSampleCount(net.SampleCount));
  return keys;
}

// What the neurons' keys held beside the network's numbers.
struct NEURON_COUNTS {
  int Incomplete = 0; // neurons of layers 1 and up with a missing or short weight list
  int Surplus = 0;    // neurons the shape lacks, and neurons whose lists hold more entries
};

// Sets the network's numbers from the neurons' keys of the text, each read where it stands, so
// that nothing but the network grows with the file. A number without its key is 0; the input
// layer's lists are not read. Cancelled, some neurons are left as they were.
NEURON_COUNTS ReadNeurons(NILO_NETWORK &net, std::string_view text, const CANCEL *cancel)
{
  // Per neuron: what its lists held, the last of a key given twice.
  enum : unsigned char {
    WeightsComplete = 1,
    ChangesComplete = 2,
    WeightsSurplus = 4,
    ChangesSurplus = 8
  };
  std::vector<std::vector<unsigned char>> lists(net.LayerCount);
  for (int L = 0; L < net.LayerCount; ++L) {
    auto &layer = net.Layers[L];
    lists[L].assign(layer.NeuronCount, 0);
    for (auto &neuron : layer.Neurons) {
      neuron.Output = 0;
      // The input layer only passes its input on: the stored word "Input" carries nothing.
      const double weight = L == 0 ? 1.0 : 0.0;
      for (int k = 0; k < neuron.InputCount; ++k) {
        neuron.Weight[k] = weight;
        neuron.DeltaWeight[k] = 0.0;
      }
      if (L > 0)
        neuron.Bias = neuron.DeltaBias = 0.0;
    }
  }

  NEURON_COUNTS counts;
  // The keys of a neuron the shape lacks stand together as a save writes them: counted once.
  std::pair<int, int> lastMissing(-1, -1);
  ForEachNetworkKey(
      text,
      [&](std::string_view name, std::string_view value) {
        const std::optional<NEURON_KEY> key = ReadNeuronKey(name);
        if (!key)
          return;
        const int L = key->Layer, N = key->Neuron;
        if (L >= net.LayerCount || N >= net.Layers[L].NeuronCount) {
          if (std::pair(L, N) != lastMissing)
            ++counts.Surplus;
          lastMissing = {L, N};
          return;
        }
        auto &neuron = net.Layers[L].Neurons[N];
        if (key->Value == NEURON_KEY::Output) {
          neuron.Output = NumberIn(value);
          return;
        }
        if (L == 0)
          return;
        const bool weights = key->Value == NEURON_KEY::Weights;
        const LIST_READ read = ReadWeightList(value, neuron.InputCount, [&](int i, double v) {
          if (weights)
            (i < neuron.InputCount ? neuron.Weight[i] : neuron.Bias) = v;
          else
            (i < neuron.InputCount ? neuron.DeltaWeight[i] : neuron.DeltaBias) = v;
        });
        const unsigned char complete = weights ? WeightsComplete : ChangesComplete;
        const unsigned char surplus = weights ? WeightsSurplus : ChangesSurplus;
        unsigned char &held = lists[L][N];
        held = static_cast<unsigned char>((held & ~(complete | surplus)) |
                                          (read.Complete ? complete : 0) |
                                          (read.Surplus ? surplus : 0));
      },
      cancel);

  for (int L = 1; L < net.LayerCount; ++L)
    for (const unsigned char held : lists[L]) {
      if ((held & (WeightsComplete | ChangesComplete)) != (WeightsComplete | ChangesComplete))
        ++counts.Incomplete;
      if (held & (WeightsSurplus | ChangesSurplus))
        ++counts.Surplus;
    }
  return counts;
}

} // namespace

bool NetworkFileText(const NILO_NETWORK &net, const std::string &existing, const std::string &name,
                     const std::string &type, std::string &text, const EXPERIMENT &experiment)
{
  // Neither can be edited line by line: the bytes after a NUL, and every UTF-16 character.
  if (existing.find('\0') != std::string::npos || existing.starts_with("\xFF\xFE") ||
      existing.starts_with("\xFE\xFF"))
    return false;

  const auto keys = NetworkKeys(net, name, type, experiment);
  CaseMap<size_t> index; // key -> its place in `keys`
  for (size_t i = 0; i < keys.size(); ++i)
    index.emplace(keys[i].first, i);
  std::vector<bool> written(keys.size());

  text.clear();
  text.reserve(existing.size() + keys.size() * 24);
  bool inSection = false, sectionSeen = false, insertHere = false;
  size_t insertAt = std::string::npos; // after the last line of the first section with text
  bool insertNeedsLineEnd = false;
  ForEachLine(existing, [&](std::string_view content, std::string_view lineEnd) {
    const INI_LINE line = ReadIniLine(content);
    if (line.Kind == INI_LINE::Section) {
      inSection = IsNetworkSection(line.Name);
      insertHere = inSection && !sectionSeen;
      sectionSeen = sectionSeen || inSection;
    }
    const bool key = line.Kind == INI_LINE::Key && inSection;
    const auto found = key ? index.find(line.Name) : index.end();
    // A key of ours that this network has not (a larger network's neuron, a setting back at its
    // default) must not outlive the save that made it stale.
    if (key && found == index.end() && IsOwnKey(line.Name))
      return;
    if (found != index.end()) {
      text.append(line.Name); // the key as the file spells it
      text += '=';
      text += keys[found->second].second;
      written[found->second] = true;
    } else {
      text.append(content);
    }
    text.append(lineEnd);
    if (insertHere && inSection && !Trim(content).empty()) {
      insertAt = text.size();
      insertNeedsLineEnd = lineEnd.empty();
    }
  });

  std::string added;
  for (size_t i = 0; i < keys.size(); ++i)
    if (!written[i])
      added += keys[i].first + "=" + keys[i].second + "\r\n";
  if (insertAt == std::string::npos) {
    // No section yet: a new one at the end, after a blank line when the text has lines.
    std::string section;
    if (!text.empty() && !text.ends_with('\n') && !text.ends_with('\r'))
      section += "\r\n";
    if (!text.empty())
      section += "\r\n";
    section += "[";
    section += Section;
    section += "]\r\n";
    text += section + added;
  } else {
    text.insert(insertAt, (insertNeedsLineEnd ? "\r\n" : "") + added);
  }
  return true;
}

bool LoadNetworkFromText(NILO_NETWORK &net, const std::string &text, std::string &name,
                         std::string &type, std::string &shape, LOAD_RESULT *result,
                         const CANCEL *cancel)
{
  LOAD_RESULT found;
  const auto report = [&](LOAD_STATUS status) {
    found.Status = status;
    if (result)
      *result = std::move(found);
    return status == LOAD_STATUS::Loaded;
  };
  // Two walks over the text, and nothing kept of it but the values read: the header first, as
  // "Network" may stand anywhere in the section, then the neurons' keys into the network.
  std::optional<std::string_view> header[HeaderKeyCount], sampleCount;
  const bool section = ForEachNetworkKey(
      text,
      [&](std::string_view key, std::string_view value) {
        for (int i = 0; i < HeaderKeyCount; ++i)
          if (EqualIgnoringAsciiCase(key, HeaderKeys[i]))
            header[i] = value;
        if (EqualIgnoringAsciiCase(key, SampleCountKey))
          sampleCount = value;
      },
      cancel);
  if (Cancelled(cancel))
    return report(LOAD_STATUS::Cancelled);
  if (!section || !header[NetworkKey])
    return report(LOAD_STATUS::NoNetwork);
  const std::string stored(*header[NetworkKey]);

  // The shape is checked before a network is built, and the network is read into one of its
  // own, so that a file that does not load (or a cancelled load) leaves `net` as it was.
  std::vector<int> sizes;
  if (!NILO_NETWORK::ParseShape(stored, sizes))
    return report(LOAD_STATUS::TooLarge);
  if (std::none_of(sizes.begin(), sizes.end(), [](int size) { return size > 0; }))
    return report(LOAD_STATUS::NoNetwork);
  NILO_NETWORK loaded;
  loaded.Build(stored);
  const NEURON_COUNTS counts = ReadNeurons(loaded, text, cancel);
  if (Cancelled(cancel))
    return report(LOAD_STATUS::Cancelled);
  found.IncompleteNeurons = counts.Incomplete;
  found.SurplusNeurons = counts.Surplus;
  // 0 when missing, as in the files from before the count was kept.
  if (sampleCount)
    loaded.SampleCount = std::max(NumberIn(*sampleCount), 0.0);

  // The settings by their boxes' rules: one the box would refuse gives way to its default.
  const auto refuse = [&](HEADER_KEY key) {
    found.RefusedSettings.emplace_back(HeaderKeys[key], *header[key]);
  };
  const auto setting = [&](HEADER_KEY key, SETTING rule, double fallback) {
    double value = fallback;
    if (header[key] && !SettingIn(rule, std::string(*header[key]), value))
      refuse(key);
    return value;
  };
  loaded.LearningRate = setting(RateKey, SETTING::Rate, NILO_NETWORK::DefaultLearningRate);
  loaded.Momentum = setting(MomentumKey, SETTING::Momentum, NILO_NETWORK::DefaultMomentum);
  found.Experiment.TestShare = setting(ShareKey, SETTING::TestShare, 0);
  found.Experiment.Goal = setting(GoalKey, SETTING::Goal, 0);
  found.Experiment.ValidationShare = setting(ValidationShareKey, SETTING::ValidationShare, 0);
  found.Experiment.MaxFails = int(setting(MaxFailsKey, SETTING::MaxFails, DefaultMaxFails));
  if (uint32_t seed; header[SeedKey]) {
    if (SeedIn(std::string(*header[SeedKey]), seed))
      found.Experiment.Seed = seed;
    else
      refuse(SeedKey);
  }
  // The choices and the batch through their boxes' reader, each refused one at its default.
  EXPERIMENT_TEXTS texts = ExperimentTexts(loaded, found.Experiment);
  for (int choice = 0; choice < ChoiceCount; ++choice)
    if (int index; header[FirstChoiceKey + choice]) {
      if (ChoiceIn(CHOICE(choice), std::string(*header[FirstChoiceKey + choice]), index))
        ChoiceText(texts, CHOICE(choice)) = ChoiceValues(CHOICE(choice))[index].Name;
      else
        refuse(HEADER_KEY(FirstChoiceKey + choice));
    }
  if (int batch; header[BatchKey]) {
    if (AdamBatchIn(std::string(*header[BatchKey]), batch))
      texts.AdamBatch = std::to_string(batch);
    else
      refuse(BatchKey);
  }
  [[maybe_unused]] const std::string problem = ReadExperiment(texts, loaded, found.Experiment);
  assert(problem.empty()); // every text is one that its reader took

  net = std::move(loaded);
  name = header[NameKey].value_or(std::string_view());
  type = header[TypeKey].value_or(std::string_view());
  shape = stored;
  return report(LOAD_STATUS::Loaded);
}

bool NetworkIsFinite(const NILO_NETWORK &net)
{
  for (int L = 0; L < net.LayerCount; ++L)
    for (const auto &neuron : net.Layers[L].Neurons) {
      bool finite = std::isfinite(neuron.Output);
      if (L > 0) {
        for (int k = 0; k < neuron.InputCount; ++k)
          finite =
              finite && std::isfinite(neuron.Weight[k]) && std::isfinite(neuron.DeltaWeight[k]);
        finite = finite && std::isfinite(neuron.Bias) && std::isfinite(neuron.DeltaBias);
      }
      if (!finite)
        return false;
    }
  return true;
}

int SaveToIni(const NILO_NETWORK &net, const std::string &fileName, const std::string &name,
              const std::string &type, const EXPERIMENT &experiment)
{
  if (!NetworkIsFinite(net))
    return -2;
  if (!CanStandInNetworkFile(name) || !CanStandInNetworkFile(type))
    return -1;
  // An existing file is merged into: the file as the last save left it, read under its lock.
  const bool saved =
      ReplaceFile(fileName, MaxNetworkFileSize, [&](const std::string *old, std::string &text) {
        return NetworkFileText(net, old ? *old : std::string(), name, type, text, experiment);
      });
  return saved ? 0 : -1;
}

bool LoadFromIni(NILO_NETWORK &net, const std::string &fileName, std::string &name,
                 std::string &type, std::string &shape, LOAD_RESULT *result, const CANCEL *cancel)
{
  std::string text;
  struct stat info;
  const READ_STATUS read = ReadRegularFile(fileName, MaxNetworkFileSize, text, info, cancel);
  if (read != READ_STATUS::Read) {
    if (result) {
      *result = {};
      result->Status = read == READ_STATUS::Cancelled  ? LOAD_STATUS::Cancelled
                       : read == READ_STATUS::TooLarge ? LOAD_STATUS::FileTooLarge
                                                       : LOAD_STATUS::CannotOpen;
    }
    return false;
  }
  return LoadNetworkFromText(net, text, name, type, shape, result, cancel);
}

std::string ChangeFileExt(const std::string &fileName, const std::string &ext)
{
  size_t slash = fileName.find_last_of('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || dot < nameStart)
    return fileName + ext;
  return fileName.substr(0, dot) + ext;
}

bool NamesAFile(const std::string &fileName)
{
  const size_t slash = fileName.find_last_of('/');
  const std::string_view name =
      std::string_view(fileName).substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.find_last_of('.');
  return name != ".." && !name.substr(0, dot).empty();
}

std::string NoFileNameText(const std::string &fileName)
{
  return "Chyb\xED jm\xE9no souboru: '" + fileName + "'.";
}

std::string NetworkNameText(const DATA_SOURCE &source)
{
  std::string name;
  const std::string fields[] = {Title, source.Formula, source.From, source.To, source.Step};
  for (int i = 0; i < 5; ++i)
    SetField(name, ';', fields[i], i, '"');
  return name;
}

DATA_SOURCE DataSourceFromName(const std::string &name)
{
  DATA_SOURCE source;
  GetField(name, ';', source.Formula, 1);
  GetField(name, ';', source.From, 2);
  GetField(name, ';', source.To, 3);
  GetField(name, ';', source.Step, 4);
  return source;
}

namespace
{
// "1 neuron", "2 neurony" to "4 neurony", "0 neuronů" and "5 neuronů" on, as Czech counts them.
std::string NeuronsText(int count)
{
  const char *const word = count == 1                 ? " neuron"
                           : count >= 2 && count <= 4 ? " neurony"
                                                      : " neuron\xF9";
  return std::to_string(count) + word;
}
} // namespace

std::string IncompleteNetworkText(const std::string &fileName, int incompleteNeurons)
{
  const char *const have = incompleteNeurons >= 2 && incompleteNeurons <= 4 ? " maj\xED" : " m\xE1";
  return "Soubor '" + fileName + "' je ne\xFApln\xFD: " + NeuronsText(incompleteNeurons) + have +
         " chyb\xECj\xED"
         "c\xED v\xE1hy (\xE8"
         "teny jako 0).";
}

std::string SurplusNetworkText(const std::string &fileName, const std::string &shape,
                               int surplusNeurons)
{
  return "Soubor '" + fileName +
         "' obsahuje v\xE1hy nav\xED"
         "c, kter\xE9 s\xED\x9D tvaru " +
         shape + " nem\xE1 (" + NeuronsText(surplusNeurons) + "); nebyly \xE8teny.";
}

std::string RefusedSettingText(const std::string &fileName, const std::string &key,
                               const std::string &value)
{
  std::vector<std::pair<HEADER_KEY, std::string>> rules = {
      {RateKey, SettingRule(SETTING::Rate)},
      {MomentumKey, SettingRule(SETTING::Momentum)},
      {ShareKey, SettingRule(SETTING::TestShare)},
      {GoalKey, SettingRule(SETTING::Goal)},
      {SeedKey, BadSeedMessage},
      {ValidationShareKey, SettingRule(SETTING::ValidationShare)},
      {MaxFailsKey, SettingRule(SETTING::MaxFails)},
      {BatchKey, BadAdamBatchMessage}};
  for (int choice = 0; choice < ChoiceCount; ++choice)
    rules.emplace_back(HEADER_KEY(FirstChoiceKey + choice), ChoiceRule(CHOICE(choice)));
  std::string rule;
  for (const auto &[setting, text] : rules)
    if (EqualIgnoringAsciiCase(key, HeaderKeys[setting]))
      rule = text;
  // A value of a whole line of junk would not fit the message.
  constexpr size_t Shown = 40;
  const std::string shown = value.size() > Shown ? value.substr(0, Shown) + "..." : value;
  return "Soubor '" + fileName + "': " + key + "=" + shown +
         " nelze pou\x9E\xEDt, plat\xED v\xFD"
         "choz\xED hodnota. " +
         rule;
}

std::string LoadWarningText(const std::string &fileName, const std::string &shape,
                            const LOAD_RESULT &result)
{
  std::vector<std::string> warnings;
  if (result.IncompleteNeurons > 0)
    warnings.push_back(IncompleteNetworkText(fileName, result.IncompleteNeurons));
  if (result.SurplusNeurons > 0)
    warnings.push_back(SurplusNetworkText(fileName, shape, result.SurplusNeurons));
  for (const auto &[key, value] : result.RefusedSettings)
    warnings.push_back(RefusedSettingText(fileName, key, value));
  std::string text;
  for (const std::string &warning : warnings)
    text += (text.empty() ? "" : "\n") + warning;
  return text;
}

bool CanStandInNetworkFile(const std::string &text)
{
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string DataFolderBesideNetworkFile(const DATA_SOURCE &source, const std::string &networkFile,
                                        const FILE_NAMER &fileSystemName)
{
  if (!source.NamesFile())
    return {};
  const std::string name = fileSystemName ? fileSystemName(source.FileName()) : source.FileName();
  struct stat info;
  if (name.empty() || name.starts_with('/') || stat(name.c_str(), &info) == 0)
    return {};
  const std::string folder = FolderOf(networkFile);
  return stat((folder + "/" + name).c_str(), &info) == 0 ? folder : std::string();
}

std::string DataPathForNetworkFile(const std::string &dataFile, const std::string &networkFile)
{
  namespace fs = std::filesystem;
  const fs::path data(dataFile);
  if (dataFile.empty() || data.is_absolute())
    return dataFile;
  // Symbolic links resolved, so that ".." in the result leads where the kernel goes.
  std::error_code error;
  const fs::path from = fs::weakly_canonical(fs::absolute(networkFile, error).parent_path(), error);
  const fs::path to = fs::weakly_canonical(fs::absolute(data, error), error);
  if (error)
    return dataFile;
  const fs::path relative = to.lexically_relative(from);
  return relative.empty() ? to.string() : relative.string();
}

std::string LoadFailureText(LOAD_STATUS status, const std::string &fileName)
{
  switch (status) {
  case LOAD_STATUS::CannotOpen:
    return "Nelze otev\xF8\xEDt soubor '" + fileName + "'.";
  case LOAD_STATUS::FileTooLarge:
    return "Soubor '" + fileName +
           "' je p\xF8\xEDli\x9A velk\xFD: soubor s\xEDt\xEC m\xE1 nejv\xFD\x9A"
           "e " +
           std::to_string(MaxNetworkFileSize) + " bajt\xF9.";
  case LOAD_STATUS::NoNetwork:
    return "Soubor '" + fileName + "' neobsahuje neuronovou s\xED\x9D.";
  case LOAD_STATUS::TooLarge:
    return NetworkTooLargeMessage;
  case LOAD_STATUS::Loaded:
  case LOAD_STATUS::Cancelled:
    break;
  }
  return {};
}
