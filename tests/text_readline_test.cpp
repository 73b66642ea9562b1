#include "LineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Every ReadLine result up to and including the first -1 or -2, as "text", "-1" or "-2".
std::vector<std::string> ReadAll(BufferedFile &file, size_t maxLength = std::string().max_size())
{
  std::vector<std::string> results;
  std::string line;
  for (;;) {
    const ptrdiff_t count = ReadLine(file, line, maxLength);
    if (count < 0) {
      results.push_back(std::to_string(count));
      return results;
    }
    EXPECT_EQ(count, static_cast<ptrdiff_t>(line.size()));
    results.push_back(line);
  }
}

std::vector<std::string> ReadAllBytes(const std::string &bytes,
                                      size_t maxLength = std::string().max_size())
{
  BufferedFile file;
  file.OpenBytes(bytes);
  return ReadAll(file, maxLength);
}

using Lines = std::vector<std::string>;

TEST(ReadLine, LineEndsFromBytes)
{
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"a\r\nb\n\nc", {"a", "b", "", "c", "-1"}},
      {"abc", {"abc", "-1"}},
      {"", {"-1"}},
      {"a\n", {"a", "-1"}},
      {"a\r", {"a", "-1"}},
      {"\n", {"", "-1"}},
      {"a\rb", {"a", "b", "-1"}},
      {"a\r\rb", {"a", "", "b", "-1"}},
      {"a\n\rb", {"a", "b", "-1"}},
      {"a\n\r\nb", {"a", "", "b", "-1"}},
      {"a\r\n\r\n", {"a", "", "-1"}},
      {"\r\n\r\n", {"", "", "-1"}},
      {std::string("\0a\0b\0\n\0", 7), {"ab", "-1"}},
      {std::string("\0\0", 2), {"-1"}}, // nothing stored: the end
      {std::string("\0\n", 2), {"", "-1"}},
      {std::string("a\r\0\nb", 5), {"a", "", "b", "-1"}}, // the NUL breaks the CR LF pair
      {"1.5\t2\r\n3\t4\r\n", {"1.5\t2", "3\t4", "-1"}},
      {"\xE8\xFF\x80\n", {"\xE8\xFF\x80", "-1"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ReadAllBytes(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(ReadLine, StaysAtEnd)
{
  BufferedFile file;
  file.OpenBytes("x");
  std::string line;
  EXPECT_EQ(ReadLine(file, line), 1);
  EXPECT_EQ(ReadLine(file, line), -1);
  EXPECT_EQ(line, "");
  EXPECT_EQ(ReadLine(file, line), -1);
}

TEST(BufferedFile, UnopenedAndMissingFiles)
{
  BufferedFile file;
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.ReadByte(), -1);
  EXPECT_FALSE(file.Open("/nonexistent/folder/data.txt"));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Open(std::filesystem::temp_directory_path().string())); // a folder
  EXPECT_FALSE(file.IsOpen());
  std::string line;
  EXPECT_EQ(ReadLine(file, line), -1);
  file.OpenBytes("ab");
  EXPECT_TRUE(file.IsOpen());
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.ReadByte(), -1);
}

// A real file, so that the reads go through the block buffer and its refills.
class ReadLineFile : public testing::Test
{
protected:
  std::filesystem::path Path;
  void SetUp() override
  {
    Path = std::filesystem::temp_directory_path() /
           ("nilo_readline_" + std::to_string(getpid()) + ".txt");
  }
  void TearDown() override { std::filesystem::remove(Path); }
  Lines ReadFile(const std::string &bytes)
  {
    {
      std::ofstream out(Path, std::ios::binary);
      out << bytes;
    }
    BufferedFile file;
    EXPECT_TRUE(file.Open(Path.string()));
    return ReadAll(file);
  }
};

TEST_F(ReadLineFile, LineLongerThanBlock)
{
  std::string longLine(3 * BufferedFile::BlockSize + 17, 'x');
  for (size_t i = 0; i < longLine.size(); i += 7)
    longLine[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(ReadFile(longLine + "\r\nend\n"), (Lines{longLine, "end", "-1"}));
}

TEST_F(ReadLineFile, LineEndsAcrossBlockBoundary)
{
  // The line end's first byte sits at every position around the end of the first block,
  // so that the look-ahead byte and the step back fall on both sides of a refill.
  const std::string ends[] = {"\r\n", "\n\r", "\r\r", "\n\n", "\r", "\n"};
  for (const std::string &end : ends) {
    for (size_t length = BufferedFile::BlockSize - 2; length <= BufferedFile::BlockSize + 1;
         ++length) {
      std::string first(length, 'a');
      Lines expected{first};
      if (end == "\r\r" || end == "\n\n")
        expected.push_back("");
      expected.insert(expected.end(), {"b", "-1"});
      EXPECT_EQ(ReadFile(first + end + "b"), expected)
          << testing::PrintToString(end) << " after " << length;
    }
  }
}

TEST_F(ReadLineFile, ManyLinesMatchTheirText)
{
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 30000; ++i) {
    expected.push_back(std::to_string(i) + "\t" + std::to_string(i * 0.5));
    bytes += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\n\r");
  }
  expected.push_back("-1");
  EXPECT_EQ(ReadFile(bytes), expected);
}

} // namespace

TEST(BufferedFile, OnlyRegularFilesOpen)
{
  // A FIFO without a writer would block the open; /dev/zero and /dev/urandom never end.
  const std::string fifo =
      std::filesystem::temp_directory_path().string() + "/nilo_fifo_" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  BufferedFile file;
  for (const std::string &name : {fifo, std::string("/dev/zero"), std::string("/dev/urandom")}) {
    EXPECT_FALSE(file.Open(name)) << name;
    EXPECT_FALSE(file.IsOpen()) << name;
  }
  std::filesystem::remove(fifo);
}

TEST(ReadLine, ReadErrorsAreNoEnd)
{
  // /proc/self/mem opens as a regular file, but its first page cannot be read.
  BufferedFile file;
  ASSERT_TRUE(file.Open("/proc/self/mem"));
  EXPECT_EQ(ReadAll(file), Lines({"-2"}));
  EXPECT_TRUE(file.Failed());
  file.OpenBytes("abc"); // a file opened anew has not failed
  EXPECT_FALSE(file.Failed());
}

TEST(ReadLine, LinesPastTheLimitBreakOffNulsIncluded)
{
  // A limit of 4 bytes: the lines before a longer one come out whole, then -2. The NULs a line
  // skips count towards the limit, so that a run of NULs breaks off as a long line does.
  struct Case {
    std::string bytes;
    Lines results;
  };
  const Case cases[] = {
      {"abc\nabcde\nx", {"abc", "-2"}},
      {"abcd\r\nx", {"abcd", "x", "-1"}}, // exactly the limit
      {std::string("a\0b\0\nx\0", 7), {"ab", "x", "-1"}},
      {std::string("ab\0\0\0\nx", 7), {"-2"}},
      {std::string("\0\0\0\0", 4), {"-1"}}, // nothing stored: the end
      {std::string("\0\0\0\0\0", 5), {"-2"}},
      {std::string("\0\0\0\0\r\n\0\0\0\0\nab", 14), {"", "", "ab", "-1"}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ReadAllBytes(c.bytes, 4), c.results) << testing::PrintToString(c.bytes);
}
