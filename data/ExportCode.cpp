// The code is written from the network's own numbers in the order the engine uses them: a
// neuron's sum adds weight k times input k for k = 0, 1, ... and then subtracts the bias (the
// engine's bias times its constant input -1), so that only the rounding of the arithmetic itself
// can differ.
#include "ExportCode.h"

#include "Bench.h"
#include "Experiment.h"
#include "NetFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace
{
// An activation the code can compute: its function, defined once in the code, which each layer
// that uses it calls on every neuron's sum s.
struct ACTIVATION_CODE {
  const char *Name;    // the function's name in the code
  const char *Formula; // what it computes, for the comment
  const char *C;       // its definition in C
  const char *Python;  // and in Python
};

// Each as the engine computes it: the logistic of -s, tanh from the logistic of 2s (which differs
// from the C library's tanh in the last bits), and the two exact ones.
const ACTIVATION_CODE Logistic{
    "logistic", "logistic(s) = 1 / (exp(-s) + 1)",
    "static double logistic(double s)\n"
    "{\n"
    "  return 1.0 / (exp(-s) + 1.0);\n"
    "}\n",
    "def logistic(s):\n"
    "    try:\n"
    "        return 1.0 / (math.exp(-s) + 1.0)\n"
    "    except OverflowError:  # exp(-s) past the largest double: 1 / inf\n"
    "        return 0.0\n"};
const ACTIVATION_CODE Tanh{
    "tanh_", "tanh_(s) = 2 / (exp(-2 s) + 1) - 1",
    "static double tanh_(double s)\n"
    "{\n"
    "  return 2.0 / (exp(-2.0 * s) + 1.0) - 1.0;\n"
    "}\n",
    "def tanh_(s):\n"
    "    try:\n"
    "        return 2.0 / (math.exp(-2.0 * s) + 1.0) - 1.0\n"
    "    except OverflowError:  # exp(-2 s) past the largest double: 2 / inf - 1\n"
    "        return -1.0\n"};
const ACTIVATION_CODE Relu{"relu", "relu(s) = max(s, 0)",
                           "static double relu(double s)\n"
                           "{\n"
                           "  return s > 0.0 ? s : 0.0;\n"
                           "}\n",
                           "def relu(s):\n"
                           "    return s if s > 0.0 else 0.0\n"};
const ACTIVATION_CODE Linear{"linear", "linear(s) = s",
                             "static double linear(double s)\n"
                             "{\n"
                             "  return s;\n"
                             "}\n",
                             "def linear(s):\n"
                             "    return s\n"};

// The activation of layer `L`'s neurons.
const ACTIVATION_CODE &ActivationOf(const NILO_NETWORK &net, int L)
{
  switch (net.ActivationOf(L)) {
  case NILO_ACTIVATION::Tanh:
    return Tanh;
  case NILO_ACTIVATION::ReLU:
    return Relu;
  case NILO_ACTIVATION::Linear:
    return Linear;
  case NILO_ACTIVATION::Logistic:
    break;
  }
  return Logistic;
}

// `value` with 17 significant digits, always with a point or an exponent, so that both languages
// read it as a double.
std::string Number(double value)
{
  char text[40];
  const char *end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17).ptr;
  std::string number(text, size_t(end - text));
  if (number.find_first_of(".e") == std::string::npos)
    number += ".0";
  return number;
}

// The length of the UTF-8 character at the start of `text`, 0 when none starts there (a stray
// byte, a cut or overlong sequence, a surrogate, past U+10FFFF).
size_t Utf8Length(std::string_view text)
{
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  if (first < 0x80)
    return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF; // the second byte's range
  if (first >= 0xC2 && first <= 0xDF)
    length = 2;
  else if (first >= 0xE0 && first <= 0xEF)
    length = 3, low = first == 0xE0 ? 0xA0 : 0x80, high = first == 0xED ? 0x9F : 0xBF;
  else if (first >= 0xF0 && first <= 0xF4)
    length = 4, low = first == 0xF0 ? 0x90 : 0x80, high = first == 0xF4 ? 0x8F : 0xBF;
  if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high)
    return 0;
  for (size_t i = 2; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
  return length;
}

// `text` as a comment line may hold it: printable ASCII and whole UTF-8 characters (the file is
// UTF-8, as both languages read their sources); any other byte becomes '?'.
std::string CommentText(std::string_view text)
{
  std::string result;
  while (!text.empty()) {
    size_t length = Utf8Length(text);
    if (length == 1 && (text[0] < 0x20 || text[0] == 0x7F))
      length = 0;
    result += length == 0 ? std::string_view("?") : text.substr(0, length);
    text.remove_prefix(std::max<size_t>(length, 1));
  }
  return result;
}

// The activations that the layers use, each once, in the order of the layers.
std::vector<const ACTIVATION_CODE *> ActivationsUsed(const NILO_NETWORK &net)
{
  std::vector<const ACTIVATION_CODE *> used;
  for (int L = 1; L < net.LayerCount; ++L) {
    const ACTIVATION_CODE *activation = &ActivationOf(net, L);
    if (std::find(used.begin(), used.end(), activation) == used.end())
      used.push_back(activation);
  }
  return used;
}

