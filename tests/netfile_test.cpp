// The network file: layout of a saved file, save/load round trips, hand-written and damaged
// files, merging into an existing file, and saves that must fail without harming the old file.
#include "Experiment.h"
#include "Fields.h"
#include "NetFile.h"
#include "NetFileBytes.h"
#include "Nilo.h"
#include "Numbers.h"
#include "StoredNetwork.h"
#include "Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The file's lines, split at CR LF.
std::vector<std::string> Lines(const std::string &text)
{
  // Text after the last CR LF counts as a line of its own, but a text that ends in CR LF gets no
  // empty last one: "a\r\nb\r\n" gives "a" and "b", with start at 3 and then 6, the text's size. A
  // bare LF stays inside its line, and a blank line comes back as an empty string.
  std::vector<std::string> lines;
  size_t start = 0;
  // The step of 2 passes both characters of the line end. When find reports npos the step is not
  // taken, so start still points at the unfinished tail that the code below picks up.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size())
    lines.push_back(text.substr(start));
  return lines;
}

// Position of the first line that equals `line`, or -1.
int LineIndex(const std::vector<std::string> &lines, const std::string &line)
{
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line)
      return static_cast<int>(i);
  // The order checks below rely on -1: it is smaller than every index, so a missing line fails a
  // test for "greater than the line before", even where that comparison itself starts from -1.
  return -1;
}

// The value of the first "key=" line.
std::string ValueOf(const std::vector<std::string> &lines, const std::string &key)
{
  // The "=" belongs to the search text: without it "Neuron1-3" would also match
  // "Neuron1-3_Weight=...". The comparison heeds case, so a key that a save left in another case
  // is not found here.
  for (const std::string &line : lines)
    if (line.starts_with(key + "="))
      return line.substr(key.size() + 1);
  // A missing key fails the test but does not end it. The caller goes on with an empty value,
  // which is why the key is named in the message.
  ADD_FAILURE() << "no key " << key;
  return {};
}

// Gives every stored number of the network a distinct value with more digits than are kept.
void FillDistinct(NILO_NETWORK &net)
{
  // The lambda holds this counter by reference, so one sequence runs through every layer and
  // neuron. Two numbers that change places between save and load therefore show up as a
  // difference, which equal values would hide.
  int counter = 1;
  auto next = [&counter] {
    double value = std::sin(counter * 1.234567) * 0.98765432123456;
    if (counter % 7 == 0)
      value *= 1e-7; // exponent form
    // Large values join the small ones here. The two factors can meet: at counter 77 both apply,
    // and the sine is scaled by 1e-7 * 123456, about 0.0123.
    if (counter % 11 == 0)
      value *= 123456.0;
    ++counter;
    return value;
  };
  for (int L = 0; L < net.LayerCount; ++L)
    for (auto &neuron : net.Layers[L].Neurons) {
      neuron.Output = next();
      // Input neurons get an output only. Their weight lists are written as the word "Input" and
      // not read back, so numbers put there could not survive a round trip.
      if (L == 0)
        continue;
      for (int k = 0; k < neuron.InputCount; ++k) {
        neuron.Weight[k] = next();
        neuron.DeltaWeight[k] = next();
      }
      neuron.Bias = next();
      neuron.DeltaBias = next();
    }
}

// A weight or bias that Build drew: ±0.001 … ±0.999.
bool IsDrawn(double value)
{
  // The upper bound is what tells a drawn bias from one read from a file in
  // InputLayerWeightsAreNotRead, where the file offers 5 and 7. Zero is outside the range too, so
  // a cleared value does not pass as drawn.
  return std::fabs(value) >= 0.001 && std::fabs(value) <= 0.999;
}

// Gives each test an empty folder of its own, so that a listing of the folder shows exactly what
// the saves under test left in it, and tests that run side by side do not meet.
class NetFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp replaces the six X characters in the buffer it is given, so the pattern has to be a
    // modifiable string. Folder takes it after the call, when it holds the real name.
    std::string pattern = (fs::temp_directory_path() / "netfile_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
  }
  void TearDown() override
  {
    // A test that takes away the folder's write permission may end early, before it gives it back.
    // Without that permission the entries could not be removed, so it is added again before the
    // removal.
    fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(Folder);
  }

  // Saves `net` under the default data source and returns the file's lines.
  std::vector<std::string> SaveDefault(NILO_NETWORK &net, const fs::path &path)
  {
    // This has to be a non-fatal check: a fatal one returns without a value, which a function that
    // returns the lines cannot do. After a failed save the lines are those of whatever the path
    // holds.
    EXPECT_EQ(SaveToIni(net, path.string(), DefaultName, ""), 0);
    return Lines(ReadBytes(path));
  }

  std::vector<std::string> FolderEntries() const
  {
    // A directory iterator gives the names in no set order, so they are sorted before a test
    // compares them with a list. Names that begin with a dot are included, so a hidden temporary
    // left by a save would be noticed.
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(Folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path Folder;
};

TEST_F(NetFileTest, DefaultNetworkWritesItsKeysInOrder)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-8-1"));
  const fs::path path = Folder / "net.ini";
  // The name is put together from the four source fields here, while the check further down
  // compares the stored line with DefaultName. The two ways to the default name must therefore
  // agree.
  EXPECT_EQ(SaveToIni(net, path.string(), NetworkNameText({"y=sin(x)", "0", "6.3", "0.1"}), ""), 0);
  const std::string text = ReadBytes(path);

  // CR LF after every line, no bare LF.
  ASSERT_TRUE(text.ends_with("\r\n"));
  // Both conditions are needed: i > 0 keeps text[i - 1] inside the string if the very first
  // character were an LF.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
  }

  // The order is three heading keys, then layer by layer three keys for each neuron, and a bias
  // key after each layer but the last. For 1-8-1 that makes 3 + 3 + 1 + 24 + 1 + 3 = 35 keys, and
  // 36 lines with the section's own.
  const std::vector<std::string> keys = {"Name",
                                         "Type",
                                         "Network",
                                         "Neuron0-0",
                                         "Neuron0-0_Weight",
                                         "Neuron0-0_DeltaWeight",
                                         "NeuronBias0",
                                         "Neuron1-0",
                                         "Neuron1-0_Weight",
                                         "Neuron1-0_DeltaWeight",
                                         "Neuron1-1",
                                         "Neuron1-1_Weight",
                                         "Neuron1-1_DeltaWeight",
                                         "Neuron1-2",
                                         "Neuron1-2_Weight",
                                         "Neuron1-2_DeltaWeight",
                                         "Neuron1-3",
                                         "Neuron1-3_Weight",
                                         "Neuron1-3_DeltaWeight",
                                         "Neuron1-4",
                                         "Neuron1-4_Weight",
                                         "Neuron1-4_DeltaWeight",
                                         "Neuron1-5",
                                         "Neuron1-5_Weight",
                                         "Neuron1-5_DeltaWeight",
                                         "Neuron1-6",
                                         "Neuron1-6_Weight",
                                         "Neuron1-6_DeltaWeight",
                                         "Neuron1-7",
                                         "Neuron1-7_Weight",
                                         "Neuron1-7_DeltaWeight",
                                         "NeuronBias1",
                                         "Neuron2-0",
                                         "Neuron2-0_Weight",
                                         "Neuron2-0_DeltaWeight"};
  const std::vector<std::string> lines = Lines(text);
  // Fatal, because the loop below reads lines[i + 1] for each key and would run past the end of a
  // shorter file.
  ASSERT_EQ(lines.size(), 1 + keys.size());
  EXPECT_EQ(lines[0], "[NEURON NETWORK]");
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_TRUE(lines[i + 1].starts_with(keys[i] + "=")) << lines[i + 1];

  EXPECT_EQ(lines[1], "Name=" + DefaultName);
  EXPECT_EQ(lines[2], "Type=");
  EXPECT_EQ(lines[3], "Network=1-8-1");
  EXPECT_EQ(ValueOf(lines, "Neuron0-0_Weight"), "Input");
  EXPECT_EQ(ValueOf(lines, "Neuron0-0_DeltaWeight"), "Input");
  EXPECT_EQ(ValueOf(lines, "NeuronBias0"), "-1");
  EXPECT_EQ(ValueOf(lines, "NeuronBias1"), "-1");
  EXPECT_EQ(ValueOf(lines, "Neuron1-3"), "0");

  // A weight list holds the neuron's weights in input order and then its bias. A neuron of layer 1
  // has one input here, so its list has two entries, and its changes are "0,0" because the network
  // has not learned yet.
  const auto &hidden = net.Layers[1].Neurons[3];
  EXPECT_EQ(ValueOf(lines, "Neuron1-3_Weight"),
            FormatReal(hidden.Weight[0]) + "," + FormatReal(hidden.Bias));
  EXPECT_EQ(ValueOf(lines, "Neuron1-3_DeltaWeight"), "0,0");
  const auto &output = net.Layers[2].Neurons[0];
  // The output neuron has eight inputs. Each weight brings its comma along, so the bias can be
  // added straight after the loop as the ninth and last entry.
  std::string outputWeights;
  for (int k = 0; k < 8; ++k)
    outputWeights += FormatReal(output.Weight[k]) + ",";
  EXPECT_EQ(ValueOf(lines, "Neuron2-0_Weight"), outputWeights + FormatReal(output.Bias));
}

