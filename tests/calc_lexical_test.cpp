// How the calculator reads its input: character classes, functions, number and name tokens.
#include "Calc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

TEST(CalcLexical, RemoveSpacesDropsOnlyTheSpaceCharacter)
{
  EXPECT_EQ(CALC::RemoveSpaces(" y = 2 * x "), "y=2*x");
  EXPECT_EQ(CALC::RemoveSpaces("a\tb\nc"), "a\tb\nc");
  EXPECT_EQ(CALC::RemoveSpaces("   "), "");
}

TEST(CalcLexical, CharacterClassesOverAllBytes)
{
  const char *operators = "%&)*+-/<=>@\\^{|}\xA4";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool digit = byte >= '0' && byte <= '9';
    const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_';
    const bool isOperator = byte != 0 && std::strchr(operators, byte) != nullptr;
    EXPECT_EQ(CALC::IsNumberStart(c), digit || byte == '.') << byte;
    EXPECT_EQ(CALC::IsLetter(c), letter) << byte;
    EXPECT_EQ(CALC::IsOpenParen(c), byte == '(') << byte;
    EXPECT_EQ(CALC::IsOperatorChar(c), isOperator) << byte;
  }
}

TEST(CalcLexical, FunctionTableInOrderAndCaseSensitive)
{
  const char *names[] = {"sin",  "cos",   "tan", "cotg", "exp",  "ln",   "asin", "acos",
                         "atan", "acotg", "log", "sqr",  "abs",  "int",  "sinh", "cosh",
                         "tanh", "cotgh", "rnd", "use1", "use2", "use3", "pi"};
  for (int i = 0; i < 23; ++i)
    EXPECT_EQ(CALC::FindFunction(names[i]), i + 1) << names[i];
  for (const char *name : {"SIN", "Sin", "sin2", "PI", "pi2", "", "si", "use4", "sqrt"})
    EXPECT_EQ(CALC::FindFunction(name), 0) << name;
}

struct TokenCase {
  const char *text;
  int start;
  const char *token; // "" on error
  int code;          // ErrorCode afterwards
  int errorPosition; // ErrorPosition afterwards
  int positionAfter; // the position the scanner leaves
};

TEST(CalcLexical, ScanNumberNormalisesOrRejectsTheExponent)
{
  const TokenCase cases[] = {
      {"0.1", 0, "0.1", 0, 0, 3},
      {"1.50", 0, "1.5", 0, 0, 4},
      {"00", 0, "0", 0, 0, 2},
      {"007", 0, "7", 0, 0, 3},
      {".", 0, "0", 0, 0, 1},
      {"1.", 0, "1", 0, 0, 2},
      {".5", 0, "0.5", 0, 0, 2},
      {"2.5E+3", 0, "2500", 0, 0, 6},
      {"123456789012345678", 0, "1.23456789012346E17", 0, 0, 18},
      {"1.2.3", 0, "1.2", 0, 0, 3},
      {"9A", 0, "9", 0, 0, 1},
      {"x+12*", 2, "12", 0, 0, 4},
      {"1e307", 0, "1E307", 0, 0, 5},
      {"1E+007", 0, "10000000", 0, 0, 6},
      {"1e-307", 0, "1E-307", 0, 0, 6},
      {"1e-3x", 0, "0.001", 0, 0, 4},
      {"1e400", 0, "", 3, 0, 5},
      {"1e-400", 0, "", 3, 0, 6},
      {"1e308", 0, "", 3, 0, 5},
      {"1e-308", 0, "", 3, 0, 6},
      {"1e0001", 0, "", 3, 0, 6},
      {"1e", 0, "", 3, 0, 2},
      {"1e+", 0, "", 3, 0, 3},
      {"1E1234", 0, "", 3, 0, 6},
      {"2*1e+x", 2, "", 3, 2, 5},
      // A mantissa too long for the exponent's limit to keep it finite.
      {"99e307", 0, "", 3, 0, 6},
      {"a1", 0, "", 5, 0, 0},
      {"-1", 0, "", 5, 0, 0},
      {"12", 2, "", 5, 2, 2},
  };
  for (const TokenCase &c : cases) {
    CALC calc;
    int position = c.start;
    EXPECT_EQ(calc.ScanNumber(c.text, position), c.token) << c.text;
    EXPECT_EQ(calc.ErrorCode, c.code) << c.text;
    EXPECT_EQ(calc.ErrorPosition, c.errorPosition) << c.text;
    EXPECT_EQ(position, c.positionAfter) << c.text;
  }
}

TEST(CalcLexical, ScanNameTakesLettersAndDigits)
{
  const TokenCase cases[] = {
      {"x_1+2", 0, "x_1", 0, 0, 3},
      {"_a", 0, "_a", 0, 0, 2},
      {"A9", 0, "A9", 0, 0, 2},
      {"2*sin(x)", 2, "sin", 0, 0, 5},
      {"ab\xE1"
       "c",
       0, "ab", 0, 0, 2}, // accented letters are no letters
      {"9A", 0, "", 4, 0, 0},
      {"x=(a)", 2, "", 4, 2, 2},
      {"\xC8", 0, "", 4, 0, 0},
      {"", 0, "", 4, 0, 0},
  };
  for (const TokenCase &c : cases) {
    CALC calc;
    int position = c.start;
    EXPECT_EQ(calc.ScanName(c.text, position), c.token) << c.text;
    EXPECT_EQ(calc.ErrorCode, c.code) << c.text;
    EXPECT_EQ(calc.ErrorPosition, c.errorPosition) << c.text;
    EXPECT_EQ(position, c.positionAfter) << c.text;
  }
}

TEST(CalcLexical, ScannersResetAnEarlierError)
{
  CALC calc;
  calc.ErrorCode = 11;
  calc.ErrorPosition = 4;
  int position = 0;
  EXPECT_EQ(calc.ScanName("abc", position), "abc");
  EXPECT_EQ(calc.ErrorCode, 0);
  EXPECT_EQ(calc.ErrorPosition, 0);
}

} // namespace
