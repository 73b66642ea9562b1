// The network file: writing and reading the "NEURON NETWORK" section of an INI text.
#include "NetFile.h"

#include "Fields.h"
#include "Nilo.h"
#include "Numbers.h"
#include "SafeFile.h"
#include "Texts.h"
#include "Training.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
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

// Walks a stored list of `count` weights and a bias: store(i, value) gets entry i (i == count is
// the bias), the number in the list's i-th ","-separated field; an entry the list lacks is 0.
template <class Store> void ReadWeightList(std::string_view list, int count, Store store)
{
  size_t cursor = 0; // past the end once the list has no more fields
  for (int i = 0; i <= count; ++i) {
    if (cursor > list.size()) {
      store(i, 0.0);
      continue;
    }
    const size_t comma = list.find(',', cursor);
    const size_t end = comma == std::string_view::npos ? list.size() : comma;
    store(i, NumberIn(list.substr(cursor, end - cursor)));
    cursor = end + 1;
  }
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

// The keys of the "NEURON NETWORK" section (of every section of that name), viewing `text`.
// False when the text has no such section. Cancelled, the keys are some of them.
bool SectionKeys(std::string_view text, CaseMap<std::string_view> &keys, const CANCEL *cancel)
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
          keys[line.Name] = line.Value;
        }
      },
      cancel);
  return found;
}

// A key's value, empty when the key is missing.
std::string_view ValueOf(const CaseMap<std::string_view> &keys, std::string_view key)
{
  const auto found = keys.find(key);
  return found == keys.end() ? std::string_view() : found->second;
}

// The keys of the settings, written after "Network" when not at their defaults.
const char *const SettingKeys[] = {"LearningRate", "Momentum", "TestShare", "GoalError", "Seed"};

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
  keys.emplace_back("Name", name);
  keys.emplace_back("Type", type);
  keys.emplace_back("Network", shape);
  if (net.LearningRate != NILO_NETWORK::DefaultLearningRate)
    keys.emplace_back("LearningRate", FormatReal(net.LearningRate));
  if (net.Momentum != NILO_NETWORK::DefaultMomentum)
    keys.emplace_back("Momentum", FormatReal(net.Momentum));
  if (experiment.TestShare != 0)
    keys.emplace_back("TestShare", FormatReal(experiment.TestShare));
  if (experiment.Goal > 0)
    keys.emplace_back("GoalError", FormatReal(experiment.Goal));
  if (experiment.Seed)
    keys.emplace_back("Seed", std::to_string(*experiment.Seed));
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

// Whether a stored list has an entry for each of `count` weights and the bias.
bool IsComplete(std::string_view list, int count)
{
  return !list.empty() && std::count(list.begin(), list.end(), ',') >= count;
}

