// The bench: what each step changes and, refused, failed or cancelled, what it leaves alone; the
// seed of a start-over; the save and load of the source and the settings; and a run that ends
// where the library's steps and nilofce-train end.
#include "Bench.h"

#include "Export.h"
#include "NetworkBytes.h"
#include "Numbers.h"
#include "SafeFile.h"
#include "Texts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace
{
namespace fs = std::filesystem;

// Everything the bench holds, for telling that a step changed nothing.
std::string Everything(const NILO_BENCH &bench)
{
  const auto seed = [](std::optional<uint32_t> seed) {
    return seed ? std::to_string(*seed) : std::string("-");
  };
  std::string state;
  for (const std::string &text :
       {NetworkBytes(bench.Net), TableText(bench.Table, bench.TestRows), bench.Source.Formula,
        bench.Source.From, bench.Source.To, bench.Source.Step, bench.Evaluation.LabelChyba,
        bench.Evaluation.LabelChybaNW, bench.Evaluation.LabelTest, bench.NetworkFile, bench.IniName,
        bench.IniType, FormatReal(bench.Experiment.TestShare), FormatReal(bench.Experiment.Goal),
        seed(bench.Experiment.Seed), seed(bench.LastSeed),
        FormatReal(bench.Experiment.ValidationShare), std::to_string(bench.Experiment.MaxFails),
        std::to_string(int(bench.Experiment.Method.Method)) +
            std::to_string(int(bench.Experiment.Method.Order)) + "/" +
            std::to_string(bench.Experiment.Method.AdamBatch)}) {
    state += text;
    state += '|';
  }
  for (int size : bench.LastSeedSizes)
    state += std::to_string(size) + ",";
  return state;
}

const DATA_SOURCE Sine{"y=sin(x)", "0", "6.3", "0.1"};
const EXPERIMENT_TEXTS Defaults{"0.1", "0.5", "0", ""};

class BenchTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string pattern = (fs::temp_directory_path() / "nilo_bench_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    ASSERT_EQ(Bench.Build("1-8-1", 3), "");
    ASSERT_TRUE(Bench.MakeDataNow(Sine).Message.empty());
  }
  void TearDown() override { fs::remove_all(Folder); }

  std::string Write(const std::string &name, const std::string &bytes)
  {
    std::ofstream(Folder / name, std::ios::binary) << bytes;
    return (Folder / name).string();
  }

  // A run of `cycles` cycles as the window makes it, evaluated after.
  void Train(int cycles, const EXPERIMENT_TEXTS &settings = Defaults, bool start = false)
  {
    const RUN_PLAN plan = Bench.PlanRun({std::to_string(cycles), settings, start, true});
    ASSERT_EQ(plan.Refusal, "");
    Bench.TakeRun(::Run(Bench.RunJob(plan)));
    Bench.EvaluateNow();
  }

  fs::path Folder;
  NILO_BENCH Bench;
};

TEST_F(BenchTest, BuildRefusesWhatTheShapeBoxRefusesAndKeepsTheNetwork)
{
  Bench.NetworkFile = "saved.ini";
  const std::string before = Everything(Bench);
  for (const char *shape : {"1-0-1", "0-8-1", "5", "", "abc", "1-5000-5000-1"}) {
    const std::string problem = Bench.Build(shape);
    EXPECT_NE(problem, "") << shape;
    EXPECT_EQ(problem, ShapeProblem(shape)) << shape;
    EXPECT_EQ(Everything(Bench), before) << shape;
  }
  EXPECT_EQ(Bench.Build("2-3-1"), "");
  EXPECT_EQ(Bench.Net.Shape, "2-3-1");
  EXPECT_EQ(Bench.NetworkFile, ""); // a new network has no file yet

  // A seed draws the same weights every time, and is the last seed.
  ASSERT_EQ(Bench.Build("1-4-1", 11), "");
  const std::string seeded = NetworkBytes(Bench.Net);
  ASSERT_EQ(Bench.Build("1-4-1", 11), "");
  EXPECT_EQ(NetworkBytes(Bench.Net), seeded);
  EXPECT_EQ(Bench.LastSeed, 11u);
  EXPECT_EQ(Bench.LastSeedSizes, (std::vector<int>{1, 4, 1}));
}

TEST_F(BenchTest, DataFromAFormulaOrAFileIsMadeAsTheLibraryMakesIt)
{
  const std::string path = Write("pairs.txt", "0\t1\n2\t3\n4\t2\n");
  const DATA_SOURCE sources[] = {{"a=2;y=a*x*x", "-1", "1", "0.25"}, {"file=" + path}};
  for (const DATA_SOURCE &source : sources) {
    NILO_NETWORK net;
    net.CopyFrom(Bench.Net);
    DATA_TABLE table;
    ASSERT_EQ(GenerateData(table, source).Message, "");
    NormalizeTable(table);
    const EVALUATION_RESULT evaluation = EvaluateTable(net, table);

    const DATA_MADE made = Bench.MakeDataNow(source);
    EXPECT_EQ(made.Message, "");
    EXPECT_FALSE(made.Kept);
    EXPECT_EQ(Bench.Source, source);
    EXPECT_EQ(TableText(Bench.Table), TableText(table));
    EXPECT_EQ(Bench.Evaluation.LabelChybaNW, evaluation.LabelChybaNW);
    EXPECT_EQ(NetworkBytes(Bench.Net), NetworkBytes(net)); // the last row's outputs kept
  }
  EXPECT_EQ(Bench.Table.RowCount(), 4);

  // The namer opens the file: a bare name from the folder it names.
  const auto inFolder = [this](const std::string &name) { return (Folder / name).string(); };
  EXPECT_EQ(Bench.MakeDataNow({"file=pairs.txt"}, inFolder).Message, "");
  EXPECT_EQ(Bench.Source.Formula, "file=pairs.txt");

  // The settings' share holds out test rows of the new table.
  Train(0, {"0.1", "0.5", "50", ""});
  Bench.MakeDataNow(Sine);
  EXPECT_EQ(Bench.TestRows, ChooseTestRows(65, 50));
  EXPECT_NE(Bench.Evaluation.LabelTest, "");
}

