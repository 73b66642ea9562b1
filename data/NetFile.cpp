// The network file: writing and reading the "NEURON NETWORK" section.
#include "NetFile.h"

#include "Fields.h"
#include "Nilo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// Bytes pass through untouched (Windows-1250); CSimpleIniA matches names without regard to case.
// The packaged header keeps its template definitions behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace
{

const char *const Section = "NEURON NETWORK";
const char *const Title = "NiloFce - test environment";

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

// Walks a stored list of `count` weights and a bias with the file's cursor: store(i, value) gets
// entry i (i == count is the bias). A list that ends without a trailing "," leaves the entries
// after it alone; a cursor left at the very end (empty list, trailing ",") reads 0 for the rest.
template <class Store> void ReadWeightList(std::string_view list, int count, Store store)
{
  size_t cursor = 0;
  for (int i = 0; i <= count; ++i) {
    size_t comma = list.find(',', cursor);
    size_t end = comma == std::string_view::npos ? list.size() : comma;
    store(i, NumberIn(list.substr(cursor, end - cursor)));
    if (cursor == list.size())
      continue;
    if (comma == std::string_view::npos)
      return;
    cursor = comma + 1;
  }
}

// SimpleIni writes bare LF line ends; the file format wants CR LF.
std::string WithCrLf(const std::string &text)
{
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

bool ReadWholeFile(const std::string &path, std::string &text)
{
  text.clear();
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file)
    return false;
  char buffer[64 * 1024];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, count);
  bool ok = !std::ferror(file);
  std::fclose(file);
  if (!ok)
    text.clear();
  return ok;
}

bool WriteAll(int descriptor, const std::string &text)
{
  size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(descriptor, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// Makes the rename itself durable; a failure here no longer endangers the file's contents.
void SyncFolderOf(const std::string &path)
{
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    fsync(descriptor);
    close(descriptor);
  }
}

// Replaces the file by `text` all at once: written to a new file beside it and renamed over it,
// so a failed save leaves the old file as it was. `mode` keeps the old file's permissions.
bool ReplaceFile(const std::string &path, const std::string &text, const mode_t *mode)
{
  std::string temporary;
  int descriptor = -1;
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporary = path + ".~" + std::to_string(attempt);
    descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST)
      return false;
  }
  if (descriptor < 0)
    return false;
  bool ok = (!mode || fchmod(descriptor, *mode & 07777) == 0) && WriteAll(descriptor, text) &&
            fsync(descriptor) == 0;
  ok = close(descriptor) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolderOf(path);
  return true;
}

} // namespace

bool NetworkFileText(const NILO_NETWORK &net, const std::string &existing, const std::string &name,
                     const std::string &type, std::string &text)
{
  CSimpleIniA ini;
  ini.SetSpaces(false);
  if (ini.LoadData(existing) < 0)
    return false;
  bool ok = true;
  auto write = [&](const std::string &key, const std::string &value) {
    ok = ok && ini.SetValue(Section, key.c_str(), value.c_str()) >= 0;
  };

  std::string shape;
  for (int L = 0; L < net.LayerCount; ++L) {
    if (L > 0)
      shape += '-';
    shape += std::to_string(net.Layers[L].NeuronCount);
  }
  write("Name", name);
  write("Type", type);
  write("Network", shape);
  for (int L = 0; L < net.LayerCount; ++L) {
    const auto &layer = net.Layers[L];
    for (int N = 0; N < layer.NeuronCount; ++N) {
      const auto &neuron = layer.Neurons[N];
      write(NeuronKey(L, N, ""), FormatReal(neuron.Output));
      if (L == 0) {
        write(NeuronKey(L, N, "_Weight"), "Input");
        write(NeuronKey(L, N, "_DeltaWeight"), "Input");
      } else {
        write(NeuronKey(L, N, "_Weight"),
              WeightList(neuron.Weight, neuron.InputCount, neuron.Bias));
        write(NeuronKey(L, N, "_DeltaWeight"),
              WeightList(neuron.DeltaWeight, neuron.InputCount, neuron.DeltaBias));
      }
    }
    if (L + 1 < net.LayerCount)
      write("NeuronBias" + std::to_string(L), "-1");
  }

  std::string saved;
  if (!ok || ini.Save(saved) < 0)
    return false;
  text = WithCrLf(saved);
  return true;
}

bool LoadNetworkFromText(NILO_NETWORK &net, const std::string &text, std::string &name,
                         std::string &type, std::string &shape)
{
  CSimpleIniA ini;
  if (ini.LoadData(text) < 0)
    ini.Reset();
  auto read = [&](const std::string &key) -> std::string_view {
    return ini.GetValue(Section, key.c_str(), "");
  };

  name = read("Name");
  type = read("Type");
  shape = read("Network");
  if (!net.Build(shape))
    return false;
  for (int L = 0; L < net.LayerCount; ++L) {
    auto &layer = net.Layers[L];
    for (int N = 0; N < layer.NeuronCount; ++N) {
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
      ReadWeightList(read(NeuronKey(L, N, "_Weight")), neuron.InputCount, [&](int i, double v) {
        (i < neuron.InputCount ? neuron.Weight[i] : neuron.Bias) = v;
      });
      ReadWeightList(read(NeuronKey(L, N, "_DeltaWeight")), neuron.InputCount,
                     [&](int i, double v) {
                       (i < neuron.InputCount ? neuron.DeltaWeight[i] : neuron.DeltaBias) = v;
                     });
    }
  }
  return true;
}

int SaveToIni(const NILO_NETWORK &net, const std::string &fileName, const std::string &name,
              const std::string &type)
{
  // An existing file is merged into, so it must be readable, and it must be writable: a file
  // the user has made read-only stays as it is.
  struct stat old;
  bool exists = stat(fileName.c_str(), &old) == 0;
  std::string existing;
  if (exists && (access(fileName.c_str(), W_OK) != 0 || !ReadWholeFile(fileName, existing)))
    return -1;
  std::string text;
  if (!NetworkFileText(net, existing, name, type, text))
    return -1;
  return ReplaceFile(fileName, text, exists ? &old.st_mode : nullptr) ? 0 : -1;
}

bool LoadFromIni(NILO_NETWORK &net, const std::string &fileName, std::string &name,
                 std::string &type, std::string &shape)
{
  std::string text;
  ReadWholeFile(fileName, text); // a missing or unreadable file reads as empty
  return LoadNetworkFromText(net, text, name, type, shape);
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

std::string NetworkNameText(const std::string &formula, const std::string &from,
                            const std::string &to, const std::string &step)
{
  std::string name;
  const std::string fields[] = {Title, formula, from, to, step};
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
