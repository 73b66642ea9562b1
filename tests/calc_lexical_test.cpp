// How the calculator reads its input: character classes, the table of names and symbols, and
// the tokens of the scanner.
#include "CalcScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

TEST(CalcLexical, RemoveSpacesDropsOnlyTheSpaceCharacter)
{
  EXPECT_EQ(RemoveSpaces(" y = 2 * x "), "y=2*x");
  // Only the space character goes. A tab or newline survives into the scanner, where a tab comes
  // out as a token of kind Other.
  EXPECT_EQ(RemoveSpaces("a\tb\nc"), "a\tb\nc");
  EXPECT_EQ(RemoveSpaces("   "), "");
}

TEST(CalcLexical, CharacterClassesOverAllBytes)
{
  // The high byte stands last because a hex escape takes in every hex digit that follows it.
  const char *operators = "%&)*+-/<=>@\\^{|}\xA4";
  // The counter is an int since a char could never reach 256, and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool digit = byte >= '0' && byte <= '9';
    const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_';
    // strchr also finds the terminating null, so without the test for 0 the zero byte would count
    // as an operator.
    const bool isOperator = byte != 0 && std::strchr(operators, byte) != nullptr;
    EXPECT_EQ(IsDigit(c), digit) << byte;
    EXPECT_EQ(IsLetter(c), letter) << byte;
    EXPECT_EQ(IsOperatorChar(c), isOperator) << byte;
  }
}

TEST(CalcLexical, FunctionTableInOrderAndCaseSensitive)
{
  // The order is part of the contract: the name at index i must have code i + 1, so "sin" is 1,
  // "sqr" is 12 and "pi" is 23. A name inserted in the middle would shift every code after it.
  const char *names[] = {"sin",  "cos",   "tan", "cotg", "exp",  "ln",   "asin", "acos",
                         "atan", "acotg", "log", "sqr",  "abs",  "int",  "sinh", "cosh",
                         "tanh", "cotgh", "rnd", "use1", "use2", "use3", "pi"};
  for (int i = 0; i < 23; ++i) {
    const CALC_OPERATION *function = FindOperation(names[i], 1);
    ASSERT_NE(function, nullptr) << names[i];
    EXPECT_EQ(function->Code, i + 1) << names[i];
  }
  // "sqrt" is a second name of "sqr", with its code.
  const CALC_OPERATION *sqrt = FindOperation("sqrt", 1);
  ASSERT_NE(sqrt, nullptr);
  EXPECT_EQ(sqrt->Code, 12);
  // Near misses: other case, a prefix, an extra character and the empty name. The lookup has to
  // match the whole name exactly.
  for (const char *name : {"SIN", "Sin", "sin2", "PI", "pi2", "", "si", "use4", "Sqrt", "sqrt2"})
    EXPECT_EQ(FindOperation(name, 1), nullptr) << name;
}

TEST(CalcLexical, OperatorTableCodesAndPriorities)
{
  // A higher priority binds tighter: "*" at 252 goes before "+" at 251, and "^" at 253 before
  // both. "-" is listed twice, and the arity alone separates code 240 from 247.
  struct Row {
    const char *symbol;
    int arity, code, priority;
  } rows[] = {{"<>", 2, 226, 249}, {"\xA4", 2, 227, 200}, {"\\", 2, 228, 252}, {"@", 2, 229, 252},
              {"%", 2, 230, 252},  {"|", 2, 231, 248},    {"&", 2, 232, 248},  {">=", 2, 233, 249},
              {"<=", 2, 234, 249}, {">", 2, 235, 249},    {"<", 2, 236, 249},  {"=", 2, 237, 249},
              {"}", 2, 238, 250},  {"{", 2, 239, 250},    {"-", 2, 240, 251},  {"+", 2, 241, 251},
              {"*", 2, 242, 252},  {"/", 2, 243, 252},    {"^", 2, 244, 253},  {"-", 1, 247, 254}};
  for (const Row &row : rows) {
    const CALC_OPERATION *operation = FindOperation(row.symbol, row.arity);
    ASSERT_NE(operation, nullptr) << row.symbol;
    EXPECT_EQ(operation->Code, row.code) << row.symbol;
    EXPECT_EQ(operation->Priority, row.priority) << row.symbol;
  }
  EXPECT_EQ(FindOperation("+", 1), nullptr); // the only unary operator is '-'
  // The arity is part of the key, so a known name asked for with the wrong arity is not found.
  EXPECT_EQ(FindOperation("sin", 2), nullptr);
}

struct TokenCase {
  const char *text;
  int start;
  CALC_TOKEN::KIND kind;
  const char *token; // Number: its normalised text ("" when invalid); else the symbol
  bool valid;
  // Counted from the beginning of the text, not from start, and exclusive: "12" in "x+12*" starts
  // at 2 and ends at 4.
  int end; // where the token ends
};