TEST_F(NetFileTest, SaveAndLoadRestoreTheNetwork)
{
  // The shapes cover different risks: one input and one output, several of each with two hidden
  // layers of unequal size, and a layer wide enough to make the output neuron's list very long.
  for (const std::string shape : {"1-8-1", "3-5-4-2", "1-300-1"}) {
    SCOPED_TRACE(shape);
    NILO_NETWORK saved;
    ASSERT_TRUE(saved.Build(shape));
    FillDistinct(saved);
    const fs::path path = Folder / (shape + ".ini");
    ASSERT_EQ(SaveToIni(saved, path.string(), DefaultName, "kind"), 0);

    NILO_NETWORK loaded;
    ASSERT_TRUE(loaded.Build("2-2")); // whatever was there before goes
    std::string name, type, loadedShape;
    EXPECT_TRUE(LoadFromIni(loaded, path.string(), name, type, loadedShape));
    EXPECT_EQ(name, DefaultName);
    EXPECT_EQ(type, "kind");
    EXPECT_EQ(loadedShape, shape);
    EXPECT_EQ(loaded.Shape, shape);
    EXPECT_EQ(loaded.SynapseCount, saved.SynapseCount);
    // The networks are compared as stored, not number by number: FillDistinct makes values with
    // more digits than the file keeps, so a loaded weight need not equal the one in memory. An
    // empty text means that no difference was found.
    EXPECT_EQ(StoredDifference(saved, loaded), "");
  }
}

// The learning steps made: a last key while above 0, read back to the step; a network without
// steps gives the file it always gave (and takes the key out of an older save).
TEST_F(NetFileTest, SampleCountIsKeptWhileAboveZero)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-3-1"));
  const fs::path path = Folder / "samples.ini";
  const std::vector<std::string> plain = SaveDefault(net, path);
  const std::string plainBytes = ReadBytes(path);
  // The order of the cases matters, since they all save to the same path. The row with 0 comes
  // last so that its save meets a file that still has the key and must take it out; placed first,
  // it would prove nothing about removal.
  const struct {
    double samples;
    const char *line; // the file's last line; none for 0
  } cases[] = {{1080, "SampleCount=1080"},
               {123456789012345, "SampleCount=123456789012345"}, // past FormatReal's ten digits
               {0, nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.samples);
    net.SampleCount = c.samples;
    const std::vector<std::string> lines = SaveDefault(net, path); // over the case before
    if (c.line) {
      // Two checks together pin the layout: the last line is the count, and the file without that
      // line equals the plain save. A count written elsewhere, or a change to another key, fails
      // one of them.
      EXPECT_EQ(lines.back(), c.line);
      EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), plain);
    } else {
      EXPECT_EQ(ReadBytes(path), plainBytes);
    }
    NILO_NETWORK loaded;
    ASSERT_TRUE(loaded.Build("1-1"));
    // The 7 matters most in the row with 0, where the file has no such key: the load must then set
    // the count to 0 and not leave the network's former one.
    loaded.SampleCount = 7; // whatever the network had before
    std::string name, type, shape;
    ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape));
    EXPECT_EQ(loaded.SampleCount, c.samples);
  }
  // A damaged count reads as none.
  for (const char *line : {"SampleCount=x", "SampleCount=-5"}) {
    WriteBytes(path, std::string("[NEURON NETWORK]\r\nNetwork=1-1\r\n") + line + "\r\n");
    std::string name, type, shape;
    ASSERT_TRUE(LoadFromIni(net, path.string(), name, type, shape));
    EXPECT_EQ(net.SampleCount, 0) << line;
  }
}

TEST_F(NetFileTest, LongWeightListsAreNotCut)
{
  // The platform this program came from cut values at 2047 characters.
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-300-1"));
  FillDistinct(net);
  const fs::path path = Folder / "wide.ini";
  const std::vector<std::string> lines = SaveDefault(net, path);
  // Guards the test itself. The list has 301 entries, 300 weights and the bias; if a change of
  // number format made it shorter than the old limit, the checks below would pass without testing
  // a long value.
  ASSERT_GT(ValueOf(lines, "Neuron2-0_Weight").size(), 2047u);

  NILO_NETWORK loaded;
  std::string name, type, shape;
  ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape));
  const auto &output = loaded.Layers[2].Neurons[0];
  // The last weight and the bias stand at the end of the list, so they are the first to be lost if
  // the value is cut. Stored is applied to the expected number because the file keeps fewer digits
  // than a double has.
  EXPECT_EQ(output.Weight[299], Stored(net.Layers[2].Neurons[0].Weight[299]));
  EXPECT_EQ(output.Bias, Stored(net.Layers[2].Neurons[0].Bias));
}

TEST_F(NetFileTest, DataSourceSurvivesInTheNameValue)
{
  struct Case {
    std::string formula, from, to, step, nameValue;
  };
  // A field is quoted when it holds the separator or a quote, and a quote inside is doubled:
  // y="q"+x becomes "y=""q""+x". Without the quotes, a=2;y=a*x would come back as two fields. In
  // the last row the empty range fields leave no separators behind.
  const Case cases[] = {
      {"y=sin(x)", "0", "6.3", "0.1", DefaultName},
      {"a=2;y=a*x", "-1", "1", "0.05", "NiloFce - test environment;\"a=2;y=a*x\";-1;1;0.05"},
      {"y=\"q\"+x", "0", "1", "0.5", "NiloFce - test environment;\"y=\"\"q\"\"+x\";0;1;0.5"},
      {"file=data\xE8.txt", "", "", "", "NiloFce - test environment;file=data\xE8.txt"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.formula);
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-2-1"));
    const fs::path path = Folder / "source.ini";
    ASSERT_EQ(SaveToIni(net, path.string(), NetworkNameText({c.formula, c.from, c.to, c.step}), ""),
              0);
    EXPECT_EQ(ValueOf(Lines(ReadBytes(path)), "Name"), c.nameValue);

    std::string name, type, shape;
    LoadFromIni(net, path.string(), name, type, shape);
    std::string field;
    const std::string expected[] = {"NiloFce - test environment", c.formula, c.from, c.to, c.step};
    // The same string is used for each field, so a field that the name lacks must come back
    // emptied. In the file=data row, fields 2 to 4 do not exist, and a leftover from field 1 would
    // fail the check.
    for (int i = 0; i < 5; ++i) {
      GetField(name, ';', field, i, '"');
      EXPECT_EQ(field, expected[i]) << "field " << i;
    }
  }
}

