// Feeds arbitrary bytes to the network file reader, and uses them as an old file that a network
// is saved into: the saved network must then load back exactly, with nothing of an older one,
// whatever the old file held.
#include "FuzzCheck.h"
#include "NetFile.h"
#include "Nilo.h"
#include "StoredNetwork.h"

#include <cstdint>
#include <string>

namespace
{
const std::string Name = "NiloFce - test environment;\"a=2;y=a*x\";0;6.3;0.1";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::string text(reinterpret_cast<const char *>(data), size);

  NILO_NETWORK net;
  std::string name, type, shape;
  LoadNetworkFromText(net, text, name, type, shape);

  // Whatever the old file held, the saved network comes back.
  NILO_NETWORK saved;
  CHECK(saved.Build("2-3-1"));
  int counter = 0;
  for (int L = 1; L < saved.LayerCount; ++L)
    for (auto &neuron : saved.Layers[L].Neurons) {
      for (int k = 0; k < neuron.InputCount; ++k)
        neuron.DeltaWeight[k] = ++counter / 7.0;
      neuron.DeltaBias = -counter / 3.0;
      neuron.Output = counter * 1e-9;
    }
  std::string merged;
  if (!NetworkFileText(saved, text, Name, "", merged)) {
    // Only a text that cannot be edited line by line is refused: NUL bytes, UTF-16.
    CHECK(text.find('\0') != std::string::npos || text.starts_with("\xFF\xFE") ||
          text.starts_with("\xFE\xFF"));
    return 0;
  }
  // Nothing of an older network or its settings outlives the save.
  LOAD_RESULT result;
  CHECK(LoadNetworkFromText(net, merged, name, type, shape, &result));
  CHECK(result.SurplusNeurons == 0 && result.RefusedSettings.empty() &&
        result.Experiment == EXPERIMENT{});
  CHECK(name == Name && type.empty() && shape == "2-3-1");
  CHECK(StoredDifference(saved, net).empty());
  return 0;
}
