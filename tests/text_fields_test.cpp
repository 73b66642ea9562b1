#include "Fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

struct GetCase {
  std::string text;
  char separator;
  int index;
  std::string field;
  int start;
};

TEST(GetField, ReadsFieldsAndStartPositions)
{
  const GetCase cases[] = {
      {"a;b;c", ';', 0, "a", 0},
      {"a;b;c", ';', 1, "b", 2},
      {"a;b;c", ';', 2, "c", 4},
      {"a;b;c", ';', 3, "", 5}, // past the last field: empty at the text's end
      {"a;b;c", ';', 7, "", 5},
      {"", ';', 0, "", 0},
      {"", ';', 1, "", 0},
      {"a;;c", ';', 1, "", 2},
      {"a;b;", ';', 2, "", 4},
      {";", ';', 0, "", 0},
      {"\"x;y\";z", ';', 0, "x;y", 1}, // quotes stripped, start after the opening one
      {"\"x;y\";z", ';', 1, "z", 6},
      {"\"\"", ';', 0, "", 1},
      {"\"", ';', 0, "\"", 0},
      {"\"\"\"", ';', 0, "\"", 1},
      {"\"a\"\"b\";c", ';', 0, "a\"b", 1}, // doubled quote inside a quoted field
      {"a\"\"b;c", ';', 0, "a\"b", 0},     // collapsed in an unquoted field too
      {"\"a;b;c", ';', 0, "\"a;b;c", 0},   // unclosed quote: the rest is one field
      {"\"a;b;c", ';', 1, "", 6},
      {"a\"b;c\"d;e", ';', 0, "a\"b;c\"d", 0}, // a quote mid-field flips the state too
      {"a\"b;c\"d;e", ';', 1, "e", 8},
      {"\"a;b", ';', 0, "\"a;b", 0}, // lone quote at the start is kept
      {"a\";b", ';', 0, "a\";b", 0},
      {"1-8-1", '-', 0, "1", 0},
      {"1-8-1", '-', 1, "8", 2},
      {"1-8-1", '-', 2, "1", 4},
      {"1-8-1", '-', 3, "", 5},
      {"1.5\t2,5", '\t', 1, "2,5", 4},
      {"\"1.5\"\t\"2\"", '\t', 1, "2", 7},
      {"\xEC\x9A\xE8;\xF8\xBE", ';', 1, "\xF8\xBE", 4}, // Windows-1250 bytes pass through
  };
  for (const GetCase &c : cases) {
    std::string field = "old";
    int start = GetField(c.text, c.separator, field, c.index);
    EXPECT_EQ(field, c.field) << c.text << " #" << c.index;
    EXPECT_EQ(start, c.start) << c.text << " #" << c.index;
  }
}

TEST(GetField, NegativeIndexGivesEmptyField)
{
  std::string field = "old";
  EXPECT_EQ(GetField("a;b", ';', field, -1), 0);
  EXPECT_EQ(field, "");
}

TEST(GetField, OtherQuoteCharacter)
{
  std::string field;
  EXPECT_EQ(GetField("'a-b'-c", '-', field, 0, '\''), 1);
  EXPECT_EQ(field, "a-b");
  GetField("\"a-b\"-c", '-', field, 0, '\'');
  EXPECT_EQ(field, "\"a");
}

// The buffer layer: a buffer with guard bytes after the given size shows any write past it.
struct GuardedBuffer {
  char bytes[32];
  GuardedBuffer() { std::memset(bytes, '#', sizeof bytes); }
  bool GuardIntact(int size) const
  {
    for (int i = size; i < static_cast<int>(sizeof bytes); ++i)
      if (bytes[i] != '#')
        return false;
    return true;
  }
};

TEST(GetFieldBuf, CutsToSizeAndNeverWritesPastIt)
{
  struct Case {
    const char *text;
    int index;
    int size;
    const char *field;
  };
  const Case cases[] = {
      {"abcdef;g", 0, 7, "abcdef"},
      {"abcdef;g", 0, 6, "abcde"},
      {"abcdef;g", 0, 2, "a"},
      {"abcdef;g", 0, 1, ""},
      {"abcdef;g", 1, 2, "g"},
      {"\"a\"\"\"\"b\"", 0, 3, "a\""}, // collapsed before cutting
      {"\"a\"\"\"\"b\"", 0, 4, "a\"\""},
  };
  for (const Case &c : cases) {
    GuardedBuffer buffer;
    GetFieldBuf(c.text, ';', buffer.bytes, c.index, c.size, '"');
    EXPECT_STREQ(buffer.bytes, c.field) << c.text << " size " << c.size;
    EXPECT_TRUE(buffer.GuardIntact(c.size)) << c.text << " size " << c.size;
  }
}

TEST(GetFieldBuf, BadArgumentsGiveEmptyBufferAndZero)
{
  GuardedBuffer buffer;
  EXPECT_EQ(GetFieldBuf("a;b", ';', buffer.bytes, -1, 10, '"'), 0);
  EXPECT_STREQ(buffer.bytes, "");

  GuardedBuffer missingText;
  EXPECT_EQ(GetFieldBuf(nullptr, ';', missingText.bytes, 0, 10, '"'), 0);
  EXPECT_STREQ(missingText.bytes, "");

  GuardedBuffer noRoom;
  EXPECT_EQ(GetFieldBuf("a;b", ';', noRoom.bytes, 1, 0, '"'), 0);
  EXPECT_TRUE(noRoom.GuardIntact(0));
  EXPECT_EQ(GetFieldBuf("a;b", ';', noRoom.bytes, 1, -5, '"'), 0);
  EXPECT_TRUE(noRoom.GuardIntact(0));

  EXPECT_EQ(GetFieldBuf("a;b", ';', nullptr, 1, 10, '"'), 0);
}