TEST_F(NetFileTest, FileNameGetsTheIniExtension)
{
  // Only a dot in the last part of the path starts an extension, and only the last such dot:
  // "net.old.txt" keeps ".old", "dir.d/net" keeps its folder's dot, and a closing dot as in "net."
  // gives way to the new extension.
  const std::pair<std::string, std::string> cases[] = {
      {"net.txt", "net.ini"},         {"net", "net.ini"},
      {"net.ini", "net.ini"},         {"net.old.txt", "net.old.ini"},
      {"dir.d/net", "dir.d/net.ini"}, {"/a/b.c/net.", "/a/b.c/net.ini"},
  };
  for (const auto &[given, expected] : cases) {
    EXPECT_EQ(ChangeFileExt(given, ".ini"), expected) << given;
    EXPECT_TRUE(NamesAFile(given)) << given;
  }
  // Names of a folder, which would save a hidden ".ini" in it.
  for (const char *folder : {"", "dir/", "/", ".", "..", "dir/.", "dir/..", ".ini", "dir/.txt"})
    EXPECT_FALSE(NamesAFile(folder)) << folder;
  EXPECT_EQ(NoFileNameText("dir/"), "Chyb\xED jm\xE9no souboru: 'dir/'.");

  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-8-1"));
  // The save is given the changed name, so the listing afterwards must show "net.ini" alone:
  // neither a "net.txt" nor a temporary may be there.
  ASSERT_EQ(SaveToIni(net, ChangeFileExt((Folder / "net.txt").string(), ".ini"), DefaultName, ""),
            0);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"net.ini"});
}

TEST_F(NetFileTest, HandWrittenFileLoads)
{
  // The same file twice: as the program writes it, and with names in other cases and LF ends.
  const std::string files[] = {
      "[NEURON NETWORK]\r\nName=hand\r\nType=\r\nNetwork=2-3-1\r\n"
      "Neuron0-1=0.75\r\nNeuron1-2=0.5\r\n"
      "Neuron1-2_Weight=0.5,-0.25,0.125\r\nNeuron1-2_DeltaWeight=1e-3,2,-3\r\n"
      "Neuron2-0_Weight=1,2,3,4\r\n",
      "[neuron network]\nNAME=hand\nnetwork=2-3-1\n"
      "NEURON0-1=0.75\nneuron1-2=0.5\n"
      "neuron1-2_weight=0.5,-0.25,0.125\nNEURON1-2_DELTAWEIGHT=1e-3,2,-3\n"
      "Neuron2-0_WEIGHT=1,2,3,4\n",
  };
  for (const std::string &file : files) {
    const fs::path path = Folder / "hand.ini";
    WriteBytes(path, file);
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-8-1"));
    // The second file has no "Type" key, yet an empty type is expected below. The old value given
    // here shows that a load which succeeds clears the text of a missing key.
    std::string name, type = "old", shape;
    ASSERT_TRUE(LoadFromIni(net, path.string(), name, type, shape));
    EXPECT_EQ(name, "hand");
    EXPECT_EQ(type, "");
    EXPECT_EQ(shape, "2-3-1");
    // Every neuron after the first layer has one synapse for each neuron of the layer before it: 2
    // * 3 + 3 * 1 = 9. Biases are not counted.
    EXPECT_EQ(net.SynapseCount, 9);
    ASSERT_EQ(net.LayerCount, 3);
    EXPECT_EQ(net.Layers[0].Neurons[1].Output, 0.75);
    // Neuron 1-2 has two inputs, so of 0.5,-0.25,0.125 the first two are weights and the third is
    // the bias. The list of changes splits the same way: 1e-3 and 2 belong to the weights, -3 to
    // the bias.
    const auto &hidden = net.Layers[1].Neurons[2];
    EXPECT_EQ(hidden.Output, 0.5);
    EXPECT_EQ(hidden.Weight[0], 0.5);
    EXPECT_EQ(hidden.Weight[1], -0.25);
    EXPECT_EQ(hidden.Bias, 0.125);
    EXPECT_EQ(hidden.DeltaWeight[0], 0.001);
    EXPECT_EQ(hidden.DeltaWeight[1], 2.0);
    EXPECT_EQ(hidden.DeltaBias, -3.0);
    const auto &output = net.Layers[2].Neurons[0];
    EXPECT_EQ(output.Weight[2], 3.0);
    EXPECT_EQ(output.Bias, 4.0);
  }
}

TEST_F(NetFileTest, NeuronWithoutInputsStoresItsBiasAlone)
{
  NILO_NETWORK net;
  // The "x" in the shape counts as a layer of no neurons, and the file stores it as 1-0-1. The
  // output neuron then has no inputs, so its lists shrink to a single entry, which has to be taken
  // as the bias and not as a first weight.
  ASSERT_TRUE(net.Build("1-x-1"));
  ASSERT_EQ(net.Layers[2].Neurons[0].InputCount, 0);
  // Both numbers are sums of powers of two, so they have short exact decimal forms. The test can
  // compare the stored text and the loaded value directly, with no rounding in between.
  net.Layers[2].Neurons[0].Bias = 0.375;
  net.Layers[2].Neurons[0].DeltaBias = -0.0625;
  const fs::path path = Folder / "noinputs.ini";
  const std::vector<std::string> lines = SaveDefault(net, path);
  EXPECT_EQ(ValueOf(lines, "Network"), "1-0-1");
  EXPECT_EQ(ValueOf(lines, "Neuron2-0_Weight"), "0.375");
  EXPECT_EQ(ValueOf(lines, "Neuron2-0_DeltaWeight"), "-0.0625");

  NILO_NETWORK loaded;
  std::string name, type, shape;
  ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape));
  ASSERT_EQ(loaded.LayerCount, 3);
  EXPECT_EQ(loaded.Layers[1].NeuronCount, 0);
  EXPECT_EQ(loaded.Layers[2].Neurons[0].InputCount, 0);
  EXPECT_EQ(loaded.Layers[2].Neurons[0].Bias, 0.375);
  EXPECT_EQ(loaded.Layers[2].Neurons[0].DeltaBias, -0.0625);
}

TEST_F(NetFileTest, InputLayerWeightsAreNotRead)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-8-1"));
  const fs::path path = Folder / "input.ini";
  SaveDefault(net, path);
  std::string text = ReadBytes(path);
  // Valid numbers take the place of the word "Input", so a loader that ignored these lists only
  // because they are not numeric would now read them and fail the checks below.
  text = ReplaceAll(text, "Neuron0-0_Weight=Input", "Neuron0-0_Weight=5,7");
  text = ReplaceAll(text, "Neuron0-0_DeltaWeight=Input", "Neuron0-0_DeltaWeight=3,4");
  WriteBytes(path, text);

  NILO_NETWORK loaded;
  std::string name, type, shape;
  ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape));
  const auto &input = loaded.Layers[0].Neurons[0];
  ASSERT_EQ(input.InputCount, 1);
  EXPECT_EQ(input.Weight[0], 1.0);
  EXPECT_EQ(input.DeltaWeight[0], 0.0);
  // Had the list been read, the weight would be 5 and the bias 7, far above the 0.999 that a drawn
  // value can reach. The bias is random, so a range is all that can be checked.
  EXPECT_TRUE(IsDrawn(input.Bias)) << input.Bias;
  EXPECT_EQ(input.DeltaBias, 0.0);
}