// The first comment, each line after `mark` ("//" or "#").
std::string HeaderComment(const NILO_NETWORK &net, const CODE_SOURCE &source, const char *mark)
{
  const std::string m = mark;
  std::string text =
      m + " nilofce(x): y = f(x) as the NiloFce network computes it, its numbers built in.\n";
  text += m + " Network file: " +
          (source.NetworkFile.empty() ? "none (the network was not saved)"
                                      : "\"" + CommentText(source.NetworkFile) + "\"") +
          "\n";
  text += m + " Shape: " + ShapeText(LayerSizes(net)) + "\n";
  text += m + " Exported: " + CommentText(source.Date) + "\n";
  text += m + " x is mapped from the data's X range to 0..1 and the first output neuron's answer\n";
  text += m + " from 0..1 to the data's Y range. A neuron's output is its activation of\n";
  text += m + " s = sum of weight[k] * input[k] - bias, the inputs being the outputs of the\n";
  text += m + " layer before;";
  for (const ACTIVATION_CODE *activation : ActivationsUsed(net))
    text += std::string(" ") + activation->Formula + ";";
  text.back() = '.';
  text += "\n";
  return text;
}

// How the code maps x to the input and the output to y, as Normalize and Denormalize do it:
// the expressions (the same text in both languages) and the constants they name.
struct MAPPING {
  std::string Input, Output;
  std::vector<std::pair<const char *, double>> Constants;
};

MAPPING MappingOf(const CODE_SOURCE &source, const std::string &output)
{
  MAPPING mapping;
  const double xRange = source.XMax - source.XMin, yRange = source.YMax - source.YMin;
  if (source.XMax == source.XMin) {
    mapping.Input = "0.0";
  } else if (std::isfinite(xRange)) {
    mapping.Input = "(x - X_MIN) / X_RANGE";
    mapping.Constants = {{"X_MIN", source.XMin}, {"X_RANGE", xRange}};
  } else { // a range past the largest double is taken in halves
    mapping.Input = "(x / 2 - X_MIN / 2) / (X_MAX / 2 - X_MIN / 2)";
    mapping.Constants = {{"X_MIN", source.XMin}, {"X_MAX", source.XMax}};
  }
  if (std::isfinite(yRange)) {
    mapping.Output = output + " * Y_RANGE + Y_MIN";
    mapping.Constants.insert(mapping.Constants.end(),
                             {{"Y_MIN", source.YMin}, {"Y_RANGE", yRange}});
  } else {
    const std::string half = output + " * (Y_MAX / 2 - Y_MIN / 2)";
    mapping.Output = "Y_MIN + " + half + " + " + half;
    mapping.Constants.insert(mapping.Constants.end(),
                             {{"Y_MIN", source.YMin}, {"Y_MAX", source.YMax}});
  }
  return mapping;
}

// The constants of `mapping`, each line after `prefix` and before `suffix`.
std::string Constants(const MAPPING &mapping, const char *prefix, const char *suffix)
{
  std::string text;
  for (const auto &[name, value] : mapping.Constants)
    text += std::string(prefix) + name + " = " + Number(value) + suffix + "\n";
  return text;
}

// `numbers` in brackets: on one line when they are few, else NumbersPerLine to a line under
// `indent`.
constexpr size_t NumbersPerLine = 4;
std::string NumberList(const std::vector<double> &numbers, const char *open, const char *close,
                       const std::string &indent)
{
  const auto line = [&](size_t first) {
    std::string text;
    for (size_t i = first; i < std::min(first + NumbersPerLine, numbers.size()); ++i)
      text += (i > first ? ", " : "") + Number(numbers[i]);
    return text;
  };
  if (numbers.size() <= NumbersPerLine)
    return open + line(0) + close;
  std::string text = open;
  for (size_t first = 0; first < numbers.size(); first += NumbersPerLine)
    text += "\n" + indent + "  " + line(first) + ",";
  return text + "\n" + indent + close;
}

std::vector<double> WeightsOf(const NILO_NEURON &neuron)
{
  std::vector<double> weights(size_t(neuron.InputCount));
  for (int k = 0; k < neuron.InputCount; ++k)
    weights[size_t(k)] = neuron.Weight[k];
  return weights;
}

std::vector<double> BiasesOf(const NILO_LAYER &layer)
{
  std::vector<double> biases;
  for (const NILO_NEURON &neuron : layer.Neurons)
    biases.push_back(neuron.Bias);
  return biases;
}