// A data file's lines read as 0 are said once: not again for the same file while its tables
// follow one another (a new network makes the data again), again after a table of another source
// or when the file says something else.
TEST_F(BenchTest, DataFileNoteIsSaidOnce)
{
  const std::string path = Write("header.txt", "X\tY\n1\t2\n3\t4\n");
  DATA_TABLE table;
  const std::string note = GenerateData(table, {"file=" + path}).Note;
  ASSERT_NE(note, "");
  EXPECT_EQ(Bench.MakeDataNow({"file=" + path}).Note, note);
  EXPECT_EQ(Bench.Table.RowCount(), 4);
  EXPECT_EQ(Bench.MakeDataNow({"file=" + path}).Note, "");
  ASSERT_EQ(Bench.Build("1-3-1"), "");
  EXPECT_EQ(Bench.MakeDataNow({"file=" + path}).Note, "");
  EXPECT_EQ(Bench.MakeDataNow(Sine).Note, "");
  EXPECT_EQ(Bench.MakeDataNow({"file=" + path}).Note, note);
  Write("header.txt", "X\tY\n# two lines\n1\t2\n");
  EXPECT_NE(Bench.MakeDataNow({"file=" + path}).Note, "");
  // A file that cannot be read says nothing more of the table it keeps.
  EXPECT_EQ(Bench.MakeDataNow({"file=/nonexistent/data.txt"}).Note, "");
}

TEST_F(BenchTest, DataFileThatCannotBeReadKeepsEverything)
{
  Train(3);
  const std::string before = Everything(Bench);
  const DATA_MADE made = Bench.MakeDataNow({"file=/nonexistent/data.txt"});
  EXPECT_TRUE(made.Kept);
  EXPECT_FALSE(made.Cancelled);
  EXPECT_EQ(made.Message, "Nelze otev\xF8\xEDt soubor '/nonexistent/data.txt'.");
  EXPECT_EQ(Everything(Bench), before);
}

// "Nová data" holds out the share in its box: set back to 0, no test rows stay. A share the box
// refuses leaves the share the last run read (the run says what is wrong with the box).
TEST_F(BenchTest, NewDataHoldsOutTheShareTheBoxHolds)
{
  Train(0, {"0.1", "0.5", "20", ""});
  ASSERT_FALSE(Bench.TestRows.empty());
  const struct {
    const char *box;
    double share;
  } cases[] = {{"0", 0}, {"12,5", 12.5}, {"150", 12.5}, {"abc", 12.5}, {"", 12.5}, {"20", 20}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.box);
    EXPECT_FALSE(Bench.TakeData(MakeData(Bench.DataJob(Sine, {}, c.box))).Evaluate);
    EXPECT_EQ(Bench.Experiment.TestShare, c.share);
    EXPECT_EQ(Bench.TestRows, ChooseTestRows(Bench.Table.RowCount(), c.share));
    EXPECT_EQ(Bench.Evaluation.LabelTest.empty(), c.share == 0);
  }
  // The validation box likewise, its rows drawn from those the test rows leave.
  const struct {
    const char *box;
    double share;
  } validation[] = {{"10", 10}, {"x", 10}, {"0", 0}};
  for (const auto &c : validation) {
    SCOPED_TRACE(c.box);
    EXPECT_FALSE(Bench.TakeData(MakeData(Bench.DataJob(Sine, {}, "20", c.box))).Evaluate);
    EXPECT_EQ(Bench.Experiment.ValidationShare, c.share);
    EXPECT_EQ(Bench.TestRows, ChooseTestRows(Bench.Table.RowCount(), 20, c.share));
    EXPECT_EQ(std::isnan(Bench.Evaluation.ValidationNormalisedError), c.share == 0);
  }
}

// The data of a network built or loaded that cannot be made leaves the table before it: the
// bench says so, and the table, holding out the network's share, is to be evaluated by it.
TEST_F(BenchTest, NetworksDataThatCannotBeMadeLeavesTheTableBeforeIt)
{
  EXPECT_FALSE(Bench.TableBeforeNetwork);
  const std::string data = Write("gone.txt", "0\t0\n1\t1\n2\t0\n3\t1\n");
  ASSERT_EQ(Bench.MakeDataNow({"file=" + data}).Message, "");
  Train(2, {"0.1", "0.5", "50", ""});
  const std::string path = (Folder / "net.ini").string();
  ASSERT_EQ(Bench.Save(path, "net.ini", false), "");
  fs::remove(data);

  ASSERT_EQ(Bench.MakeDataNow(Sine).Message, ""); // 64 rows, the share 50 %
  ASSERT_TRUE(Bench.LoadNow(path, "net.ini").Loaded);
  EXPECT_TRUE(Bench.TableBeforeNetwork);
  NILO_NETWORK loaded;
  loaded.CopyFrom(Bench.Net);
  Bench.Experiment.TestShare = 25; // as if the file had said so
  DATA_MADE made = MakeData(Bench.DataJob({"file=" + data}, {}, "25"));
  EXPECT_TRUE(made.Kept);
  // Cancelled, nothing is due.
  DATA_MADE cancelled = made;
  cancelled.Cancelled = true;
  const std::string before = Everything(Bench);
  EXPECT_FALSE(Bench.TakeData(cancelled).Evaluate);
  EXPECT_EQ(Everything(Bench), before);

  EXPECT_TRUE(Bench.TakeData(made).Evaluate);
  EXPECT_TRUE(Bench.TableBeforeNetwork);
  EXPECT_EQ(Bench.Source, Sine);
  EXPECT_EQ(Bench.TestRows, ChooseTestRows(65, 25));
  Bench.EvaluateNow();
  DATA_TABLE table = Bench.Table;
  EXPECT_EQ(Bench.Evaluation.LabelChybaNW,
            EvaluateTable(loaded, table, ChooseTestRows(65, 25)).LabelChybaNW);

  // New data is the network's.
  ASSERT_EQ(Bench.MakeDataNow(Sine).Message, "");
  EXPECT_FALSE(Bench.TableBeforeNetwork);
  // So for a new network: until its data is taken, the table is from before it.
  ASSERT_EQ(Bench.Build("1-4-1"), "");
  EXPECT_TRUE(Bench.TableBeforeNetwork);
  EXPECT_TRUE(Bench.TakeData(MakeData(Bench.DataJob({"file=" + data}))).Evaluate);
  ASSERT_EQ(Bench.MakeDataNow(Sine).Message, "");
  // A data file that cannot be read for a network whose data the table is: nothing is due.
  EXPECT_FALSE(Bench.TakeData(MakeData(Bench.DataJob({"file=" + data}))).Evaluate);
}