TEST_F(NetFileTest, MissingAndShortWeightLists)
{
  // The output neuron of 1-3-1 has four entries: three weights and the bias.
  struct Case {
    const char *line;            // the "_Weight" or "_DeltaWeight" line, empty for none
    std::vector<double> entries; // an entry the list lacks reads 0, whatever the rebuild drew
  };
  // Entries count by position. An unreadable one reads 0 but keeps its place: 0.5,x,0.25,0.125
  // gives 0.5, 0, 0.25 and the bias 0.125. A fifth entry is ignored, blanks around a number do no
  // harm, and a closing comma adds nothing.
  const Case cases[] = {
      {"", {0, 0, 0, 0}},           {"=", {0, 0, 0, 0}},
      {"=0.5", {0.5, 0, 0, 0}},     {"=0.5,0.25", {0.5, 0.25, 0, 0}},
      {"=0.5,", {0.5, 0, 0, 0}},    {"=0.5,x,0.25,0.125", {0.5, 0, 0.25, 0.125}},
      {"=1,2,3,4,5", {1, 2, 3, 4}}, {"= 0.5 , 0.25e1 ,", {0.5, 2.5, 0, 0}},
      {"=,,,", {0, 0, 0, 0}},
  };
  for (const char *suffix : {"_Weight", "_DeltaWeight"}) {
    const bool weights = std::string(suffix) == "_Weight";
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(suffix) + c.line);
      std::string file = "[NEURON NETWORK]\r\nNetwork=1-3-1\r\n";
      // An empty case text leaves the key out of the file altogether, which is a different input
      // from "=", where the key is there with an empty value. Both must give zeros.
      if (*c.line)
        file += std::string("Neuron2-0") + suffix + c.line + "\r\n";
      // The other list stays complete so that only the one under test varies.
      file += weights ? "Neuron2-0_DeltaWeight=9,9,9,9\r\n" : "Neuron2-0_Weight=9,9,9,9\r\n";
      const fs::path path = Folder / "lists.ini";
      WriteBytes(path, file);

      NILO_NETWORK net;
      std::string name, type, shape;
      ASSERT_TRUE(LoadFromIni(net, path.string(), name, type, shape));
      const auto &output = net.Layers[2].Neurons[0];
      EXPECT_EQ(output.Output, 0.0); // no "Neuron2-0" key
      for (int i = 0; i < 4; ++i) {
        // Entry 3 of the list is the bias, which the neuron keeps apart from its weights. The
        // index is mapped by hand here, because Weight holds three numbers only and Weight[3]
        // would lie past its end.
        const double actual = weights ? (i < 3 ? output.Weight[i] : output.Bias)
                                      : (i < 3 ? output.DeltaWeight[i] : output.DeltaBias);
        const double other = weights ? (i < 3 ? output.DeltaWeight[i] : output.DeltaBias)
                                     : (i < 3 ? output.Weight[i] : output.Bias);
        // The list not under test must stay at 9 in every entry. A loader that mixed up the two
        // suffixes, or let a short list affect the other one, would be caught here.
        EXPECT_EQ(other, 9.0) << "entry " << i;
        EXPECT_EQ(actual, c.entries[i]) << "entry " << i;
      }
    }
  }
}

TEST_F(NetFileTest, SmallerNetworkTakesTheLargersKeysAway)
{
  // A larger network with settings, saved after other content; then keys in its section that
  // only look like the program's, which are not its own.
  const fs::path path = Folder / "net.ini";
  // The same key name stands in another section. A save that removed keys by name alone, without
  // heeding the section, would take this line away.
  WriteBytes(path, "; notes\r\n[Other]\r\nNeuron1-9=7\r\n");
  NILO_NETWORK large;
  // Larger in both directions: neurons 1-8 to 1-11, 2-1 and 2-2 have no place in 1-8-1, and
  // neither have the fourth layer's 3-0 and the bias key of layer 2. A save that only overwrote
  // the keys of the small network would leave them behind.
  ASSERT_TRUE(large.Build("1-12-3-1"));
  large.LearningRate = 0.3;
  ASSERT_EQ(SaveToIni(large, path.string(), DefaultName, "", {25, 0.1, 5u}), 0);
  const std::string larger = ReadBytes(path);
  // Each key misses the program's pattern by a little: an unknown suffix, a leading zero, a bias
  // key without its number, a letter after the number, a doubled dash. They show that a key must
  // match in full before a save may remove it.
  const std::string lookalikes = "Custom=keep\r\nNeuron1-9_Note=mine\r\nNeuron01-1=5\r\n"
                                 "NeuronBias=1\r\nNeuron1-9x=2\r\nNeuron1--9=3\r\n";
  WriteBytes(path, larger + lookalikes);

  NILO_NETWORK small;
  ASSERT_TRUE(small.Build("1-8-1"));
  FillDistinct(small);
  ASSERT_EQ(SaveToIni(small, path.string(), DefaultName, ""), 0);
  // The larger network's neurons, layers, bias keys and settings are gone; the rest stays.
  std::string fresh;
  ASSERT_TRUE(NetworkFileText(small, "", DefaultName, "", fresh));
  const std::string section = "[NEURON NETWORK]";
  // The comparison is of whole bytes. What stood before the section is unchanged, the section
  // equals one written to a new file, and the foreign keys follow it in their old order, so
  // nothing else may be added, lost or moved.
  EXPECT_EQ(ReadBytes(path), larger.substr(0, larger.find(section)) + fresh + lookalikes);

  NILO_NETWORK loaded;
  std::string name, type, shape;
  LOAD_RESULT result;
  ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape, &result));
  EXPECT_EQ(StoredDifference(small, loaded), "");
  EXPECT_EQ(result.SurplusNeurons, 0);
  EXPECT_EQ(result.Experiment, EXPERIMENT{});
}

TEST_F(NetFileTest, OtherSectionsAndKeysAreKept)
{
  const fs::path path = Folder / "net.ini";
  // "Network" stands before "name" on purpose, the reverse of a new file's order. Keys already
  // there are replaced where they stand, and the missing ones go after them, before the blank line
  // ahead of [Last].
  WriteBytes(path, "; notes about this file\r\n\r\n"
                   "[Other]\r\nalpha=1\r\nbeta = two words\r\n\r\n"
                   "[NEURON NETWORK]\r\nCustom=keep\r\nNetwork=9-9\r\nname=old\r\n\r\n"
                   "[Last]\r\nz=26\r\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-2-1"));
  const std::vector<std::string> lines = SaveDefault(net, path);
  const std::string inOrder[] = {"; notes about this file",
                                 "[Other]",
                                 "alpha=1",
                                 "beta = two words",
                                 "[NEURON NETWORK]",
                                 "Custom=keep",
                                 "Network=1-2-1",
                                 "Type=",
                                 "Neuron0-0=0",
                                 "Neuron2-0_DeltaWeight=0,0,0",
                                 "[Last]",
                                 "z=26"};
  // Starting at -1 makes even the first line prove itself, since LineIndex returns -1 for a
  // missing one. Each line must then come strictly later than the one before it.
  int previous = -1;
  for (const std::string &line : inOrder) {
    const int index = LineIndex(lines, line);
    EXPECT_GT(index, previous) << line;
    previous = index;
  }
  // "name" was the "Name" key: replaced where it stood, not added a second time.
  const auto nameLines = std::count_if(lines.begin(), lines.end(), [](std::string line) {
    // The line is a copy, so lower-casing it does not touch the list. The unsigned char parameter
    // is needed because tolower is undefined for negative values, which bytes above 0x7F can give
    // as plain char.
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return line.starts_with("name=");
  });
  EXPECT_EQ(nameLines, 1);
  EXPECT_GT(LineIndex(lines, "name=" + DefaultName), LineIndex(lines, "Network=1-2-1"));
  EXPECT_LT(LineIndex(lines, "name=" + DefaultName), LineIndex(lines, "Type="));
  // The mode is 0640. If a save puts a new file in the old one's place, that file has to be given
  // these bits; one with the usual defaults would fail here.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  std::string name, type, shape;
  ASSERT_TRUE(LoadFromIni(net, path.string(), name, type, shape));
  EXPECT_EQ(shape, "1-2-1");
}

