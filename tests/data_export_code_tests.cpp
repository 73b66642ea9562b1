// The network as code: the C file built by the system's compiler and the Python file run by
// python3 answer every row of the table as the evaluation does, and the comment names what the
// code was made from.
#include "Bench.h"
#include "CodeDriver.h"
#include "Evaluation.h"
#include "ExportCode.h"
#include "NetFile.h"
#include "SafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string FileText(const fs::path &path)
{
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What `command` writes on standard output, reading `input` on standard input; `ok` says
// whether it ended with status 0.
std::string Output(const std::string &command, const fs::path &input, bool &ok)
{
  std::string output;
  FILE *pipe = popen((command + " < '" + input.string() + "' 2>&1").c_str(), "r");
  if (!pipe) {
    ok = false;
    return output;
  }
  char buffer[4096];
  while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, count);
  ok = pclose(pipe) == 0;
  return output;
}

std::vector<double> Numbers(const std::string &text)
{
  std::vector<double> numbers;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    numbers.push_back(std::strtod(line.c_str(), nullptr));
  return numbers;
}

struct EXPORT_CASE {
  const char *Shape;
  DATA_SOURCE Source;
  int Cycles; // trained from the seed's weights
  NILO_ACTIVATION HiddenActivation = NILO_ACTIVATION::Logistic;
  NILO_ACTIVATION OutputActivation = NILO_ACTIVATION::Logistic;
};

const EXPORT_CASE ExportCases[] = {
    {"1-8-1", {"y=sin(x)", "0", "6.3", "0.1"}, 300},
    {"1-16-8-1", {"y=x*x-2", "-3", "3", "0.05"}, 100},
    {"2-5-1", {"y=exp(x)", "0", "2", "0.1"}, 50},        // its second input reads 0
    {"1-3-1", {"y=3", "1", "1", "1"}, 10},               // one row: X and Y the same on every row
    {"1-4-1", {"y=x*10^308", "-1.5", "1.5", "0.5"}, 10}, // a Y range past the largest double
    // The other activations, each in its own function.
    {"1-8-1", {"y=sin(x)", "0", "6.3", "0.1"}, 300, NILO_ACTIVATION::Tanh, NILO_ACTIVATION::Linear},
    {"1-6-6-1", {"y=x*x-2", "-3", "3", "0.05"}, 100, NILO_ACTIVATION::ReLU, NILO_ACTIVATION::Tanh},
};

class ExportCodeTest : public ::testing::TestWithParam<EXPORT_CASE>
{
protected:
  void SetUp() override
  {
    std::string pattern = (fs::temp_directory_path() / "nilo_code_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
    const EXPORT_CASE &test = GetParam();
    ASSERT_EQ(Bench.Build(test.Shape, 11), "");
    Bench.Net.HiddenActivation = test.HiddenActivation;
    Bench.Net.OutputActivation = test.OutputActivation;
    ASSERT_EQ(Bench.MakeDataNow(test.Source).Message, "");
    const RUN_PLAN plan =
        Bench.PlanRun({std::to_string(test.Cycles), {"0.1", "0.5", "0", ""}, true, true});
    ASSERT_EQ(plan.Refusal, "");
    Bench.TakeRun(::Run(Bench.RunJob(plan)));
    Bench.EvaluateNow();
    // A name that would end a comment early, were it written as it is: a line break, a C comment's
    // end, a byte that is no UTF-8 (which Python refuses in a source) and a last backslash.
    Bench.NetworkFile = (Folder / "s\xC3\xAD\xC5\xA5\n*/\xFF.ini\\").string();

    // Every row's X, written so that it reads back exactly, and its answer as the evaluation
    // computes it from the unrounded X norm, denormalised: the table rounds X norm and Y out to
    // ten digits, which no code of f(x) could follow.
    const COLUMN_NUMBERS x = ColumnNumbers(Bench.Table, "X");
    const COLUMN_NUMBERS y = ColumnNumbers(Bench.Table, "Y");
    std::vector<double> xNorm(x.Values.size());
    std::ofstream inputs(Folder / "x.txt");
    for (size_t row = 1; row < x.Values.size(); ++row) {
      xNorm[row] = Normalize(x.Values[row], x.Min, x.Max);
      char text[32];
      std::snprintf(text, sizeof text, "%.17g\n", x.Values[row]);
      inputs << text;
    }
    const std::vector<double> answers = *NetworkAnswers(Bench.Net, xNorm);
    for (size_t row = 1; row < answers.size(); ++row)
      Expected.push_back(Denormalize(answers[row], y.Min, y.Max));
    // The range as Denormalize takes it: in halves past the largest double.
    YRange = std::isfinite(y.Max - y.Min) ? y.Max - y.Min : y.Max / 2 - y.Min / 2;
  }
  void TearDown() override { fs::remove_all(Folder); }

  // Each answer matches the evaluation's to 1e-12 of its size. The code's exp and its separate
  // multiplications and additions round differently from the engine's own exp and fused
  // multiply-adds, by a few units in the last place of each neuron's output; y = t * (Y max - Y
  // min) + Y min carries that as a few units of the range, which is no longer small beside an
  // answer near 0: there the measure is the range.
  void ExpectAnswers(const std::vector<double> &answers)
  {
    ASSERT_EQ(answers.size(), Expected.size());
    for (size_t i = 0; i < answers.size(); ++i) {
      const double scale = std::max(std::fabs(Expected[i]), YRange);
      EXPECT_LE(std::fabs(answers[i] - Expected[i]), 1e-12 * scale)
          << "row " << i + 1 << ": " << answers[i] << " against " << Expected[i];
    }
  }

  fs::path Folder;
  NILO_BENCH Bench;
  std::vector<double> Expected; // [data row - 1]
  double YRange = 0;
};
} // namespace