TEST_F(BenchTest, CancelledGenerationLeavesTheBenchAsItWas)
{
  Train(3); // the table's answers are the trained network's
  const std::string before = Everything(Bench);
  const std::string path = Write("pairs.txt", "0\t1\n2\t3\n");
  CANCEL cancel = true;
  // Set before: the sweep and the file; set while the job runs (when the file is opened).
  for (const DATA_SOURCE &source : {Sine, DATA_SOURCE{"file=" + path}}) {
    const DATA_MADE made = Bench.MakeDataNow(source, {}, &cancel);
    EXPECT_TRUE(made.Cancelled && made.Kept) << source.Formula;
    EXPECT_EQ(made.Message, "");
    EXPECT_EQ(Everything(Bench), before) << source.Formula;
  }
  cancel = false;
  const auto cancelOnOpen = [&cancel](const std::string &name) {
    cancel = true;
    return name;
  };
  EXPECT_TRUE(Bench.MakeDataNow({"file=" + path}, cancelOnOpen, &cancel).Cancelled);
  EXPECT_EQ(Everything(Bench), before);
  // Not cancelled, the same job changes the bench.
  cancel = false;
  EXPECT_FALSE(Bench.MakeDataNow({"file=" + path}, {}, &cancel).Cancelled);
  EXPECT_NE(Everything(Bench), before);
}

TEST_F(BenchTest, CancelledEvaluationLeavesTheBenchAsItWas)
{
  // 50,000 rows of a network that takes some 0.1 s on every core to answer them; changed since
  // its answers were written, so that an evaluation would write others.
  ASSERT_EQ(Bench.Build("1-256-256-1"), "");
  ASSERT_EQ(Bench.MakeDataNow({"y=sin(x)", "0", "4999.9", "0.1"}).Message, "");
  Bench.Net.Layers[2].Neurons[0].Bias += 1;
  const std::string before = Everything(Bench);
  CANCEL cancel = true;
  Bench.EvaluateNow(&cancel);
  EXPECT_EQ(Everything(Bench), before);

  cancel = false;
  {
    std::jthread canceller([&cancel] {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      cancel = true;
    });
    Bench.EvaluateNow(&cancel);
  }
  EXPECT_EQ(Everything(Bench), before);

  Bench.EvaluateNow();
  EXPECT_NE(Everything(Bench), before);
}

TEST_F(BenchTest, CancelledLoadLeavesTheBenchAsItWas)
{
  ASSERT_EQ(Bench.Save((Folder / "saved.ini").string(), "saved.ini", false), "");
  Train(5);
  const std::string before = Everything(Bench);
  // Before the load, and while it parses a long file (a second or so of lines to skip).
  CANCEL cancel = true;
  LOADED loaded = Bench.LoadNow((Folder / "saved.ini").string(), "saved.ini", {}, &cancel);
  EXPECT_TRUE(loaded.Cancelled);
  EXPECT_FALSE(loaded.Loaded);
  EXPECT_EQ(loaded.Message, "");
  EXPECT_EQ(Everything(Bench), before);

  std::ofstream((Folder / "long.ini"), std::ios::binary)
      << std::ifstream(Folder / "saved.ini", std::ios::binary).rdbuf()
      << std::string(30 << 20, '\n');
  cancel = false;
  std::jthread canceller([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cancel = true;
  });
  loaded = Bench.LoadNow((Folder / "long.ini").string(), "long.ini", {}, &cancel);
  EXPECT_TRUE(loaded.Cancelled);
  EXPECT_EQ(Everything(Bench), before);

  cancel = false;
  EXPECT_TRUE(Bench.LoadNow((Folder / "long.ini").string(), "long.ini", {}, &cancel).Loaded);
  EXPECT_NE(Everything(Bench), before);
}

TEST_F(BenchTest, LoaderRefusesTheShapesTheBoxRefusesAndKeepsTheNetwork)
{
  Bench.NetworkFile = "kept.ini";
  Bench.IniName = "kept";
  const std::string before = Everything(Bench);
  for (const char *shape : {"1-0-1", "0-8-1", "5"}) {
    const std::string path =
        Write("shape.ini", std::string("[NEURON NETWORK]\r\nName=NiloFce - test "
                                       "environment;y=x;0;1;0.5\r\nNetwork=") +
                               shape + "\r\nSeed=5\r\n");
    const LOADED loaded = Bench.LoadNow(path, "shape.ini");
    EXPECT_FALSE(loaded.Loaded) << shape;
    EXPECT_EQ(loaded.Message, ShapeProblem(shape)) << shape;
    EXPECT_NE(loaded.Message, "") << shape;
    EXPECT_EQ(Everything(Bench), before) << shape;
  }
}

