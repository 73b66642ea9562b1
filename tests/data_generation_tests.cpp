// Building the table from a formula sweep or a data file.
#include "Export.h"
#include "Generation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace
{
const std::string StepMessage = "Krok X po mus\xED b\xFDt v\xECt\x9A\xED ne\x9E 0.";
const std::string StepTooSmallMessage = "Krok X po je p\xF8\xEDli\x9A mal\xFD pro rozsah X.";
const std::string TooManyPointsMessage = "P\xF8\xEDli\x9A mnoho bod\xF9 (nejv\xFD\x9A"
                                         "e 1000000).";
const std::string NoPointMessage = "Rozsah X neobsahuje \x9E\xE1"
                                   "dn\xFD bod: X od je v\xECt\x9A\xED ne\x9E X do.";
const std::string Headers[] = {"X", "Y", "X norm", "Y norm", "Y norm out", "Y out", "Chyba"};

std::vector<std::string> Column(const DATA_TABLE &grid, const std::string &header)
{
  std::vector<std::string> cells;
  for (int row = 1; row < grid.RowCount(); ++row)
    cells.push_back(grid.Cells(grid.FindHeader(header), row));
  return cells;
}

void ExpectLayout(const DATA_TABLE &grid)
{
  ASSERT_EQ(grid.ColCount(), 7);
  EXPECT_EQ(grid.FixedRows, 1);
  for (int col = 0; col < 7; ++col)
    EXPECT_EQ(grid.Cells(col, 0), Headers[col]);
}

// The table holds exactly its one empty data row.
void ExpectSingleEmptyRow(const DATA_TABLE &grid)
{
  ASSERT_EQ(grid.RowCount(), 2);
  for (int col = 0; col < 7; ++col)
    EXPECT_EQ(grid.Cells(col, 1), "") << col;
}
} // namespace

TEST(GenerateFromFormula, DefaultSweepAccumulatesX)
{
  // Whatever the table held before, the generation starts from the empty data set.
  DATA_TABLE grid;
  for (int row = 1; row < 100; row = grid.AddRow())
    for (int col = 0; col < 7; ++col)
      grid.SetNumber(col, row, 99);
  const GENERATION_RESULT result = GenerateData(grid, {"y=sin(x)", "0", "6.3", "0.1"});
  EXPECT_EQ(result.Message, "");
  ExpectLayout(grid);
  // x is added up, so the last x is 6.299999999999994 and still within the range
  // (0 + 63 * 0.1 would exceed 6.3 and give 63 rows).
  ASSERT_EQ(grid.RowCount(), 65);
  const auto x = Column(grid, "X");
  EXPECT_EQ(x[0], "0");
  EXPECT_EQ(x[3], "0.3");
  EXPECT_EQ(x[63], "6.3");
  const auto y = Column(grid, "Y");
  EXPECT_EQ(y[0], "0");
  EXPECT_EQ(y[10], "0.8414709848");
  EXPECT_EQ(Column(grid, "X norm")[5], ""); // normalisation is a separate step
  EXPECT_EQ(Column(grid, "Chyba")[5], "");

  NormalizeTable(grid);
  const auto xNorm = Column(grid, "X norm");
  EXPECT_EQ(xNorm.front(), "0");
  EXPECT_EQ(xNorm.back(), "1");
  EXPECT_EQ(xNorm[21], "0.3333333333");
  const auto yNorm = Column(grid, "Y norm");
  EXPECT_EQ(*std::min_element(yNorm.begin(), yNorm.end()), "0");
  EXPECT_EQ(Column(grid, "Y norm out")[5], "");
}