TEST_F(NetFileTest, FailedSaveLeavesTheOldFile)
{
  const bool root = geteuid() == 0; // root writes read-only files and folders
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-8-1"));
  const std::string old = "[NEURON NETWORK]\r\nNetwork=1-1\r\n";

  // A folder that does not exist cannot be written, whoever asks.
  EXPECT_EQ(SaveToIni(net, (Folder / "missing" / "net.ini").string(), DefaultName, ""), -1);
  // A save must not create the missing folder on its way to failing, so the test folder is still
  // empty.
  EXPECT_TRUE(FolderEntries().empty());

  // A folder that is a file.
  WriteBytes(Folder / "plain", old);
  // Here one part of the path is a regular file, so nothing can be opened below it. The file that
  // stands in the way must keep its bytes.
  EXPECT_EQ(SaveToIni(net, (Folder / "plain" / "net.ini").string(), DefaultName, ""), -1);
  EXPECT_EQ(ReadBytes(Folder / "plain"), old);

  if (root) {
    // The skip leaves the test at this point. The two cases above have already been checked for
    // root as well, since permissions play no part in them.
    GTEST_SKIP() << "read-only files and folders do not stop root";
  }
  const fs::path target = Folder / "net.ini";
  WriteBytes(target, old);
  // The folder is still writable, so the system would allow the file to be replaced by a rename,
  // which asks for rights on the folder and not on the file. The save itself must therefore
  // respect the file's read-only mode.
  fs::permissions(target, fs::perms::owner_read);
  EXPECT_EQ(SaveToIni(net, target.string(), DefaultName, ""), -1);
  EXPECT_EQ(ReadBytes(target), old);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"net.ini", "plain"}));

  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(SaveToIni(net, target.string(), DefaultName, ""), -1);
  EXPECT_EQ(ReadBytes(target), old);
  fs::permissions(Folder, fs::perms::owner_all);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"net.ini", "plain"}));
}

TEST_F(NetFileTest, FileWithoutTheSectionChangesNothing)
{
  // "Network" is present and valid, but in a section that is not the network's. Finding the key
  // anywhere in the file is not enough for a load.
  WriteBytes(Folder / "other.ini", "[Other]\r\nName=x\r\nNetwork=1-8-1\r\n");
  WriteBytes(Folder / "empty.ini", "");
  for (const char *file : {"missing.ini", "other.ini", "empty.ini"}) {
    SCOPED_TRACE(file);
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-8-1"));
    std::string name = "n", type = "t", shape = "s";
    EXPECT_FALSE(LoadFromIni(net, (Folder / file).string(), name, type, shape));
    EXPECT_EQ(name, "n");
    EXPECT_EQ(type, "t");
    EXPECT_EQ(shape, "s");
    EXPECT_EQ(net.LayerCount, 3);
    // 1 * 8 + 8 * 1 = 16, the count of the network that was built before the failed load.
    EXPECT_EQ(net.SynapseCount, 16);
  }
}

TEST_F(NetFileTest, ShapeTooLargeToBuildChangesNothing)
{
  const fs::path path = Folder / "huge.ini";
  // Too many weights, and 1.2 million layers (2.4 MB, refused in one pass over the shape).
  std::string layers = "1";
  // The loop adds 1,199,999 parts of two characters to the first "1", so the shape has 2,399,999
  // characters. It fails by its number of layers, while the other shape fails by its weights:
  // 2000000000 * 2000000000 is 4 * 10^18 between the two wide layers alone.
  for (int i = 1; i < 1'200'000; ++i)
    layers += "-1";
  for (const std::string &stored : {std::string("1-2000000000-2000000000-1"), layers}) {
    WriteBytes(path, "[NEURON NETWORK]\r\nName=big\r\nNetwork=" + stored +
                         "\r\nNeuron1-0=0.5\r\nNeuron1-0_Weight=1,2\r\n");
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-8-1"));
    std::string name, type, shape;
    LOAD_RESULT result;
    EXPECT_FALSE(LoadFromIni(net, path.string(), name, type, shape, &result));
    EXPECT_EQ(result.Status, LOAD_STATUS::TooLarge);
    // The file does hold Name=big, so an empty name shows that the texts are handed over only when
    // the network could be built, not as each key is read.
    EXPECT_EQ(name, "");
    EXPECT_EQ(shape, "");
    EXPECT_EQ(net.LayerCount, 3);
    EXPECT_EQ(net.Shape, "1-8-1");
  }
}

TEST_F(NetFileTest, CancelledLoadChangesNothing)
{
  NILO_NETWORK saved;
  ASSERT_TRUE(saved.Build("1-4-1"));
  SaveDefault(saved, Folder / "net.ini");
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-8-1"));
  std::string before;
  // The network's file text serves as a snapshot of its shape and numbers. The names are left
  // empty because only the network is compared.
  ASSERT_TRUE(NetworkFileText(net, "", "", "", before));
  std::string name = "n", type = "t", shape = "s";
  LOAD_RESULT result;
  // The flag is set before the call, so the load meets it at its first check. The file itself is
  // valid, which leaves the cancellation as the one reason to fail.
  CANCEL cancel = true;
  EXPECT_FALSE(
      LoadFromIni(net, (Folder / "net.ini").string(), name, type, shape, &result, &cancel));
  EXPECT_EQ(result.Status, LOAD_STATUS::Cancelled);
  EXPECT_EQ(name + type + shape, "nts");
  std::string after;
  ASSERT_TRUE(NetworkFileText(net, "", "", "", after));
  EXPECT_EQ(after, before);
  // The same arguments succeed once the flag is cleared. That shows the cancelled load left
  // nothing behind that spoils a later one, and the result object can be used again.
  cancel = false;
  EXPECT_TRUE(LoadFromIni(net, (Folder / "net.ini").string(), name, type, shape, &result, &cancel));
  EXPECT_EQ(shape, "1-4-1");
}

} // namespace

namespace
{
// Adds nothing to the fixture it derives from; it gives the settings tests a suite name of their
// own, with the same temporary folder and helpers.
class NetFileSettingsTest : public NetFileTest
{
};
} // namespace