// What a file holds wrong is said once the network has loaded; a file without a data source
// leaves the bench's, and its settings that a box would refuse have their defaults.
TEST_F(BenchTest, LoadSaysWhatTheFileHoldsWrong)
{
  std::string whole;
  ASSERT_TRUE(NetworkFileText(Bench.Net, "", NetworkNameText({"y=x", "0", "1", "0.5"}), "", whole));
  const std::string name =
      whole.substr(whole.find("Name="), whole.find("Type=") - whole.find("Name="));
  const std::string noSource = "Soubor 'f.ini' neuv\xE1"
                               "d\xED zdroj dat: data se vytvo\xF8\xED ze zadan\xE9ho zdroje.";
  const std::string settings = "Network=1-8-1\r\nLearningRate=0\r\nGoalError=0,25\r\n";
  const struct {
    std::string text, warning;
    bool sourceStored;
  } cases[] = {
      {whole, "", true},
      {ReplaceAll(whole, "Network=1-8-1", "Network=1-3-1"), SurplusNetworkText("f.ini", "1-3-1", 6),
       true},
      {ReplaceAll(whole, "Network=1-8-1\r\n", settings),
       RefusedSettingText("f.ini", "LearningRate", "0"), true},
      {ReplaceAll(whole, name, ""), noSource, false},
      {ReplaceAll(whole, name, "Name=NiloFce - test environment\r\n"), noSource, false},
      {ReplaceAll(ReplaceAll(whole, name, "Name=;;1;2;0.5\r\n"), "Network=1-8-1\r\n", settings),
       RefusedSettingText("f.ini", "LearningRate", "0") + "\n" + noSource, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.warning);
    NILO_BENCH bench;
    bench.Source = Sine;
    const LOADED loaded = bench.LoadNow(Write("f.ini", c.text), "f.ini");
    EXPECT_TRUE(loaded.Loaded);
    EXPECT_EQ(loaded.Message, "");
    EXPECT_EQ(loaded.Warning, c.warning);
    EXPECT_EQ(loaded.SourceStored, c.sourceStored);
    EXPECT_EQ(bench.Source, Sine);
    EXPECT_EQ(bench.Net.LearningRate, NILO_NETWORK::DefaultLearningRate);
    EXPECT_EQ(bench.Experiment.Goal, c.text.find("GoalError=0,25") == std::string::npos ? 0 : 0.25);
  }
}

TEST_F(BenchTest, RefusedPlanChangesNothing)
{
  // Valid texts away from the bench's settings, one box at a time made invalid.
  const RUN_TEXTS valid{"10", {"0.7", "0.2", "20", "0.01", "10", "3"}, true, false};
  struct Case {
    const char *name;
    RUN_TEXTS texts;
  } cases[] = {
      {"rate", {"10", {"0", "0.2", "20", "0.01"}, true, false}},
      {"momentum", {"10", {"0.7", "1", "20", "0.01"}, true, false}},
      {"share", {"10", {"0.7", "0.2", "100", "0.01"}, true, false}},
      {"goal", {"10", {"0.7", "0.2", "20", "-1", "10", "3"}, true, false}},
      {"validation share", {"10", {"0.7", "0.2", "20", "0.01", "100", "3"}, true, false}},
      {"max fails", {"10", {"0.7", "0.2", "20", "0.01", "10", "0"}, true, false}},
      {"letters for cycles", {"abc", valid.Settings, true, false}},
      {"negative cycles", {"-5", valid.Settings, true, false}},
      {"cycles past 32 bits", {"2147483648", valid.Settings, true, false}},
      {"seed past 32 bits", {"10", valid.Settings, true, false, "4294967296"}},
      {"seed with a sign", {"10", valid.Settings, true, false, "+5"}},
      {"seed with blanks", {"10", valid.Settings, true, false, " 5"}},
      {"method", {"10", {"0.7", "0.2", "20", "0.01", "bp"}, true, false}},
      {"hidden activation", {"10", {"0.7", "0.2", "20", "0.01", "lm", "sine"}, true, false}},
      {"batch",
       {"10",
        {"0.7", "0.2", "20", "0.01", "adam", "tanh", "linear", "nguyen-widrow", "shuffled", "0"},
        true,
        false}},
  };
  const std::string before = Everything(Bench);
  for (const Case &c : cases) {
    NILO_NETWORK scratch;
    EXPERIMENT experiment;
    std::string expected = ReadExperiment(c.texts.Settings, scratch, experiment);
    if (expected.empty())
      expected = c.texts.Seed ? BadSeedMessage : BadCycleCountMessage;
    EXPECT_EQ(Bench.PlanRun(c.texts).Refusal, expected) << c.name;
    EXPECT_EQ(Everything(Bench), before) << c.name;
  }

  // A table without data: a fresh bench that has only built.
  NILO_BENCH empty;
  ASSERT_EQ(empty.Build("1-8-1"), "");
  const std::string emptyBefore = Everything(empty);
  EXPECT_EQ(empty.PlanRun(valid).Refusal, NoDataMessage);
  EXPECT_EQ(Everything(empty), emptyBefore);

  // Accepted, the same texts take effect.
  const RUN_PLAN plan = Bench.PlanRun(valid);
  EXPECT_EQ(plan.Refusal, "");
  EXPECT_EQ(plan.Cycles, 10);
  EXPECT_TRUE(plan.Start && plan.StartTicked && plan.TestRowsChanged);
  EXPECT_EQ(Bench.Net.LearningRate, 0.7);
  EXPECT_EQ(Bench.Net.Momentum, 0.2);
  EXPECT_EQ(Bench.Experiment.Goal, 0.01);
  EXPECT_EQ(plan.Settings.Goal, 0.01);
  EXPECT_EQ(Bench.TestRows, ChooseTestRows(65, 20, 10));
  EXPECT_EQ(Bench.Experiment.ValidationShare, 10);
  EXPECT_EQ(Bench.RunJob(plan).MaxFails, 3);
  // Another validation share holds out other rows: the run is evaluated before.
  EXPECT_TRUE(
      Bench.PlanRun({"10", {"0.7", "0.2", "20", "0.01", "15", "3"}, true, false}).TestRowsChanged);
  EXPECT_FALSE(
      Bench.PlanRun({"10", {"0.7", "0.2", "20", "0.01", "15", "9"}, true, false}).TestRowsChanged);
}