TEST(GenerateFromFormula, RangeEdges)
{
  struct Case {
    const char *from, *to, *step;
    std::vector<std::string> x;
  } cases[] = {
      {"1", "0", "0.1", {}}, // from above to: no point
      {"1", "0", "0", {}},   // ... whatever the step
      {"2.5", "2.5", "0.1", {"2.5"}},
      {"-1", "1", "1", {"-1", "0", "1"}},
      {"0", "1", "5", {"0"}},
      // A lost step ends a sweep that has reached X do; a range past the largest double
      // is counted in halves.
      {"1e17", "1e17", "1", {"1e+17"}},
      {"9007199254740992", "9007199254740992", "1", {"9.007199255e+15"}},
      {"-1e308", "1e308", "1e308", {"-1e+308", "0", "1e+308"}},
      {" 1abc", "3,7", "1", {"1", "2", "3"}}, // the number in each text: 1, 3, 1
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.step);
    DATA_TABLE grid;
    const GENERATION_RESULT result = GenerateData(grid, {"y=x/2", c.from, c.to, c.step});
    // A range without a point says so: the table is left without data.
    EXPECT_EQ(result.Message, c.x.empty() ? NoPointMessage : "");
    EXPECT_EQ(TableHasData(grid), !c.x.empty());
    ExpectLayout(grid);
    NormalizeTable(grid);
    if (c.x.empty()) {
      ASSERT_EQ(grid.RowCount(), 2);
      EXPECT_EQ(grid.Cells(0, 1), "");
      EXPECT_EQ(grid.Cells(1, 1), "");
    } else {
      EXPECT_EQ(Column(grid, "X"), c.x);
    }
    if (c.x.size() <= 1) { // no spread: the bounds are equal and everything maps to 0
      EXPECT_EQ(Column(grid, "X norm"), std::vector<std::string>{"0"});
      EXPECT_EQ(Column(grid, "Y norm"), std::vector<std::string>{"0"});
    }
  }
}

TEST(GenerateFromFormula, StepsThatWouldNeverEndAreRefused)
{
  struct Case {
    const char *from, *to, *step;
    std::string message;
    int rows;
  } cases[] = {
      {"0", "1", "0", StepMessage, 0},
      {"0", "1", "-0.1", StepMessage, 0},
      {"0", "1", "abc", StepMessage, 0},
      {"1", "1", "0", StepMessage, 0},
      // A step lost in x's precision is too small, not below 0: refused before the first point,
      // or where x grows past it (2^53 = 9007199254740992, where doubles are 2 apart).
      {"1e17", "2e17", "1", StepTooSmallMessage, 0},
      {"9007199254740990", "9007199254740999", "1", StepTooSmallMessage, 3},
      {"1", "2", "1e-20", StepTooSmallMessage, 0},
      {"0", "2e6", "1", TooManyPointsMessage, 0},
      // Near 2^53 adding 2.9 moves x by 2: 1,015,001 points, not 700,001.
      {"9007199254740992", "9007199256770992", "2.9", TooManyPointsMessage, 0},
      {"0", "1", "1e-300", TooManyPointsMessage, 0},
      {"-1e308", "1e308", "1e300", TooManyPointsMessage, 0}, // the range overflows
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.step);
    DATA_TABLE grid;
    const GENERATION_RESULT result = GenerateData(grid, {"y=x", c.from, c.to, c.step});
    EXPECT_EQ(result.Message, c.message);
    ExpectLayout(grid);
    if (c.rows == 0)
      ExpectSingleEmptyRow(grid);
    else
      EXPECT_EQ(grid.RowCount(), c.rows + 1);
  }
}

TEST(GenerateFromFormula, ExactlyTheLimitIsMade)
{
  DATA_TABLE grid;
  const GENERATION_RESULT result = GenerateData(grid, {"y=1", "1", "1000000", "1"});
  EXPECT_EQ(result.Message, "");
  ASSERT_EQ(grid.RowCount(), MaxDataPoints + 1);
  EXPECT_EQ(grid.Cells(0, MaxDataPoints), "1000000");
}

TEST(GenerateFromFormula, StopsAtTheLimitWhenAdditionMakesMorePointsThanExpected)
{
  // Below 2^53 adding 2.9 moves x by 3, above it by 2 (the doubles there are 2 apart): the
  // 667,000 points expected from the first step become about 1,000,333.
  DATA_TABLE grid;
  const GENERATION_RESULT result =
      GenerateData(grid, {"y=1", "9007199254739993", "9007199256740992", "2.9"});
  EXPECT_EQ(result.Message, TooManyPointsMessage);
  ASSERT_EQ(grid.RowCount(), MaxDataPoints + 1);
  EXPECT_EQ(grid.Cells(1, MaxDataPoints), "1");
}