// The settings of an experiment: keys after "Network" only when not at their defaults, restored
// by a load, removed again by a save with the defaults; a file without them loads the defaults.
TEST_F(NetFileSettingsTest, StoredOnlyWhenNotAtTheirDefaults)
{
  NILO_NETWORK net;
  ASSERT_TRUE(net.Build("1-3-1"));
  const fs::path path = Folder / "settings.ini";
  const std::vector<std::string> plain = SaveDefault(net, path);
  const std::string plainBytes = ReadBytes(path);

  // What counts is the default, not zero: Momentum=0 is written because the default is 0.5, and
  // Seed=0 is written because a seed of 0 differs from having none. The empty braces in third
  // place of an experiment stand for no seed.
  const struct {
    double rate, momentum;
    EXPERIMENT experiment;
    std::vector<std::string> lines; // the lines after "Network"
  } cases[] = {
      {0.1, 0.5, {}, {}},
      {0.25, 0.5, {}, {"LearningRate=0.25"}},
      {0.1, 0, {}, {"Momentum=0"}},
      {0.1, 0.5, {12.5, 0, {}}, {"TestShare=12.5"}},
      {0.1, 0.5, {0, 0.004, {}}, {"GoalError=0.004"}},
      {0.1, 0.5, {0, 0, 4294967295u}, {"Seed=4294967295"}},
      {0.1, 0.5, {0, 0, {}, 12.5}, {"ValidationShare=12.5"}},
      {0.1, 0.5, {0, 0, {}, 0, 1}, {"MaxFails=1"}},
      {0.7,
       0.9,
       {30, 0.01, 0u, 20, 100},
       {"LearningRate=0.7", "Momentum=0.9", "TestShare=30", "GoalError=0.01", "Seed=0",
        "ValidationShare=20", "MaxFails=100"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "defaults" : c.lines.front());
    net.LearningRate = c.rate;
    net.Momentum = c.momentum;
    // A new file: right after "Network".
    const fs::path fresh = Folder / "fresh.ini";
    fs::remove(fresh);
    ASSERT_EQ(SaveToIni(net, fresh.string(), DefaultName, "", c.experiment), 0);
    const std::vector<std::string> lines = Lines(ReadBytes(fresh));
    const int network = LineIndex(lines, "Network=1-3-1");
    ASSERT_GE(network, 0);
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(lines[network + 1 + i], c.lines[i]);
    // The line after the last expected setting must be the first neuron's. Together with the line
    // count below, this rules out a setting that is written although it has its default, wherever
    // it might stand.
    EXPECT_EQ(lines[network + 1 + c.lines.size()], "Neuron0-0=0");
    EXPECT_EQ(lines.size(), plain.size() + c.lines.size());
    if (c.lines.empty()) {
      EXPECT_EQ(ReadBytes(fresh), plainBytes);
    }
    // Over the file of the case before: its settings give way to these, stale ones go.
    ASSERT_EQ(SaveToIni(net, path.string(), DefaultName, "", c.experiment), 0);
    // Both lists are sorted first, since keys already in the old file keep their places and the
    // order may differ from that of a new file. What must agree is the set of lines: after the
    // LearningRate=0.25 row, the Momentum=0 row may no longer have a learning rate.
    std::vector<std::string> merged = Lines(ReadBytes(path)), expected = lines;
    std::sort(merged.begin(), merged.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(merged, expected);

    NILO_NETWORK loaded;
    // Neither number is a default or occurs in the cases. For a setting that the file lacks, the
    // load must therefore put in the default; leaving the network's own value would fail.
    loaded.LearningRate = 3; // whatever the network had before
    loaded.Momentum = 0.125;
    std::string name, type, shape;
    LOAD_RESULT result;
    ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape, &result));
    EXPECT_EQ(loaded.LearningRate, c.rate);
    EXPECT_EQ(loaded.Momentum, c.momentum);
    EXPECT_EQ(result.Experiment, c.experiment);
  }
}

// Values that the boxes accept next to a bound, or that need more than ten digits: a save and a
// load give them back exactly, and so do the boxes' texts of the loaded settings.
TEST_F(NetFileSettingsTest, EveryValueReadsBackExactly)
{
  const double max = std::numeric_limits<double>::max();
  // These are the nearest doubles below 1 and 100. Rounded to ten digits they would be written as
  // 1 and 100, the very bounds that the momentum and the shares refuse, so a saved setting would
  // be rejected by its own load.
  const double belowOne = std::nextafter(1.0, 0.0), belowHundred = std::nextafter(100.0, 0.0);
  const struct {
    double rate, momentum;
    EXPERIMENT experiment;
  } cases[] = {
      {0.1, 0.99999999999, {99.99999999999, 0, {}}},
      {max, belowOne, {belowHundred, max, {}}},
      {std::nextafter(0.1, 1.0), 1.0 / 3, {100.0 / 3, 1e-300, {}}},
      {5e-300, 0.123456789012345678, {0.000123456789012345, 0.0011, 7u}},
      {0.1, 0.5, {10, 0, {}, belowHundred, 2147483647}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.momentum);
    NILO_NETWORK net;
    ASSERT_TRUE(net.Build("1-2-1"));
    net.LearningRate = c.rate;
    net.Momentum = c.momentum;
    const fs::path path = Folder / "exact.ini";
    ASSERT_EQ(SaveToIni(net, path.string(), DefaultName, "", c.experiment), 0);

    NILO_NETWORK loaded;
    std::string name, type, shape;
    LOAD_RESULT result;
    ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape, &result));
    EXPECT_TRUE(result.RefusedSettings.empty());
    EXPECT_EQ(loaded.LearningRate, c.rate);
    EXPECT_EQ(loaded.Momentum, c.momentum);
    EXPECT_EQ(result.Experiment, c.experiment);

    // The second way back goes through text boxes: the loaded settings become texts, and the texts
    // are read into a new network and experiment. An empty return means that no box was refused.
    NILO_NETWORK boxes;
    EXPERIMENT experiment;
    EXPECT_EQ(ReadExperiment(ExperimentTexts(loaded, result.Experiment), boxes, experiment), "");
    EXPECT_EQ(boxes.LearningRate, c.rate);
    EXPECT_EQ(boxes.Momentum, c.momentum);
    EXPECT_EQ(experiment.TestShare, c.experiment.TestShare);
    EXPECT_EQ(experiment.Goal, c.experiment.Goal);
    EXPECT_EQ(experiment.ValidationShare, c.experiment.ValidationShare);
    EXPECT_EQ(experiment.MaxFails, c.experiment.MaxFails);
  }
  NILO_NETWORK net;
  // Eleven nines need eleven digits, one more than FormatReal keeps, which would round the number
  // to 1. The check also fixes the short form: no further digits may trail behind the nines.
  net.Momentum = 0.99999999999;
  std::string text;
  ASSERT_TRUE(NetworkFileText(net, "", "", "", text));
  EXPECT_NE(text.find("\r\nMomentum=0.99999999999\r\n"), std::string::npos);
}