TEST(QuoteField, QuotesOnlyWhenNeeded)
{
  struct Case {
    std::string value, stored;
  };
  const Case cases[] = {
      {"", ""},           {"abc", "abc"},
      {"a;b", "\"a;b\""}, {"a\"b", "\"a\"\"b\""},
      {"\"", "\"\"\"\""}, {"\"a;b\"", "\"\"\"a;b\"\"\""},
      {";", "\";\""},     {"a,b", "a,b"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(QuoteField(c.value, ';'), c.stored) << c.value;
}

TEST(SetField, ReplacesAndExtendsFields)
{
  struct Case {
    std::string before;
    int index;
    std::string value;
    std::string after;
  };
  const Case cases[] = {
      {"", 0, "A", "A"},
      {"", 2, "A", ";;A"},
      {"A;B;C", 0, "X", "X;B;C"},
      {"A;B;C", 1, "X", "A;X;C"},
      {"A;B;C", 2, "X", "A;B;X"},
      {"A;B;C", 3, "X", "A;B;C;X"},
      {"A;B;C", 4, "X", "A;B;C;;X"},
      {"A;B;C", 2, "", "A;B"}, // the trailing separator is trimmed
      {"A;;", 0, "", ""},      // only separators left: empty
      {"A;;C", 2, "", "A"},
      {"A;B;C", 1, "x;y", "A;\"x;y\";C"},
      {"A;B;C", 1, "say \"hi\"", "A;\"say \"\"hi\"\"\";C"},
      {"\"a;b\";C", 1, "X", "\"a;b\";X"}, // a quoted field keeps its separator
      {"\"a;b\";C", 0, "X", "X;C"},
      {"A;\"unclosed;C", 2, "X", "A;\"unclosed;C;X"}, // the unclosed quote hides ";C"
  };
  for (const Case &c : cases) {
    std::string line = c.before;
    EXPECT_EQ(SetField(line, ';', c.value, c.index), 0) << c.before << " #" << c.index;
    EXPECT_EQ(line, c.after) << c.before << " #" << c.index << " = " << c.value;
  }
}

TEST(SetField, NegativeIndexLeavesLine)
{
  std::string line = "A;B";
  EXPECT_EQ(SetField(line, ';', "X", -1), -1);
  EXPECT_EQ(line, "A;B");
}

TEST(SetField, ValuesReadBackUnchanged)
{
  const std::string values[] = {"",    "plain", "a;b",   "\"",        "\"\"",    "\"a;b\"",
                                ";;;", "x\"y",  "\"a\"", "tab\there", "\xE8\xE1"};
  for (const std::string &value : values) {
    for (int index = 0; index < 5; ++index) {
      std::string line = "n;\"q;r\";;last";
      ASSERT_EQ(SetField(line, ';', value, index), 0);
      std::string field;
      GetField(line, ';', field, index);
      EXPECT_EQ(field, value) << line;
      if (index != 3) {
        GetField(line, ';', field, 3);
        EXPECT_EQ(field, "last") << line;
      }
    }
  }
}

TEST(SetFieldBuf, RefusesWhatDoesNotFit)
{
  char line[32] = "A;B;C";
  EXPECT_EQ(SetFieldBuf(line, ';', "XYZ", 1, 7, '"', true), -2); // "A;XYZ;C" needs 8 bytes
  EXPECT_STREQ(line, "A;B;C");
  EXPECT_EQ(SetFieldBuf(line, ';', "XY", 1, 7, '"', true), 0);
  EXPECT_STREQ(line, "A;XY;C");

  GuardedBuffer exact;
  std::strcpy(exact.bytes, "A");
  EXPECT_EQ(SetFieldBuf(exact.bytes, ';', "B", 1, 4, '"', true), 0);
  EXPECT_STREQ(exact.bytes, "A;B");
  EXPECT_TRUE(exact.GuardIntact(4));
}

TEST(SetFieldBuf, TrimFlagAndBadArguments)
{
  char line[32] = "A;B;C";
  EXPECT_EQ(SetFieldBuf(line, ';', "", 2, sizeof line, '"', false), 0);
  EXPECT_STREQ(line, "A;B;");
  EXPECT_EQ(SetFieldBuf(line, ';', "", 5, sizeof line, '"', false), 0);
  EXPECT_STREQ(line, "A;B;;;;");
  EXPECT_EQ(SetFieldBuf(line, ';', "", 0, sizeof line, '"', true), 0);
  EXPECT_STREQ(line, ";B");

  char kept[16] = "A;B";
  EXPECT_EQ(SetFieldBuf(kept, ';', "X", -1, sizeof kept, '"', true), -1);
  EXPECT_EQ(SetFieldBuf(kept, ';', "X", 0, 0, '"', true), -1);
  EXPECT_EQ(SetFieldBuf(kept, ';', nullptr, 0, sizeof kept, '"', true), -1);
  EXPECT_EQ(SetFieldBuf(nullptr, ';', "X", 0, sizeof kept, '"', true), -1);
  EXPECT_STREQ(kept, "A;B");
}

TEST(ReplaceAll, LeftToRightWithoutOverlap)
{
  struct Case {
    std::string text, from, to, result;
  };
  const Case cases[] = {
      {"1,5", ",", ".", "1.5"}, {"a,b,,c", ",", ".", "a.b..c"},
      {"aaa", "aa", "b", "ba"}, {"aa", "a", "aa", "aaaa"}, // the new text is not searched again
      {"abc", "x", "y", "abc"}, {"", "a", "b", ""},
      {"abc", "", "x", "abc"}, // an empty old text matches nothing
      {"Abc", "a", "x", "Abc"}, {"abcabc", "abc", "", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result) << c.text;
}

} // namespace