TEST(GenerateFromFormula, CalculatorErrorsStopTheSweep)
{
  struct Case {
    const char *formula;
    std::string message;
    int rows;
  } cases[] = {
      {"sin(x)", "ERROR MAKRO 12 - 'get y' - Prom\xECnn\xE1 nenalezena.", 0},
      {"y=(1", "ERROR MAKRO 13 - 'y=(1' - Chyb\xED uzav\xEDrac\xED z\xE1vorky.", 0},
      {"y=1;=2", "ERROR MAKRO 1 - 'y=1;=2' - Syntax error.", 0},
      {"y=q", "ERROR MAKRO 11 - 'y=q' - Nezn\xE1m\xFD identifik\xE1tor.", 0},
      // Fails at the third point (x text "0.2"): the rows before it stay, unnormalised.
      {"y=1/(x-0.2)", "ERROR MAKRO 8 - 'y=1/(x-0.2)' - D\xEClen\xED nulou.", 2},
      // Capital F: a formula (it assigns "File" and leaves y unset), not a data file.
      {"File=x", "ERROR MAKRO 12 - 'get y' - Prom\xECnn\xE1 nenalezena.", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.formula);
    DATA_TABLE grid;
    const GENERATION_RESULT result = GenerateData(grid, {c.formula, "0", "6.3", "0.1"});
    EXPECT_EQ(result.Message, c.message);
    ExpectLayout(grid);
    if (c.rows == 0) {
      ExpectSingleEmptyRow(grid);
      continue;
    }
    ASSERT_EQ(grid.RowCount(), c.rows + 1);
    EXPECT_EQ(Column(grid, "X"), (std::vector<std::string>{"0", "0.1"}));
    EXPECT_EQ(Column(grid, "Y"), (std::vector<std::string>{"-5", "-10"}));
    EXPECT_EQ(Column(grid, "X norm"), (std::vector<std::string>{"", ""}));
  }
}

TEST(GenerateFromFormula, ScriptsAndTheTextOfX)
{
  DATA_TABLE grid;
  EXPECT_EQ(GenerateData(grid, {"a=2;y=a*x", "0", "1", "0.5"}).Message, "");
  EXPECT_EQ(Column(grid, "Y"), (std::vector<std::string>{"0", "1", "2"}));

  // x arrives as the ten-digit text written into "X": 1/3 becomes 0.3333333333.
  EXPECT_EQ(GenerateData(grid, {"y=x*3", "0.3333333333333333", "0.4", "1"}).Message, "");
  EXPECT_EQ(Column(grid, "X"), (std::vector<std::string>{"0.3333333333"}));
  EXPECT_EQ(Column(grid, "Y"), (std::vector<std::string>{"0.9999999999"}));

  // y's text past the largest double ("1.79769313486232E308") reads as the largest double, as
  // a cell reads it, and is written as the largest ten-digit text that reads back.
  const char *nearLargest =
      "s=x*2-1;y=s*1.79769313486231E307*10+s*5E293"; // +-1.797693134862315e308
  EXPECT_EQ(GenerateData(grid, {nearLargest, "0", "1", "1"}).Message, "");
  EXPECT_EQ(Column(grid, "Y"), (std::vector<std::string>{"-1.797693134e+308", "1.797693134e+308"}));
}

// Data files in a fresh folder of their own.
class DataFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/nilo_data_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }

  std::string Write(const std::string &name, const std::string &bytes)
  {
    std::ofstream(Folder / name, std::ios::binary) << bytes;
    return (Folder / name).string();
  }
  GENERATION_RESULT Load(DATA_TABLE &grid, const std::string &bytes)
  {
    return GenerateData(grid, {"file=" + Write("data.txt", bytes), "0", "1", "1"});
  }

  std::filesystem::path Folder;
};