// A stored setting is read as its box reads it; one that the box would refuse is named and has
// its default, and the network loads.
TEST_F(NetFileSettingsTest, ReadByTheBoxesRulesAndRefusedOnesNamed)
{
  // The rows go up to the edges of each range. A decimal comma and outer blanks are accepted;
  // hexadecimal, inf, nan and a number too large for a double are not. 4294967295 is the largest
  // 32-bit seed, and 4294967296 must be refused, not wrapped round to 0.
  const struct {
    std::string line;
    double rate, momentum, share, goal;
    std::optional<uint32_t> seed;
    bool refused;
  } cases[] = {
      {"LearningRate=0,25", 0.25, 0.5, 0, 0, {}, false},
      {"LearningRate= 2.5e-1 ", 0.25, 0.5, 0, 0, {}, false},
      {"Momentum=0,75", 0.1, 0.75, 0, 0, {}, false},
      {"TestShare=12,5", 0.1, 0.5, 12.5, 0, {}, false},
      {"GoalError=0,001", 0.1, 0.5, 0, 0.001, {}, false},
      {"GoalError=", 0.1, 0.5, 0, 0, {}, false}, // an empty goal box is none
      {"Seed=007", 0.1, 0.5, 0, 0, 7u, false},
      {"Seed=4294967295", 0.1, 0.5, 0, 0, 4294967295u, false},
      {"LearningRate=", 0.1, 0.5, 0, 0, {}, true},
      {"LearningRate=0", 0.1, 0.5, 0, 0, {}, true},
      {"LearningRate=abc", 0.1, 0.5, 0, 0, {}, true},
      {"LearningRate=0x1", 0.1, 0.5, 0, 0, {}, true},
      {"LearningRate=inf", 0.1, 0.5, 0, 0, {}, true},
      {"LearningRate=1e999", 0.1, 0.5, 0, 0, {}, true},
      {"LearningRate=0.2.5", 0.1, 0.5, 0, 0, {}, true},
      {"Momentum=nan", 0.1, 0.5, 0, 0, {}, true},
      {"Momentum=1", 0.1, 0.5, 0, 0, {}, true},
      {"Momentum=-0.1", 0.1, 0.5, 0, 0, {}, true},
      {"TestShare=150", 0.1, 0.5, 0, 0, {}, true},
      {"TestShare=100", 0.1, 0.5, 0, 0, {}, true},
      {"TestShare=", 0.1, 0.5, 0, 0, {}, true},
      {"GoalError=0", 0.1, 0.5, 0, 0, {}, true},
      {"GoalError=-1", 0.1, 0.5, 0, 0, {}, true},
      {"Seed=", 0.1, 0.5, 0, 0, {}, true},
      {"Seed=x", 0.1, 0.5, 0, 0, {}, true},
      {"Seed=-1", 0.1, 0.5, 0, 0, {}, true},
      {"Seed=4294967296", 0.1, 0.5, 0, 0, {}, true},
      {"Seed=12x", 0.1, 0.5, 0, 0, {}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const fs::path path = Folder / "settings.ini";
    // Beside settings that are valid, which keep their values.
    const bool seedLine = c.line.starts_with("Seed");
    // A second, valid setting goes beside the one under test, to show that a refusal does not
    // spoil its neighbours. When the line is itself a seed, the extra one is left out, as the key
    // would otherwise stand twice.
    WriteBytes(path, "[NEURON NETWORK]\r\nNetwork=1-1\r\n" + c.line +
                         (seedLine ? "\r\n" : "\r\nSeed=9\r\n"));
    NILO_NETWORK net;
    std::string name, type, shape;
    LOAD_RESULT result;
    ASSERT_TRUE(LoadFromIni(net, path.string(), name, type, shape, &result));
    EXPECT_EQ(net.LearningRate, c.rate);
    EXPECT_EQ(net.Momentum, c.momentum);
    EXPECT_EQ(result.Experiment.TestShare, c.share);
    EXPECT_EQ(result.Experiment.Goal, c.goal);
    // For a seed line the expected value is the row's own, which is empty when the seed is
    // refused. In all other rows the accompanying 9 must have been read.
    EXPECT_EQ(result.Experiment.Seed, seedLine ? c.seed : std::optional<uint32_t>(9u));
    std::vector<std::pair<std::string, std::string>> refused;
    // A refusal is reported as the key and the text after the first "=", unchanged, so that the
    // user sees what the file says. For "TestShare=" the second part is empty, and the pair is
    // still expected.
    if (c.refused)
      refused.emplace_back(c.line.substr(0, c.line.find('=')), c.line.substr(c.line.find('=') + 1));
    EXPECT_EQ(result.RefusedSettings, refused);
  }

  // The literals are split after some of the escapes on purpose. A hexadecimal escape takes in
  // every hex digit that follows, so the "c" after \xFD would become part of the number if the
  // string were not ended there.
  EXPECT_EQ(RefusedSettingText("n.ini", "Momentum", "abc"),
            "Soubor 'n.ini': Momentum=abc nelze pou\x9E\xEDt, plat\xED v\xFD"
            "choz\xED hodnota. Moment mus\xED b\xFDt \xE8\xEDslo od 0 do 1 (bez 1).");
  EXPECT_EQ(RefusedSettingText("n.ini", "Seed", "x"),
            "Soubor 'n.ini': Seed=x nelze pou\x9E\xEDt, plat\xED v\xFD"
            "choz\xED hodnota. Sem\xEDnko mus\xED b\xFDt cel\xE9 \xE8\xEDslo od 0 do "
            "4294967295.");
  EXPECT_EQ(RefusedSettingText("n.ini", "MaxFails", "0"),
            "Soubor 'n.ini': MaxFails=0 nelze pou\x9E\xEDt, plat\xED v\xFD"
            "choz\xED hodnota. Max. selh\xE1n\xED mus\xED b\xFDt cel\xE9 \xE8\xEDslo od 1 do "
            "2147483647.");
  // A line of junk is cut in the message.
  EXPECT_EQ(RefusedSettingText("n.ini", "TestShare", std::string(1000, 'x')),
            "Soubor 'n.ini': TestShare=" + std::string(40, 'x') +
                "... nelze pou\x9E\xEDt, plat\xED v\xFD"
                "choz\xED hodnota. Testovac\xED data % mus\xED b\xFDt \xE8\xEDslo od 0 do 100 "
                "(bez 100).");
}

// The learning choices and Adam's batch: a key each, after the settings, only when not at its
// default, named as nilofce-train's options and the window's choices name them; every value of
// every choice comes back from the file, and so does a file with every key.
TEST_F(NetFileSettingsTest, MethodSettingsStoredByNameOnlyWhenNotAtTheirDefaults)
{
  const fs::path path = Folder / "methods.ini";
  // The file is removed first, so each call tests a new file and not a merge. A fatal check inside
  // leaves only this lambda, and the calling test goes on with whatever was loaded.
  const auto saveAndLoad = [&](const NILO_NETWORK &net, const EXPERIMENT &experiment,
                               NILO_NETWORK &loaded, LOAD_RESULT &result) {
    fs::remove(path);
    ASSERT_EQ(SaveToIni(net, path.string(), DefaultName, "", experiment), 0);
    std::string name, type, shape;
    ASSERT_TRUE(LoadFromIni(loaded, path.string(), name, type, shape, &result));
    EXPECT_TRUE(result.RefusedSettings.empty());
  };
  NILO_NETWORK plain;
  ASSERT_TRUE(plain.Build("1-2-1"));
  // The number of lines with every setting at its default. The checks below measure against it, so
  // they do not depend on how many keys a network of this shape has.
  const size_t plainLines = SaveDefault(plain, path).size();
  for (const CHOICE choice : AllChoices)
    for (const CHOICE_VALUE &value : ChoiceValues(choice)) {
      SCOPED_TRACE(value.Name);
      NILO_NETWORK net, loaded;
      ASSERT_TRUE(net.Build("1-2-1"));
      EXPERIMENT experiment;
      EXPERIMENT_TEXTS texts = ExperimentTexts(net, experiment);
      // ChoiceText gives access to the one text that belongs to the choice. Reading the texts back
      // then sets the value where it lives: activations and initial weights in the network, method
      // and order in the experiment. The test need not know which.
      ChoiceText(texts, choice) = value.Name;
      ASSERT_EQ(ReadExperiment(texts, net, experiment), "");
      LOAD_RESULT result;
      saveAndLoad(net, experiment, loaded, result);
      const std::vector<std::string> lines = Lines(ReadBytes(path));
      // The first value in a choice's list is its default; the test relies on that order.
      const bool isDefault = std::string(value.Name) == ChoiceValues(choice)[0].Name;
      const std::string line = ChoiceKey(choice) + std::string("=") + value.Name;
      // Compares two truths: the line stands right after "Network" exactly when the value is not
      // the default. "Network" is at index 3 here, so a stored choice must be at 4, while a
      // missing one gives -1 and the comparison is false, as expected.
      EXPECT_EQ(LineIndex(lines, line) == LineIndex(lines, "Network=1-2-1") + 1, !isDefault);
      EXPECT_EQ(lines.size(), plainLines + (isDefault ? 0 : 1));
      EXPECT_EQ(ExperimentTexts(loaded, result.Experiment), texts);
    }

  // Every key at once, in their order, and back exactly; a save with the defaults takes them
  // away again.
  NILO_NETWORK net, loaded;
  ASSERT_TRUE(net.Build("1-2-1"));
  net.LearningRate = 0.01;
  net.HiddenActivation = NILO_ACTIVATION::ReLU;
  net.OutputActivation = NILO_ACTIVATION::Linear;
  net.Initialization = NILO_INITIALIZATION::NguyenWidrow;
  // Momentum, the validation share and the allowed fails stay at their defaults, so no key for
  // them is expected between the others.
  EXPERIMENT experiment{10, 0.002, 5u};
  experiment.Method = {TRAINING_METHOD::Adam, TRAINING_ORDER::Shuffled, 7};
  LOAD_RESULT result;
  saveAndLoad(net, experiment, loaded, result);
  const std::vector<std::string> lines = Lines(ReadBytes(path));
  const int network = LineIndex(lines, "Network=1-2-1");
  // Must hold before the slice below is taken: with -1 the iterators would start at the top of the
  // file and compare the wrong lines.
  ASSERT_GE(network, 0);
  // Eleven lines, from network + 1 up to but not including network + 12: ten settings and then the
  // first neuron's key. Having that key in the slice proves that no further setting follows.
  const std::vector<std::string> settings(lines.begin() + network + 1,
                                          lines.begin() + network + 12);
  EXPECT_EQ(settings,
            (std::vector<std::string>{"LearningRate=0.01", "TestShare=10", "GoalError=0.002",
                                      "Seed=5", "Method=adam", "HiddenActivation=relu",
                                      "OutputActivation=linear", "InitialWeights=nguyen-widrow",
                                      "Order=shuffled", "AdamBatch=7", "Neuron0-0=0"}));
  EXPECT_EQ(result.Experiment, experiment);
  EXPECT_EQ(loaded.LearningRate, 0.01);
  EXPECT_EQ(loaded.HiddenActivation, NILO_ACTIVATION::ReLU);
  EXPECT_EQ(loaded.OutputActivation, NILO_ACTIVATION::Linear);
  EXPECT_EQ(loaded.Initialization, NILO_INITIALIZATION::NguyenWidrow);
  // Saved over the file that holds all ten keys, without removing it first as the lambda does. The
  // line count returns to that of a plain file only if each of them is taken out.
  ASSERT_EQ(SaveToIni(plain, path.string(), DefaultName, "", {}), 0);
  EXPECT_EQ(Lines(ReadBytes(path)).size(), plainLines);
}

TEST_F(NetFileSettingsTest, MethodSettingsReadByTheirNamesAndRefusedOnesNamed)
{
  using T = EXPERIMENT_TEXTS;
  const struct {
    std::string line;
    // A pointer to a member lets each row name the text it changes. In the refused rows it is a
    // filler and is not used, since the null value below keeps it from being followed.
    std::string T::*field; // the text that the line gives its value, read back
    const char *value;     // nullptr: the line is refused, and every text is the default
  } cases[] = {
      {"Method=LM", &T::Method, "lm"},
      {"method= rprop ", &T::Method, "rprop"},
      {"HiddenActivation=Tanh", &T::HiddenActivation, "tanh"},
      {"OutputActivation=linear", &T::OutputActivation, "linear"},
      {"InitialWeights=NGUYEN-WIDROW", &T::InitialWeights, "nguyen-widrow"},
      {"Order=shuffled", &T::Order, "shuffled"},
      {"AdamBatch=0064", &T::AdamBatch, "64"},
      {"AdamBatch=2147483647", &T::AdamBatch, "2147483647"},
      {"Method=", &T::Method, nullptr},
      {"Method=backprop", &T::Method, nullptr},
      {"HiddenActivation=linear", &T::Method, nullptr}, // a linear hidden layer adds nothing
      {"OutputActivation=relu", &T::Method, nullptr},
      {"InitialWeights=nguyen", &T::Method, nullptr},
      {"Order=random", &T::Method, nullptr},
      {"AdamBatch=0", &T::Method, nullptr},
      {"AdamBatch=-5", &T::Method, nullptr},
      {"AdamBatch=1.5", &T::Method, nullptr},
      {"AdamBatch=2147483648", &T::Method, nullptr},
      {"AdamBatch=", &T::Method, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const fs::path path = Folder / "methods.ini";
    WriteBytes(path, "[NEURON NETWORK]\r\nNetwork=1-1\r\nLearningRate=0.5\r\n" + c.line + "\r\n");
    NILO_NETWORK net;
    std::string name, type, shape;
    LOAD_RESULT result;
    ASSERT_TRUE(LoadFromIni(net, path.string(), name, type, shape, &result));
    // The expected texts start from the defaults, except for the learning rate of 0.5 that the
    // file gives. They are the rate, the momentum, the test share and an empty goal; members not
    // listed keep their own defaults.
    EXPERIMENT_TEXTS expected{"0.5", "0.5", "0", ""};
    if (c.value)
      expected.*c.field = c.value;
    EXPECT_EQ(ExperimentTexts(net, result.Experiment), expected);
    std::vector<std::pair<std::string, std::string>> refused;
    if (!c.value)
      refused.emplace_back(c.line.substr(0, c.line.find('=')), c.line.substr(c.line.find('=') + 1));
    EXPECT_EQ(result.RefusedSettings, refused);
  }
  // For a choice, the message lists the names that are allowed, where a numeric setting has its
  // range.
  EXPECT_EQ(RefusedSettingText("n.ini", "Method", "bp"),
            "Soubor 'n.ini': Method=bp nelze pou\x9E\xEDt, plat\xED v\xFD"
            "choz\xED hodnota. Metoda u\xE8"
            "en\xED mus\xED b\xFDt online, rprop, adam nebo lm.");
  EXPECT_EQ(RefusedSettingText("n.ini", "AdamBatch", "0"),
            "Soubor 'n.ini': AdamBatch=0 nelze pou\x9E\xEDt, plat\xED v\xFD"
            "choz\xED hodnota. D\xE1vka mus\xED b\xFDt cel\xE9 \xE8\xEDslo od 1 do 2147483647.");
}
// The validation stop's settings read by their boxes' rules too: a refused one is named and has
// its default, beside the other settings, which keep their values.
TEST_F(NetFileSettingsTest, ValidationSettingsReadByTheBoxesRules)
{
  // 6 is the default number of allowed fails and 0 the default share, so the refused rows expect
  // just these. 2147483647 is the largest 32-bit signed integer; one more must be refused, not
  // turned negative. 2.5 is refused because a whole number is asked for.
  const struct {
    std::string line;
    double validationShare;
    int maxFails;
    bool refused;
  } cases[] = {
      {"ValidationShare=12,5", 12.5, 6, false},
      {"validationshare= 30 ", 30, 6, false}, // keys in any ASCII case, as the others
      {"MaxFails=007", 0, 7, false},
      {"MaxFails=2147483647", 0, 2147483647, false},
      {"ValidationShare=100", 0, 6, true},
      {"ValidationShare=-1", 0, 6, true},
      {"ValidationShare=", 0, 6, true},
      {"MaxFails=0", 0, 6, true},
      {"MaxFails=2.5", 0, 6, true},
      {"MaxFails=2147483648", 0, 6, true},
      {"MaxFails=x", 0, 6, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const fs::path path = Folder / "validation.ini";
    WriteBytes(path, "[NEURON NETWORK]\r\nNetwork=1-1\r\nTestShare=20\r\n" + c.line + "\r\n");
    NILO_NETWORK net;
    std::string name, type, shape;
    LOAD_RESULT result;
    ASSERT_TRUE(LoadFromIni(net, path.string(), name, type, shape, &result));
    // The test share comes before the line under test in the file and must be read whether or not
    // that line is accepted.
    EXPECT_EQ(result.Experiment.TestShare, 20);
    EXPECT_EQ(result.Experiment.ValidationShare, c.validationShare);
    EXPECT_EQ(result.Experiment.MaxFails, c.maxFails);
    std::vector<std::pair<std::string, std::string>> refused;
    if (c.refused)
      refused.emplace_back(c.line.substr(0, c.line.find('=')), c.line.substr(c.line.find('=') + 1));
    EXPECT_EQ(result.RefusedSettings, refused);
  }
}