// Levenberg–Marquardt on a network of more weights than it takes is refused before any step,
// with MethodProblem's message and every setting as it was; the same network takes the others.
TEST_F(BenchTest, PlanRefusesLevenbergMarquardtAboveItsLimit)
{
  ASSERT_EQ(Bench.Build("1-334-1", 3), "");
  ASSERT_TRUE(Bench.MakeDataNow(Sine).Message.empty());
  const std::string before = Everything(Bench);
  EXPERIMENT_TEXTS lm = Defaults;
  lm.Method = "lm";
  lm.HiddenActivation = "tanh";
  const RUN_PLAN refused = Bench.PlanRun({"10", lm, true, false});
  EXPECT_EQ(refused.Refusal, MethodProblem(Bench.Net, TRAINING_METHOD::LevenbergMarquardt));
  EXPECT_NE(refused.Refusal, "");
  EXPECT_EQ(Everything(Bench), before);
  lm.Method = "rprop";
  const RUN_PLAN plan = Bench.PlanRun({"10", lm, true, false});
  EXPECT_EQ(plan.Refusal, "");
  EXPECT_EQ(plan.Settings.Method.Method, TRAINING_METHOD::Rprop);
  EXPECT_EQ(Bench.Net.HiddenActivation, NILO_ACTIVATION::Tanh);
}

// The bench keeps the methods' memory from one run to the next: two runs of RPROP or Adam make
// the steps of one run as long as both; a start-over, a build or a load starts without it.
TEST_F(BenchTest, MethodsMemoryLastsFromRunToRun)
{
  for (const char *method : {"rprop", "adam", "lm"}) {
    SCOPED_TRACE(method);
    EXPERIMENT_TEXTS texts = Defaults;
    texts.Method = method;
    texts.Rate = "0.01";
    texts.AdamBatch = "16";
    const auto runs = [&](const std::vector<int> &cycles) {
      EXPECT_EQ(Bench.Build("1-8-1", 3), "");
      EXPECT_TRUE(Bench.MakeDataNow(Sine).Message.empty());
      bool start = true;
      for (int count : cycles) {
        const RUN_PLAN plan = Bench.PlanRun({std::to_string(count), texts, start, true});
        EXPECT_EQ(plan.Refusal, "");
        RUN_DONE done = ::Run(Bench.RunJob(plan));
        start = done.StartLeft;
        Bench.TakeRun(std::move(done));
      }
      return NetworkBytes(Bench.Net);
    };
    const std::string once = runs({6});
    EXPECT_EQ(runs({2, 4}), once);
    EXPECT_EQ(runs({3, 0, 3}), once);

    // A load of the network after 3 cycles goes on without the memory: as a bench that has
    // trained nothing goes on from the same file.
    runs({3});
    const std::string path = (Folder / "memory.ini").string();
    ASSERT_EQ(Bench.Save(path, "memory.ini", true), "");
    NILO_BENCH fresh;
    for (NILO_BENCH *bench : {&Bench, &fresh}) {
      ASSERT_TRUE(bench->LoadNow(path, "memory.ini").Loaded);
      ASSERT_TRUE(bench->MakeDataNow(Sine).Message.empty());
      const RUN_PLAN plan = bench->PlanRun({"3", texts, false, true});
      bench->TakeRun(::Run(bench->RunJob(plan)));
    }
    EXPECT_EQ(NetworkBytes(Bench.Net), NetworkBytes(fresh.Net));
  }
}

TEST_F(BenchTest, SameStartDrawsTheLastSeedAgainOnlyForTheSameLayerSizes)
{
  Bench.LastSeed = 1234;
  Bench.LastSeedSizes = {1, 8, 1};
  const auto plan = [&](bool start, bool sameStart, const char *cycles = "1") {
    return Bench.PlanRun({cycles, Defaults, start, sameStart});
  };
  EXPECT_EQ(plan(true, true).Settings.Seed, 1234u);
  // No start-over, no seed: a run of no cycles leaves "Start" ticked and the seed alone.
  const RUN_PLAN none = plan(true, true, "0");
  EXPECT_FALSE(none.Start || none.Settings.Seed);
  EXPECT_TRUE(none.StartTicked);
  EXPECT_FALSE(plan(false, true).Settings.Seed);
  EXPECT_EQ(Bench.LastSeed, 1234u);

  // Without "Stejný start", a seed of its own, recorded for the next same start.
  const std::optional<uint32_t> fresh = plan(true, false).Settings.Seed;
  ASSERT_TRUE(fresh);
  EXPECT_NE(*fresh, 1234u);
  EXPECT_EQ(Bench.LastSeed, fresh);
  EXPECT_EQ(plan(true, true).Settings.Seed, fresh);

  // Other layer sizes: another seed, even with "Stejný start".
  ASSERT_EQ(Bench.Build("1-4-1"), "");
  Bench.MakeDataNow(Sine);
  const std::optional<uint32_t> other = plan(true, true).Settings.Seed;
  EXPECT_NE(other, fresh);
  EXPECT_EQ(Bench.LastSeedSizes, (std::vector<int>{1, 4, 1}));
  EXPECT_EQ(plan(true, true).Settings.Seed, other);

  // "Start" stays ticked until a step is made.
  EXPECT_TRUE(::Run(Bench.RunJob(plan(true, true, "0"))).StartLeft);
  EXPECT_FALSE(::Run(Bench.RunJob(plan(true, true, "1"))).StartLeft);
}

// A typed seed is the next start-over's, whatever "Stejný start" and the layer sizes say, and
// then the last seed; a run without a start-over leaves it for the next one. An empty box is no
// seed typed.
TEST_F(BenchTest, TypedSeedIsTheNextStartOvers)
{
  Bench.LastSeed = 1234;
  Bench.LastSeedSizes = {1, 4, 1};
  const auto plan = [&](bool start, bool sameStart, std::optional<std::string> seed) {
    return Bench.PlanRun({"1", Defaults, start, sameStart, seed});
  };
  EXPECT_FALSE(plan(false, false, "99").Settings.Seed);
  EXPECT_EQ(Bench.LastSeed, 1234u);
  for (const bool sameStart : {false, true}) {
    EXPECT_EQ(plan(true, sameStart, "4294967295").Settings.Seed, 4294967295u);
    EXPECT_EQ(Bench.LastSeed, 4294967295u);
    EXPECT_EQ(Bench.LastSeedSizes, (std::vector<int>{1, 8, 1}));
  }
  EXPECT_EQ(plan(true, false, "007").Settings.Seed, 7u);
  EXPECT_EQ(plan(true, true, "").Settings.Seed, 7u); // as "Stejný start" says
  EXPECT_NE(plan(true, false, "").Settings.Seed, 7u);
}