TEST_F(DataFileTest, ReadsTabSeparatedPairs)
{
  struct Case {
    const char *name;
    std::string bytes;
    std::vector<std::string> x, y;
  } cases[] = {
      {"decimal commas", "1,5\t2,25\n3\t4\n", {"1.5", "3"}, {"2.25", "4"}},
      {"quoted fields", "\"1,5\"\t\"-2\"\n\"a\tb\"\t7\n", {"1.5", "0"}, {"-2", "7"}},
      {"CR", "1\t2\r3\t4\r5\t6", {"1", "3", "5"}, {"2", "4", "6"}},
      {"LF", "1\t2\n3\t4\n5\t6\n", {"1", "3", "5"}, {"2", "4", "6"}},
      {"CR LF", "1\t2\r\n3\t4\r\n5\t6\r\n", {"1", "3", "5"}, {"2", "4", "6"}},
      {"LF CR", "1\t2\n\r3\t4\n\r5\t6\n\r", {"1", "3", "5"}, {"2", "4", "6"}},
      {"empty lines skipped", "\n1\t2\n\n\r\n3\t4\n\n", {"1", "3"}, {"2", "4"}},
      {"no TAB gives Y 0", "8.5\n", {"8.5"}, {"0"}},
      {"header line gives zeros", "X\tY\n1e3\t2.0000000001\n", {"0", "1000"}, {"0", "2"}},
      {"third field ignored", "1\t2\t3\n", {"1"}, {"2"}},
      {"blank before numbers", " 1\t  2\n", {"1"}, {"2"}},
      {"NULs skipped", std::string("1\0.5\t2\0\0\n\0\n", 11), {"1.5"}, {"2"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DATA_TABLE grid;
    const GENERATION_RESULT result = Load(grid, c.bytes);
    EXPECT_EQ(result.Message, "");
    ExpectLayout(grid);
    EXPECT_EQ(Column(grid, "X"), c.x);
    EXPECT_EQ(Column(grid, "Y"), c.y);
    EXPECT_EQ(Column(grid, "Chyba"), std::vector<std::string>(c.x.size()));
  }
}

TEST_F(DataFileTest, EmptyFileKeepsTheEmptyRowAndSaysSo)
{
  for (const char *bytes : {"", "\n\r\n"}) {
    SCOPED_TRACE(bytes);
    DATA_TABLE grid;
    const GENERATION_RESULT result = Load(grid, bytes);
    EXPECT_EQ(result.Message, "Soubor '" + (Folder / "data.txt").string() + "' je pr\xE1zdn\xFD.");
    EXPECT_EQ(result.Note, "");
    EXPECT_FALSE(result.TableKept);
    ExpectSingleEmptyRow(grid);
    EXPECT_FALSE(TableHasData(grid));
  }
}

// A line whose X or Y holds no number reads as 0, as always; the note counts such lines and
// names the first (every line counted, the empty ones too), and the reading goes on.
TEST_F(DataFileTest, LinesReadAsZeroAreCountedInANote)
{
  const std::string oneLine = "na \xF8\xE1"
                              "dku ";
  const std::string lines = " \xF8\xE1"
                            "dc\xED"
                            "ch (poprv\xE9 na \xF8\xE1"
                            "dku ";
  struct Case {
    const char *name;
    std::string bytes;
    std::string where; // the note's count and first line; empty: no note
    size_t rows;
  } cases[] = {
      {"numbers only", "1\t2\n-.5\t+3e2\n0x1\t0\n", "", 3},
      {"header", "X\tY\n1\t2\n", oneLine + "1", 2},
      {"comment after an empty line", "\n# measured\n1\t2\n", oneLine + "2", 2},
      {"line of blanks", "1\t2\n   \n3\t4\n", oneLine + "2", 3},
      {"Y missing", "1\t\n", oneLine + "1", 1},
      {"quoted text", "\"a\"\t1\n", oneLine + "1", 1},
      {"space-separated", "1 2\n3 4\n5 6\n", "na 3" + lines + "1)", 3},
      {"semicolon-separated", "x;y\r\n1;2\r\n3;4\r\n", "na 3" + lines + "1)", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DATA_TABLE grid;
    const GENERATION_RESULT result = Load(grid, c.bytes);
    EXPECT_EQ(result.Message, "");
    EXPECT_EQ(result.Note, c.where.empty()
                               ? std::string()
                               : "Soubor '" + (Folder / "data.txt").string() + "': " + c.where +
                                     " chyb\xED \xE8\xEDslo X nebo Y, \xE8te se jako "
                                     "0 (X a Y odd\xECluje TAB).");
    EXPECT_EQ(Column(grid, "X").size(), c.rows);
  }
}

TEST_F(DataFileTest, CancelledGenerationAndNormalisationLeaveTheTableAsItWas)
{
  DATA_TABLE grid;
  ASSERT_EQ(GenerateData(grid, {"y=x", "0", "2", "1"}).Message, "");
  const std::string before = TableText(grid);
  CANCEL cancel = true;
  for (const DATA_SOURCE &source :
       {DATA_SOURCE{"y=x*x", "0", "5", "1"}, DATA_SOURCE{"file=" + Write("d.txt", "1\t2\n")}}) {
    const GENERATION_RESULT result = GenerateData(grid, source, {}, &cancel);
    EXPECT_TRUE(result.Cancelled && result.TableKept) << source.Formula;
    EXPECT_EQ(result.Message, "");
    EXPECT_EQ(TableText(grid), before) << source.Formula;
  }
  EXPECT_FALSE(NormalizeTable(grid, &cancel));
  EXPECT_EQ(TableText(grid), before);
  cancel = false;
  EXPECT_TRUE(NormalizeTable(grid, &cancel));
  EXPECT_EQ(Column(grid, "X norm"), (std::vector<std::string>{"0", "0.5", "1"}));
}

TEST(TableHasData, OnlyTheEmptyDataSetHasNone)
{
  // The table a generation left: a failed formula and an empty file leave the empty data set.
  DATA_TABLE grid;
  EXPECT_FALSE(TableHasData(grid));
  GenerateData(grid, {"y=sin(x", "0", "1", "0.5"});
  EXPECT_FALSE(TableHasData(grid));
  NormalizeTable(grid); // its normalised cells read 0, yet it has no data
  EXPECT_FALSE(TableHasData(grid));

  // One point is data, even at 0, and so is a point with only X or only Y.
  GenerateData(grid, {"y=0", "0", "0", "1"});
  EXPECT_TRUE(TableHasData(grid));
  for (const char *header : {"X", "Y"}) {
    grid.Clear();
    grid.SetNumber(grid.FindHeader(header), 1, 0);
    EXPECT_TRUE(TableHasData(grid)) << header;
  }
  // Or a second row, whatever the first holds.
  grid.Clear();
  grid.AddRow();
  EXPECT_TRUE(TableHasData(grid));
}

TEST_F(DataFileTest, NameGoesThroughTheConverterUnchanged)
{
  Write(" d\xE1ta.txt", "4\t5\n");
  std::vector<std::string> asked;
  auto inFolder = [&](const std::string &name) {
    asked.push_back(name);
    return (Folder / name).string();
  };
  DATA_TABLE grid;
  // Everything after "file=" is the name, the blank included.
  EXPECT_EQ(GenerateData(grid, {"file= d\xE1ta.txt", "0", "1", "1"}, inFolder).Message, "");
  EXPECT_EQ(asked, std::vector<std::string>{" d\xE1ta.txt"});
  EXPECT_EQ(Column(grid, "X"), std::vector<std::string>{"4"});

  // The message names the file as the formula does, not as the converter does.
  EXPECT_EQ(GenerateData(grid, {"file=d\xE1ta.txt", "0", "1", "1"}, inFolder).Message,
            "Nelze otev\xF8\xEDt soubor 'd\xE1ta.txt'.");
  EXPECT_EQ(Column(grid, "X"), std::vector<std::string>{"4"});
}

TEST_F(DataFileTest, KeepsTheFirstMillionLines)
{
  std::string bytes;
  for (int i = 1; i <= MaxDataPoints + 2; ++i)
    bytes += std::to_string(i) + "\t1\n\n";
  DATA_TABLE grid;
  const GENERATION_RESULT result = Load(grid, bytes);
  EXPECT_EQ(result.Message, TooManyPointsMessage);
  ASSERT_EQ(grid.RowCount(), MaxDataPoints + 1);
  EXPECT_EQ(grid.Cells(0, MaxDataPoints), std::to_string(MaxDataPoints));

  // Exactly the limit, followed by empty lines, is no error.
  bytes.clear();
  for (int i = 1; i <= MaxDataPoints; ++i)
    bytes += "1\t2\n";
  EXPECT_EQ(Load(grid, bytes + "\n\n").Message, "");
  EXPECT_EQ(grid.RowCount(), MaxDataPoints + 1);
}

// A data file that cannot be opened (missing, a FIFO that would block the open, /dev/zero that
// never ends, a folder) or that breaks off (/proc/self/mem, whose first page cannot be read; a
// line of over a megabyte, which is no X TAB Y pair, NULs included) leaves the table as it was.
TEST_F(DataFileTest, UnreadableFilesKeepTheTable)
{
  const std::string fifo = (Folder / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string longLine = Write("long.txt", "1\t2\n" + std::string((1 << 20) + 1, '7') + "\n");
  const std::string longNuls = Write("nuls.txt", "1\t2\n" + std::string((1 << 20) + 1, '\0'));
  // 64 GiB of NULs that take no disk: it must break off after its first megabyte.
  const std::string sparseNuls = Write("sparse.txt", "1\t2\n");
  std::filesystem::resize_file(sparseNuls, uintmax_t(64) << 30);
  const std::string cannotOpen = "Nelze otev\xF8\xEDt soubor '",
                    cannotRead = "Nelze na\xE8\xEDst soubor '";
  const struct {
    std::string name, message;
  } cases[] = {
      {(Folder / "missing.txt").string(), cannotOpen},
      {"", cannotOpen},
      {fifo, cannotOpen},
      {"/dev/zero", cannotOpen},
      {Folder.string(), cannotOpen},
      {"/proc/self/mem", cannotRead},
      {longLine, cannotRead},
      {longNuls, cannotRead},
      {sparseNuls, cannotRead},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DATA_TABLE grid;
    ASSERT_EQ(GenerateData(grid, {"y=x", "0", "2", "1"}).Message, "");
    NormalizeTable(grid);
    const DATA_TABLE before = grid;
    const GENERATION_RESULT result = GenerateData(grid, {"file=" + c.name, "0", "1", "1"});
    EXPECT_EQ(result.Message, c.message + c.name + "'.");
    EXPECT_TRUE(result.TableKept);
    ASSERT_EQ(grid.RowCount(), before.RowCount());
    for (int row = 0; row < grid.RowCount(); ++row)
      for (int col = 0; col < grid.ColCount(); ++col)
        EXPECT_EQ(grid.Cells(col, row), before.Cells(col, row));
  }
}

TEST_F(DataFileTest, LineOfAMegabyteStillLoads)
{
  const std::string justFits = Write("fits.txt", "5\t" + std::string((1 << 20) - 2, ' ') + "\n");
  DATA_TABLE grid;
  EXPECT_EQ(GenerateData(grid, {"file=" + justFits, "0", "1", "1"}).Message, "");
  EXPECT_EQ(Column(grid, "X"), std::vector<std::string>{"5"});
}

TEST_F(DataFileTest, ExtremeValuesNormaliseIntoZeroToOne)
{
  struct Case {
    const char *name;
    std::string bytes;
    std::vector<std::string> xNorm;
  } cases[] = {
      {"range past the largest double", "-1e308\t1\n0\t2\n1e308\t3\n", {"0", "0.5", "1"}},
      {"subnormal range", "0\t1\n1e-310\t2\n", {"0", "1"}},
      // The largest doubles are shown with the largest ten digits that read back as finite.
      {"largest doubles", "-1.7976931348623157e308\t0\n1.7976931348623157e308\t0\n", {"0", "1"}},
      {"all beyond 1.79e308", "1.797e308\t0\n1.795e308\t0\n", {"1", "0"}},
      {"tiny next to huge", "1e-300\t0\n1e300\t0\n-1e300\t0\n", {"0.5", "1", "0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DATA_TABLE grid;
    EXPECT_EQ(Load(grid, c.bytes).Message, "");
    NormalizeTable(grid);
    EXPECT_EQ(Column(grid, "X norm"), c.xNorm);
  }
}
