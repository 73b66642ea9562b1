#include "Fields.h"
#include "Texts.h"

#include <gtest/gtest.h>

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
      {"abcdef;g", ';', 1, "g", 7},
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
      {"\"a\"\"b\";c", ';', 0, "a\"b", 1},     // doubled quote inside a quoted field
      {"\"a\"\"\"\"b\"", ';', 0, "a\"\"b", 1}, // two doubled quotes in a row
      {"a\"\"b;c", ';', 0, "a\"b", 0},         // collapsed in an unquoted field too
      {"\"a;b;c", ';', 0, "\"a;b;c", 0},       // unclosed quote: the rest is one field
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

// GetField and SetField read a text up to its first NUL; what SetField writes ends there too.
TEST(Fields, TextsEndAtTheirFirstNul)
{
  using namespace std::string_literals;
  std::string field;
  EXPECT_EQ(GetField("a;b\0;c"s, ';', field, 1), 2);
  EXPECT_EQ(field, "b");
  EXPECT_EQ(GetField("a;b\0;c"s, ';', field, 2), 3);
  EXPECT_EQ(field, "");

  std::string line = "A;B\0;C"s;
  EXPECT_EQ(SetField(line, ';', "X\0Y"s, 2), 0);
  EXPECT_EQ(line, "A;B;X");
  line = "A;B";
  EXPECT_EQ(SetField(line, '\0', "X", 1), 0); // the separators written end the line
  EXPECT_EQ(line, "A;B");
  line = "A;B";
  EXPECT_EQ(SetField(line, ';', "x;y", 1, '\0'), 0); // and so do quotes, before the trim
  EXPECT_EQ(line, "A");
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
      {"A;B", 5, "", "A;B"},   // empty fields past the end leave nothing
      {"A;B;", 0, "", ";B"},   // a leading empty field keeps its separator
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

TEST(Trim, TakesOffEveryByteUpToSpaceAtBothEnds)
{
  struct Case {
    std::string text, result;
  };
  const Case cases[] = {
      {" \t12 \r\n", "12"},
      {std::string(1, '\0') + "\x01\x1A\x1F x\v\f", "x"}, // every control character is a blank
      {"a b\tc", "a b\tc"},                               // blanks inside stay
      {"\x7F\xA0x\xA0", "\x7F\xA0x\xA0"},                 // DEL and the no-break space are not
      {"  ", ""},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Trim(c.text), c.result) << c.text;
}

} // namespace