TEST(CalcLexical, NumberTokensNormaliseOrRejectTheExponent)
{
  const auto Number = CALC_TOKEN::Number;
  // The exponent is limited both in size and in digits: 1e307 passes and 1e308 fails, while
  // "1E+007" passes with three digits and "1e0001" fails with four, although it means 10. A
  // rejected number still consumes its exponent part, so "2*1e+x" read from 2 ends at 5, just
  // before the x. Long mantissas are rounded to 15 significant digits.
  const TokenCase cases[] = {
      {"0.1", 0, Number, "0.1", true, 3},
      {"1.50", 0, Number, "1.5", true, 4},
      {"00", 0, Number, "0", true, 2},
      {"007", 0, Number, "7", true, 3},
      {".", 0, Number, "0", true, 1},
      {"1.", 0, Number, "1", true, 2},
      {".5", 0, Number, "0.5", true, 2},
      {"2.5E+3", 0, Number, "2500", true, 6},
      {"123456789012345678", 0, Number, "1.23456789012346E17", true, 18},
      {"1.2.3", 0, Number, "1.2", true, 3},
      {"9A", 0, Number, "9", true, 1},
      {"x+12*", 2, Number, "12", true, 4},
      {"1e307", 0, Number, "1E307", true, 5},
      {"1E+007", 0, Number, "10000000", true, 6},
      {"1e-307", 0, Number, "1E-307", true, 6},
      {"1e-3x", 0, Number, "0.001", true, 4},
      {"1e400", 0, Number, "", false, 5},
      {"1e-400", 0, Number, "", false, 6},
      {"1e308", 0, Number, "", false, 5},
      {"1e-308", 0, Number, "", false, 6},
      {"1e0001", 0, Number, "", false, 6},
      {"1e", 0, Number, "", false, 2},
      {"1e+", 0, Number, "", false, 3},
      {"1E1234", 0, Number, "", false, 6},
      {"2*1e+x", 2, Number, "", false, 5},
      // A mantissa too long for the exponent's limit to keep it finite.
      {"99e307", 0, Number, "", false, 6},
  };
  for (const TokenCase &c : cases) {
    const CALC_TOKEN token = CALC_SCANNER(c.text, c.start).Next();
    EXPECT_EQ(token.Kind, c.kind) << c.text;
    EXPECT_EQ(token.Normal, c.token) << c.text;
    EXPECT_EQ(token.Valid, c.valid) << c.text;
    EXPECT_EQ(token.From, c.start) << c.text;
    EXPECT_EQ(token.To, c.end) << c.text;
    // An invalid number has an empty text, for which std::stod would throw. For a valid one the
    // value must be that of the normalised text, so digits lost in rounding are missing from Value
    // too.
    if (c.valid) {
      EXPECT_EQ(token.Value, std::stod(c.token)) << c.text;
    }
  }
}

TEST(CalcLexical, OtherTokensAndWhereTheyEnd)
{
  using T = CALC_TOKEN;
  // The longest operator wins, and only in its own spelling: ">=" is one token, but "=>" gives "="
  // and ends after it. An End has no width: at the ";" of "1;2" it starts and ends at 1. Strings
  // are split after a hex escape where the next character would be read as another hex digit.
  const TokenCase cases[] = {
      {"x_1+2", 0, T::Name, "x_1", true, 3},
      {"_a", 0, T::Name, "_a", true, 2},
      {"A9", 0, T::Name, "A9", true, 2},
      {"2*sin(x)", 2, T::Name, "sin", true, 5},
      {"ab\xE1"
       "c",
       0, T::Name, "ab", true, 2}, // accented letters are no letters
      {"\xE1", 0, T::Other, "\xE1", true, 1},
      {"\xBB", 0, T::Other, "\xBB", true, 1},
      {"#", 0, T::Other, "#", true, 1},
      {"\t+", 0, T::Other, "\t", true, 1},
      {"(1", 0, T::Open, "(", true, 1},
      {"1)", 1, T::Close, ")", true, 2},
      {"-1", 0, T::Operator, "-", true, 1},
      {"1>=2", 1, T::Operator, ">=", true, 3},
      {"1<=2", 1, T::Operator, "<=", true, 3},
      {"1<>2", 1, T::Operator, "<>", true, 3},
      {"1=>2", 1, T::Operator, "=", true, 2},
      {"1><2", 1, T::Operator, ">", true, 2},
      {"<>=", 0, T::Operator, "<>", true, 2},
      {"\xA4"
       "2",
       0, T::Operator, "\xA4", true, 1},
      {"1;2", 1, T::End, "", true, 1},
      {"12", 2, T::End, "", true, 2},
      {"", 0, T::End, "", true, 0},
  };
  for (const TokenCase &c : cases) {
    const CALC_TOKEN token = CALC_SCANNER(c.text, c.start).Next();
    EXPECT_EQ(token.Kind, c.kind) << c.text;
    EXPECT_EQ(token.Symbol, c.token) << c.text;
    EXPECT_EQ(token.From, c.start) << c.text;
    EXPECT_EQ(token.To, c.end) << c.text;
  }
}

TEST(CalcLexical, ScannerWalksAnExpressionAndStopsAtItsEnd)
{
  CALC_SCANNER scanner("sin(x1)*-2.50;y");
  std::string seen;
  // Numbers are shown by their normalised text, so 2.50 appears as 2.5, and the minus before it
  // stays a token of its own.
  for (CALC_TOKEN token = scanner.Next(); token.Kind != CALC_TOKEN::End; token = scanner.Next())
    seen += (token.Kind == CALC_TOKEN::Number ? token.Normal : std::string(token.Symbol)) + " ";
  EXPECT_EQ(seen, "sin ( x1 ) * - 2.5 ");
  // The scanner stays at the ";", so further calls keep returning End and the y behind it is never
  // reached.
  EXPECT_EQ(scanner.Next().Kind, CALC_TOKEN::End); // an End is not passed
}

} // namespace