// A series of runs in the log is what its steps ran with: a start-over begins one, and so does
// another rate, momentum, test or validation share or learning choice; such a series goes on
// from the steps before it. The goal, the maximum of failures and the cycle count change no step.
TEST_F(BenchTest, SeriesBeginsWithAStartOverOrOtherSettings)
{
  const std::string path = (Folder / "series.ini").string();
  ASSERT_EQ(Bench.Save(path, "series.ini", false), "");
  struct Case {
    const char *name;
    std::function<void()> before; // what happens before the plan
    RUN_TEXTS texts;
    bool newSeries, continues; // a new series, and one that goes on from the steps before
  } cases[] = {
      {"first run after a build", [] {}, {"1", Defaults, false, false}, true, false},
      {"same settings", [] {}, {"1", Defaults, false, false}, false, false},
      {"other cycles and goal",
       [] {},
       {"7", {"0.1", "0.5", "0", "0.01"}, false, false},
       false,
       false},
      {"other rate", [] {}, {"1", {"0.5", "0.5", "0", ""}, false, false}, true, true},
      {"rate again", [] {}, {"1", {"0.5", "0.5", "0", ""}, false, false}, false, false},
      {"other momentum", [] {}, {"1", {"0.5", "0.9", "0", ""}, false, false}, true, true},
      {"other share", [] {}, {"1", {"0.5", "0.9", "10", ""}, false, false}, true, true},
      {"other validation share",
       [] {},
       {"1", {"0.5", "0.9", "10", "", "10"}, false, false},
       true,
       true},
      {"other maximum of failures",
       [] {},
       {"1", {"0.5", "0.9", "10", "", "10", "2"}, false, false},
       false,
       false},
      {"validation share back", [] {}, {"1", {"0.5", "0.9", "10", ""}, false, false}, true, true},
      {"other method",
       [] {},
       {"1", {"0.5", "0.9", "10", "", "0", "6", "rprop"}, false, false},
       true,
       true},
      {"other hidden activation",
       [] {},
       {"1", {"0.5", "0.9", "10", "", "0", "6", "rprop", "tanh"}, false, false},
       true,
       true},
      {"other output activation",
       [] {},
       {"1", {"0.5", "0.9", "10", "", "0", "6", "rprop", "tanh", "linear"}, false, false},
       true,
       true},
      {"other initial weights",
       [] {},
       {"1",
        {"0.5", "0.9", "10", "", "0", "6", "rprop", "tanh", "linear", "nguyen-widrow"},
        false,
        false},
       true,
       true},
      {"other order",
       [] {},
       {"1",
        {"0.5", "0.9", "10", "", "0", "6", "rprop", "tanh", "linear", "nguyen-widrow", "shuffled"},
        false,
        false},
       true,
       true},
      {"other batch",
       [] {},
       {"1",
        {"0.5", "0.9", "10", "", "0", "6", "rprop", "tanh", "linear", "nguyen-widrow", "shuffled",
         "8"},
        false,
        false},
       true,
       true},
      {"back to the defaults but the share",
       [] {},
       {"1", {"0.5", "0.9", "10", ""}, false, false},
       true,
       true},
      {"start-over", [] {}, {"1", {"0.5", "0.9", "10", ""}, true, false}, true, false},
      {"start-over, same settings",
       [] {},
       {"1", {"0.5", "0.9", "10", ""}, true, true},
       true,
       false},
      {"Start with no cycles", [] {}, {"0", {"0.5", "0.9", "10", ""}, true, false}, false, false},
      {"after a load",
       [&] { ASSERT_TRUE(Bench.LoadNow(path, "series.ini").Loaded); },
       {"1", {"0.5", "0.9", "10", ""}, false, false},
       true,
       false},
      {"after a build of the same shape",
       [&] { ASSERT_EQ(Bench.Build("1-8-1"), ""); },
       {"1", {"0.5", "0.9", "10", ""}, false, false},
       true,
       false},
  };
  ASSERT_EQ(Bench.Build("1-8-1"), "");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    const RUN_PLAN plan = Bench.PlanRun(c.texts);
    ASSERT_EQ(plan.Refusal, "");
    EXPECT_EQ(plan.NewSeries, c.newSeries);
    EXPECT_EQ(plan.NewSeries && plan.Continues, c.newSeries && c.continues);
    Bench.TakeRun(::Run(Bench.RunJob(plan)));
  }
}

