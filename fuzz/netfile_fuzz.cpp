// Feeds arbitrary bytes to the network file reader, and uses them as an old file that a network
// is saved into: the saved network must then load back exactly, whatever the old file held.
#include "Fields.h"
#include "NetFile.h"
#include "Nilo.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

const std::string Name = "NiloFce - test environment;\"a=2;y=a*x\";0;6.3;0.1";

// The value as the file keeps it: FormatReal's ten significant digits.
double Stored(double value)
{
  return NumberIn(FormatReal(value));
}

void Check(bool condition)
{
  if (!condition)
    std::abort();
}

void CheckSameNetwork(const NILO_NETWORK &saved, const NILO_NETWORK &loaded)
{
  Check(loaded.LayerCount == saved.LayerCount);
  for (int L = 0; L < saved.LayerCount; ++L) {
    Check(loaded.Layers[L].NeuronCount == saved.Layers[L].NeuronCount);
    for (int N = 0; N < saved.Layers[L].NeuronCount; ++N) {
      const auto &a = saved.Layers[L].Neurons[N];
      const auto &b = loaded.Layers[L].Neurons[N];
      Check(b.InputCount == a.InputCount && b.Output == Stored(a.Output));
      if (L == 0)
        continue;
      for (int k = 0; k < a.InputCount; ++k)
        Check(b.Weight[k] == Stored(a.Weight[k]) && b.DeltaWeight[k] == Stored(a.DeltaWeight[k]));
      Check(b.Bias == Stored(a.Bias) && b.DeltaBias == Stored(a.DeltaBias));
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::string text(reinterpret_cast<const char *>(data), size);

  NILO_NETWORK net;
  std::string name, type, shape;
  LoadNetworkFromText(net, text, name, type, shape);

  // Whatever the old file held, the saved network comes back.
  NILO_NETWORK saved;
  Check(saved.Build("2-3-1"));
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
    Check(text.find('\0') != std::string::npos || text.starts_with("\xFF\xFE") ||
          text.starts_with("\xFE\xFF"));
    return 0;
  }
  Check(LoadNetworkFromText(net, merged, name, type, shape));
  Check(name == Name && type.empty() && shape == "2-3-1");
  CheckSameNetwork(saved, net);
  return 0;
}