// The table of layer L's weights, one neuron per entry, and its biases.
std::string LayerTables(const NILO_LAYER &layer, int L, CODE_LANGUAGE language)
{
  const bool c = language == CODE_LANGUAGE::C;
  const std::string index = std::to_string(L);
  const auto count = [](int n, const char *what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  std::string text = std::string(c ? "// " : "# ") + "Layer " + index + ": " +
                     count(layer.NeuronCount, "neuron") + " of " +
                     count(layer.InputCount, "input") + "; WEIGHTS" + index +
                     "[neuron][input], BIASES" + index + "[neuron].\n";
  const char *open = c ? "{" : "[";
  const char *close = c ? "}" : "]";
  text += c ? "static const double WEIGHTS" + index + "[" + std::to_string(layer.NeuronCount) +
                  "][" + std::to_string(layer.InputCount) + "] = {\n"
            : "WEIGHTS" + index + " = [\n";
  for (const NILO_NEURON &neuron : layer.Neurons)
    text += "    " + NumberList(WeightsOf(neuron), open, close, "    ") + ",\n";
  text += c ? "};\n" : "]\n";
  text +=
      c ? "static const double BIASES" + index + "[" + std::to_string(layer.NeuronCount) + "] = "
        : "BIASES" + index + " = ";
  text += NumberList(BiasesOf(layer), open, close, "") + (c ? ";\n" : "\n");
  return text;
}

std::string CCode(const NILO_NETWORK &net, const CODE_SOURCE &source)
{
  std::string text = HeaderComment(net, source, "//");
  const MAPPING mapping = MappingOf(source, "layer" + std::to_string(net.LayerCount - 1) + "[0]");
  text += "#include <math.h>\n\n";
  text += Constants(mapping, "static const double ", ";");
  for (const ACTIVATION_CODE *activation : ActivationsUsed(net))
    text += std::string("\n") + activation->C;
  for (int L = 1; L < net.LayerCount; ++L) {
    text += "\n";
    text += LayerTables(net.Layers[L], L, CODE_LANGUAGE::C);
  }

  text += "\ndouble nilofce(double x)\n{\n";
  const int inputs = net.Layers[0].NeuronCount;
  text += "  double layer0[" + std::to_string(inputs) + "]";
  text += inputs > 1 ? " = {0.0}; // the other inputs read 0\n" : ";\n";
  if (source.XMax == source.XMin)
    text += "  (void)x; // X is the same on every row: every x maps to 0\n";
  text += "  layer0[0] = " + mapping.Input + ";\n";
  for (int L = 1; L < net.LayerCount; ++L) {
    const NILO_LAYER &layer = net.Layers[L];
    const std::string index = std::to_string(L), below = std::to_string(L - 1);
    text += "  double layer" + index + "[" + std::to_string(layer.NeuronCount) + "];\n";
    text += "  for (int n = 0; n < " + std::to_string(layer.NeuronCount) + "; ++n) {\n";
    text += "    double s = 0.0;\n";
    text += "    for (int k = 0; k < " + std::to_string(layer.InputCount) + "; ++k)\n";
    text += "      s += WEIGHTS" + index + "[n][k] * layer" + below + "[k];\n";
    text += "    layer" + index + "[n] = " + ActivationOf(net, L).Name + "(s - BIASES" + index +
            "[n]);\n";
    text += "  }\n";
  }
  text += "  return " + mapping.Output + ";\n}\n";
  return text;
}

std::string PythonCode(const NILO_NETWORK &net, const CODE_SOURCE &source)
{
  std::string text = HeaderComment(net, source, "#");
  const MAPPING mapping = MappingOf(source, "layer" + std::to_string(net.LayerCount - 1) + "[0]");
  text += "import math\n\n";
  text += Constants(mapping, "", "");
  for (const ACTIVATION_CODE *activation : ActivationsUsed(net))
    text += std::string("\n\n") + activation->Python;
  text += "\n\n"
          "def weighted_sum(weights, inputs):\n"
          "    # In order, as the network adds them (sum() may add more exactly).\n"
          "    s = 0.0\n"
          "    for w, v in zip(weights, inputs):\n"
          "        s += w * v\n"
          "    return s\n\n";
  for (int L = 1; L < net.LayerCount; ++L) {
    text += "\n";
    text += LayerTables(net.Layers[L], L, CODE_LANGUAGE::Python);
  }
  text += "\n\ndef nilofce(x):\n";
  const int inputs = net.Layers[0].NeuronCount;
  text += "    layer0 = [" + mapping.Input + "]";
  if (inputs > 1)
    text += " + [0.0] * " + std::to_string(inputs - 1) + "  # the other inputs read 0";
  text += "\n";
  for (int L = 1; L < net.LayerCount; ++L) {
    const std::string index = std::to_string(L), below = std::to_string(L - 1);
    text += "    layer" + index + " = [" + ActivationOf(net, L).Name + "(weighted_sum(w, layer" +
            below + ") - b)\n              for w, b in zip(WEIGHTS" + index + ", BIASES" + index +
            ")]\n";
  }
  text += "    return " + mapping.Output + "\n";
  return text;
}
} // namespace

std::string NetworkCode(const NILO_NETWORK &net, const CODE_SOURCE &source, CODE_LANGUAGE language)
{
  if (!NetworkIsFinite(net) || net.LayerCount == 0)
    return {};
  return language == CODE_LANGUAGE::C ? CCode(net, source) : PythonCode(net, source);
}