// Sets the network's numbers from the section's keys; returns how many neurons of layers 1 and
// up had a missing or short weight list. Cancelled, some neurons are left as they were.
int ReadNeurons(NILO_NETWORK &net, const CaseMap<std::string_view> &keys, const CANCEL *cancel)
{
  auto read = [&](const std::string &key) { return ValueOf(keys, key); };
  int incomplete = 0;
  for (int L = 0; L < net.LayerCount; ++L) {
    auto &layer = net.Layers[L];
    for (int N = 0; N < layer.NeuronCount && !Cancelled(cancel); ++N) {
      auto &neuron = layer.Neurons[N];
      neuron.Output = NumberIn(read(NeuronKey(L, N, "")));
      if (L == 0) {
        // The input layer only passes its input on: the stored word "Input" carries nothing.
        for (int k = 0; k < neuron.InputCount; ++k) {
          neuron.Weight[k] = 1.0;
          neuron.DeltaWeight[k] = 0.0;
        }
        continue;
      }
      const std::string_view weights = read(NeuronKey(L, N, "_Weight"));
      const std::string_view changes = read(NeuronKey(L, N, "_DeltaWeight"));
      if (!IsComplete(weights, neuron.InputCount) || !IsComplete(changes, neuron.InputCount))
        ++incomplete;
      ReadWeightList(weights, neuron.InputCount, [&](int i, double v) {
        (i < neuron.InputCount ? neuron.Weight[i] : neuron.Bias) = v;
      });
      ReadWeightList(changes, neuron.InputCount, [&](int i, double v) {
        (i < neuron.InputCount ? neuron.DeltaWeight[i] : neuron.DeltaBias) = v;
      });
    }
  }
  return incomplete;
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
  // A setting back at its default must not keep the value of an earlier save.
  CaseMap<bool> dropped;
  for (const char *key : SettingKeys)
    if (!index.contains(key))
      dropped.emplace(key, true);
  if (!index.contains(SampleCountKey))
    dropped.emplace(SampleCountKey, true);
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
    if (key && dropped.contains(line.Name))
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
      *result = found;
    return status == LOAD_STATUS::Loaded;
  };
  CaseMap<std::string_view> keys;
  const bool section = SectionKeys(text, keys, cancel);
  if (Cancelled(cancel))
    return report(LOAD_STATUS::Cancelled);
  if (!section || !keys.contains("Network"))
    return report(LOAD_STATUS::NoNetwork);
  const std::string stored(ValueOf(keys, "Network"));

  // The shape is checked before a network is built, and the network is read into one of its
  // own, so that a file that does not load (or a cancelled load) leaves `net` as it was.
  std::vector<int> sizes;
  if (!NILO_NETWORK::ParseShape(stored, sizes))
    return report(LOAD_STATUS::TooLarge);
  if (std::none_of(sizes.begin(), sizes.end(), [](int size) { return size > 0; }))
    return report(LOAD_STATUS::NoNetwork);
  NILO_NETWORK loaded;
  loaded.Build(stored);
  found.IncompleteNeurons = ReadNeurons(loaded, keys, cancel);
  if (Cancelled(cancel))
    return report(LOAD_STATUS::Cancelled);
  loaded.SampleCount = std::max(NumberIn(ValueOf(keys, SampleCountKey)), 0.0); // 0 when missing
  const auto setting = [&](const char *key, double fallback) {
    return keys.contains(key) ? NumberIn(ValueOf(keys, key)) : fallback;
  };
  loaded.LearningRate = setting("LearningRate", NILO_NETWORK::DefaultLearningRate);
  loaded.Momentum = setting("Momentum", NILO_NETWORK::DefaultMomentum);
  found.Experiment.TestShare = setting("TestShare", 0);
  found.Experiment.Goal = setting("GoalError", 0);
  const std::string_view seed = Trim(ValueOf(keys, "Seed"));
  uint32_t seedValue = 0;
  const auto [seedEnd, seedError] =
      std::from_chars(seed.data(), seed.data() + seed.size(), seedValue);
  if (!seed.empty() && seedError == std::errc() && seedEnd == seed.data() + seed.size())
    found.Experiment.Seed = seedValue;
  net = std::move(loaded);
  name = ValueOf(keys, "Name");
  type = ValueOf(keys, "Type");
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
  if (!ReadRegularFile(fileName, MaxNetworkFileSize, text, info, cancel)) {
    if (result)
      *result = {Cancelled(cancel) ? LOAD_STATUS::Cancelled : LOAD_STATUS::CannotOpen, 0, {}};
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

std::string IncompleteNetworkText(const std::string &fileName, int incompleteNeurons)
{
  // Czech counts: 1 neuron má, 2 to 4 neurony mají, 0 and 5 on neuronů má.
  const char *const neurons = incompleteNeurons == 1 ? " neuron m\xE1"
                              : incompleteNeurons >= 2 && incompleteNeurons <= 4
                                  ? " neurony maj\xED"
                                  : " neuron\xF9 m\xE1";
  return "Soubor '" + fileName + "' je ne\xFApln\xFD: " + std::to_string(incompleteNeurons) +
         neurons +
         " chyb\xECj\xED"
         "c\xED v\xE1hy (\xE8"
         "teny jako 0).";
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