TEST_P(ExportCodeTest, CompiledCAnswersAsTheEvaluation)
{
  ASSERT_STRNE(NILO_CC, "") << "no C compiler (cc): scripts/setup installs gcc";
  const fs::path code = Folder / "nilofce.c";
  ASSERT_EQ(Bench.ExportCode(code.string(), "nilofce.c", CODE_LANGUAGE::C), "");
  std::ofstream(Folder / "main.c") << CodeDriverC;
  // Standard C, every warning an error: the code builds in any project.
  bool ok = false;
  const std::string program = (Folder / "nilofce").string();
  const std::string built =
      Output(std::string(NILO_CC) + " -std=c99 -pedantic -Wall -Wextra -Werror -O2 -o '" + program +
                 "' '" + code.string() + "' '" + (Folder / "main.c").string() + "' -lm",
             "/dev/null", ok);
  ASSERT_TRUE(ok) << built << FileText(code);
  const std::string answers = Output("'" + program + "'", Folder / "x.txt", ok);
  ASSERT_TRUE(ok) << answers;
  ExpectAnswers(Numbers(answers));
}

TEST_P(ExportCodeTest, PythonAnswersAsTheEvaluation)
{
  ASSERT_STRNE(NILO_PYTHON, "") << "no python3: scripts/setup installs it";
  const fs::path code = Folder / "nilofce_code.py";
  ASSERT_EQ(Bench.ExportCode(code.string(), "nilofce_code.py", CODE_LANGUAGE::Python), "");
  bool ok = false;
  const std::string answers =
      Output(std::string(NILO_PYTHON) +
                 " -c 'import sys; sys.path.insert(0, sys.argv[1]); import nilofce_code as n\n"
                 "for line in sys.stdin: print(repr(n.nilofce(float(line))))' '" +
                 Folder.string() + "'",
             Folder / "x.txt", ok);
  ASSERT_TRUE(ok) << answers << FileText(code);
  ExpectAnswers(Numbers(answers));
}

INSTANTIATE_TEST_SUITE_P(Networks, ExportCodeTest, ::testing::ValuesIn(ExportCases),
                         [](const auto &info) {
                           std::string name = info.param.Shape;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return "shape_" + name + "_" + std::to_string(info.index);
                         });

// The comment names the day the export was made on, as the local calendar has it, and every
// number reads back as the double it was: 17 digits, a point where a whole number would read as
// an integer.
TEST(NetworkCode, NamesTheDayAndWritesNumbersThatReadBack)
{
  NILO_BENCH bench;
  ASSERT_EQ(bench.Build("1-1", 1), "");
  ASSERT_EQ(bench.MakeDataNow({"y=2*x", "1", "3", "0.5"}).Message, "");
  bench.Net.Layers[1].Neurons[0].Weight[0] = 0.1;
  bench.Net.Layers[1].Neurons[0].Bias = -3;
  std::tm noon{};
  noon.tm_year = 2024 - 1900, noon.tm_mon = 1, noon.tm_mday = 29, noon.tm_hour = 12;
  const CODE_SOURCE source = bench.CodeSource(std::mktime(&noon));
  EXPECT_EQ(source.Date, "2024-02-29");
  EXPECT_EQ(source.NetworkFile, "");
  EXPECT_EQ(source.XMin, 1);
  EXPECT_EQ(source.XMax, 3);
  EXPECT_EQ(source.YMin, 2);
  EXPECT_EQ(source.YMax, 6);
  for (const CODE_LANGUAGE language : {CODE_LANGUAGE::C, CODE_LANGUAGE::Python}) {
    const std::string code = NetworkCode(bench.Net, source, language);
    const std::string mark = language == CODE_LANGUAGE::C ? "// " : "# ";
    EXPECT_NE(code.find(mark + "Network file: none (the network was not saved)\n" + mark +
                        "Shape: 1-1\n" + mark + "Exported: 2024-02-29\n"),
              std::string::npos)
        << code;
    EXPECT_NE(code.find("0.10000000000000001"), std::string::npos) << code;
    EXPECT_NE(code.find("-3.0"), std::string::npos) << code;
    EXPECT_NE(code.find("X_MIN = 1.0"), std::string::npos) << code;
  }
  bench.Net.Layers[1].Neurons[0].Bias = INFINITY;
  EXPECT_EQ(NetworkCode(bench.Net, source, CODE_LANGUAGE::C), "");
  EXPECT_EQ(bench.ExportCode("/nonexistent-folder/x.c", "x.c", CODE_LANGUAGE::C),
            NotFiniteSaveMessage);
  bench.Net.Layers[1].Neurons[0].Bias = 0;
  EXPECT_EQ(bench.ExportCode("/nonexistent-folder/x.c", "x.c", CODE_LANGUAGE::C),
            CannotSaveText("x.c"));
}