// The learning curve's first point: the network as the run's first step finds it, which for a
// start-over is the draw from the seed. A run with a learning rate and momentum of 0 keeps the
// drawn weights: its network is the reference.
TEST_F(BenchTest, StartPointIsTheNetworkTheFirstStepStartsFrom)
{
  const EXPERIMENT_TEXTS heldOut{"0.1", "0.5", "25", "", "20", "6"};
  Train(3, heldOut);
  const struct {
    const char *name;
    bool start;
  } cases[] = {{"going on", false}, {"start-over", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    RUN_JOB job = Bench.RunJob(Bench.PlanRun({"1", heldOut, c.start, false}));
    const std::optional<CURVE_POINT> point = StartPoint(job);
    ASSERT_TRUE(point);
    NILO_NETWORK reference;
    reference.CopyFrom(*job.Net);
    const double steps = c.start ? 0 : reference.SampleCount;
    if (c.start) {
      job.Net->LearningRate = job.Net->Momentum = 0;
      const RUN_DONE done = ::Run(job);
      reference.CopyFrom(*done.Net);
    }
    double testError = NAN, referenceValidation = NAN;
    const double error =
        MeanNormalisedError(reference, job.Data, &testError, nullptr, &referenceValidation);
    EXPECT_EQ(point->Samples, steps);
    EXPECT_EQ(point->Error, error);
    EXPECT_EQ(point->TestError, testError);
    EXPECT_EQ(point->ValidationError, referenceValidation);
    EXPECT_FALSE(std::isnan(testError));
    EXPECT_FALSE(std::isnan(referenceValidation));
  }

  // None when cancelled, or for a start-over whose seed is not known.
  RUN_JOB job = Bench.RunJob(Bench.PlanRun({"1", Defaults, true, false}));
  const CANCEL cancel = true;
  EXPECT_FALSE(StartPoint(job, &cancel));
  job.Settings.Seed.reset();
  EXPECT_FALSE(StartPoint(job));
}

// "Celkem vzorů": the steps made, also those a loaded file kept; "?" only for a file that kept
// none, until a run counts them.
TEST_F(BenchTest, SampleCountIsKnownUnlessALoadedFileKeptNone)
{
  EXPECT_EQ(Bench.SampleCountText(), "0");
  Train(2);
  EXPECT_EQ(Bench.SampleCountText(), "128");
  const std::string path = (Folder / "net.ini").string();
  ASSERT_EQ(Bench.Save(path, "net.ini", false), "");
  NILO_BENCH loaded;
  ASSERT_TRUE(loaded.LoadNow(path, "net.ini").Loaded);
  EXPECT_EQ(loaded.Net.SampleCount, 128);
  EXPECT_EQ(loaded.SampleCountText(), "128");

  // A file of a network that made no steps, as older files are: the count is not known.
  ASSERT_EQ(Bench.Build("1-8-1"), "");
  ASSERT_EQ(Bench.Save(path, "net.ini", false), "");
  ASSERT_TRUE(loaded.LoadNow(path, "net.ini").Loaded);
  EXPECT_EQ(loaded.SampleCountText(), "?");
  loaded.MakeDataNow(Sine);
  loaded.TakeRun(::Run(loaded.RunJob(loaded.PlanRun({"1", Defaults, false, false}))));
  EXPECT_EQ(loaded.SampleCountText(), "64");
  ASSERT_EQ(loaded.Build("1-2-1"), "");
  EXPECT_EQ(loaded.SampleCountText(), "0");
}

// The boxes' maximum of failures reaches the run: with validation rows the stop ends it, the
// network back at its best cycle, which the next run goes on from.
TEST_F(BenchTest, ValidationStopEndsARunAtTheBoxesMaximumOfFailures)
{
  const struct {
    const char *maxFails;
    bool stops;
  } cases[] = {{"6", true}, {"5000", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.maxFails);
    ASSERT_EQ(Bench.Build("1-8-1", 3), "");
    const RUN_PLAN plan =
        Bench.PlanRun({"1000", {"0.9", "0.5", "0", "", "20", c.maxFails}, true, true});
    ASSERT_EQ(plan.Refusal, "");
    const TRAINING_DATA data = TrainingData(Bench.Table, Bench.TestRows);
    int cycles = 0;
    RUN_DONE done = ::Run(Bench.RunJob(plan), [&](int cycle) { return (cycles = cycle), true; });
    EXPECT_EQ(done.End, c.stops ? TRAINING_END::ValidationStopped : TRAINING_END::Done);
    Bench.TakeRun(std::move(done));
    if (c.stops) {
      EXPECT_EQ(cycles - Bench.Net.SampleCount / RunSteps(data, 1), 6);
    } else {
      EXPECT_EQ(Bench.Net.SampleCount, RunSteps(data, 1000));
    }
  }
}

TEST_F(BenchTest, SaveAndLoadKeepTheSourceTheSettingsAndTheSeed)
{
  const DATA_SOURCE source{"a=2;y=a*x", "0", "1", "0.25"};
  Bench.MakeDataNow(source);
  Train(4, {"0.3", "0.25", "20", "0.01", "10", "3"});
  Bench.LastSeed = 77;
  const std::string path = (Folder / "net.ini").string();
  ASSERT_EQ(Bench.Save(path, "net.ini", true), "");
  EXPECT_EQ(Bench.NetworkFile, path);

  NILO_BENCH loaded;
  const LOADED told = loaded.LoadNow(path, "net.ini");
  ASSERT_TRUE(told.Loaded) << told.Message;
  EXPECT_EQ(told.Source, source);
  EXPECT_EQ(loaded.Experiment, (EXPERIMENT{20, 0.01, 77, 10, 3}));
  EXPECT_EQ(loaded.LastSeed, 77u);
  EXPECT_EQ(loaded.LastSeedSizes, (std::vector<int>{1, 8, 1}));
  EXPECT_EQ(loaded.Net.LearningRate, 0.3);
  EXPECT_EQ(loaded.Net.Momentum, 0.25);
  EXPECT_EQ(loaded.NetworkFile, path);
  EXPECT_EQ(loaded.IniName, NetworkNameText(source));
  std::string saved, reloaded;
  ASSERT_TRUE(NetworkFileText(Bench.Net, "", "", "", saved));
  ASSERT_TRUE(NetworkFileText(loaded.Net, "", "", "", reloaded));
  EXPECT_EQ(reloaded, saved);
  // Without "Stejný start" the file keeps no seed.
  ASSERT_EQ(Bench.Save(path, "net.ini", false), "");
  EXPECT_FALSE(NILO_BENCH().LoadNow(path, "net.ini").Experiment.Seed);

  // A data file named from the current folder is stored by its way from the network file's.
  fs::create_directories(Folder / "data");
  fs::create_directories(Folder / "nets");
  Write("data/d.txt", "0\t1\n1\t0\n");
  const fs::path current = fs::current_path();
  fs::current_path(Folder);
  ASSERT_EQ(Bench.MakeDataNow({"file=data/d.txt"}).Message, "");
  EXPECT_EQ(Bench.Save("nets/n.ini", "n.ini", false), "");
  fs::current_path(current);
  EXPECT_EQ(NILO_BENCH().LoadNow((Folder / "nets/n.ini").string(), "n.ini").Source.Formula,
            "file=../data/d.txt");
}

// A build and a run change the network; a save and a load leave it as its file holds it. A
// refused build, a save that fails, new data and an evaluation change nothing of it.
TEST_F(BenchTest, NetworkChangedSinceItWasLastSavedOrLoaded)
{
  const std::string path = (Folder / "changed.ini").string();
  EXPECT_TRUE(Bench.NetworkChanged); // built by SetUp
  ASSERT_EQ(Bench.Save(path, "changed.ini", false), "");
  EXPECT_FALSE(Bench.NetworkChanged);
  EXPECT_NE(Bench.Build("1-0-1"), "");
  EXPECT_NE(Bench.Save((Folder / "no/such.ini").string(), "such.ini", false), "");
  Bench.MakeDataNow(Sine);
  Bench.EvaluateNow();
  EXPECT_FALSE(Bench.NetworkChanged);
  Train(1);
  EXPECT_TRUE(Bench.NetworkChanged);
  ASSERT_TRUE(Bench.LoadNow(path, "changed.ini").Loaded);
  EXPECT_FALSE(Bench.NetworkChanged);
  ASSERT_EQ(Bench.Build("1-8-1"), "");
  EXPECT_TRUE(Bench.NetworkChanged);
}

TEST_F(BenchTest, SaveRefusalsAreTheMessagesOfBothFrontEnds)
{
  const std::string path = (Folder / "refused.ini").string();
  Bench.Source.Formula = "file=a\nb.txt";
  const std::string lineBreak = "Konec \xF8\xE1"
                                "dku nelze ulo\x9Eit do souboru s\xEDt\xEC: 'file=a\nb.txt'.";
  EXPECT_EQ(StoredSourceProblem(Bench.Source, path), lineBreak);
  EXPECT_EQ(Bench.Save(path, "refused.ini", false), lineBreak);
  Bench.Source = Sine;
  EXPECT_EQ(StoredSourceProblem(Bench.Source, path), "");
  EXPECT_EQ(Bench.Save("/nonexistent/n.ini", "n.ini", false), CannotSaveText("n.ini"));
  // A folder's name with the extension: a hidden file of no name.
  EXPECT_EQ(Bench.Save((Folder / ".ini").string(), "slo\x9Eka/.ini", false),
            NoFileNameText("slo\x9Eka/.ini"));
  EXPECT_TRUE(fs::is_empty(Folder));
  Bench.Net.Layers[1].Neurons[0].Bias = NAN;
  EXPECT_EQ(Bench.Save(path, "refused.ini", false), NotFiniteSaveMessage);
  EXPECT_FALSE(fs::exists(path));
}

// The bench's runs, the same steps written out over the table's numbers as a run always made
// them, and nilofce-train: the same weights to the last bit (nilofce-train's to the ten digits of
// its file), with test rows held out.
TEST_F(BenchTest, RunEndsWhereTheLibraryAndNilofceTrainEnd)
{
  const DATA_SOURCE source{"a=2;y=a*x*x", "-1", "1", "0.125"};
  const EXPERIMENT_TEXTS settings{"0.3", "0.25", "20", ""};
  constexpr uint32_t Seed = 7;
  NILO_BENCH bench;
  ASSERT_EQ(bench.Build("1-3-2-1", Seed), "");
  ASSERT_EQ(ReadExperiment(settings, bench.Net, bench.Experiment), "");
  bench.MakeDataNow(source);
  bool start = true;
  for (int run = 0; run < 3; ++run) {
    const RUN_PLAN plan = bench.PlanRun({"40", settings, start, true});
    ASSERT_EQ(plan.Refusal, "");
    RUN_DONE done = ::Run(bench.RunJob(plan));
    start = done.StartLeft;
    bench.TakeRun(std::move(done));
    bench.EvaluateNow();
  }

  // The steps by hand: build, seed, a start-over at the first step, the training rows in order.
  NILO_NETWORK net;
  net.Build("1-3-2-1");
  net.LearningRate = 0.3;
  net.Momentum = 0.25;
  DATA_TABLE table;
  GenerateData(table, source);
  NormalizeTable(table);
  const TEST_ROWS test = ChooseTestRows(table.RowCount(), 20);
  ASSERT_FALSE(test.empty());
  const int xNorm = table.FindHeader("X norm"), yNorm = table.FindHeader("Y norm");
  NILO_DATA input(1), target(1);
  SeedRandomWeights(Seed);
  int resume = 0;
  for (int cycle = 0; cycle < 3 * 40; ++cycle)
    for (int row = 1; row < table.RowCount(); ++row)
      if (!test[row]) {
        input.Set(0, table.Number(xNorm, row));
        target.Set(0, table.Number(yNorm, row));
        net.Learn(input, target, resume);
        resume = 1;
      }
  const EVALUATION_RESULT evaluation = EvaluateTable(net, table, test);
  EXPECT_EQ(NetworkBytes(bench.Net), NetworkBytes(net));
  EXPECT_EQ(TableText(bench.Table, bench.TestRows), TableText(table, test));
  EXPECT_EQ(bench.Evaluation.LabelTest, evaluation.LabelTest);

  const std::string saved = (Folder / "train.ini").string();
  const char *arguments[] = {NILOFCE_TRAIN,  "--shape", "1-3-2-1", "--formula",  "a=2;y=a*x*x",
                             "--from",       "-1",      "--to",    "1",          "--step",
                             "0.125",        "--rate",  "0.3",     "--momentum", "0.25",
                             "--test-share", "20",      "--seed",  "7",          "--cycles",
                             "40",           "--runs",  "3",       "--save",     saved.c_str(),
                             "--quiet",      nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child;
  ASSERT_EQ(posix_spawn(&child, NILOFCE_TRAIN, &actions, nullptr, const_cast<char **>(arguments),
                        environ),
            0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string expected;
  EXPERIMENT stored = bench.Experiment;
  stored.Seed = Seed;
  ASSERT_TRUE(NetworkFileText(bench.Net, "", NetworkNameText(source), "", expected, stored));
  std::ifstream file(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), expected);
}
} // namespace
