// Evaluation of single expressions: precedence, arithmetic on 15-digit texts, errors with
// their positions, the stack limits and host functions.
#include "Calc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iconv.h>
#include <set>
#include <string>

namespace
{

// The result is compared as text, so formatting counts: "2" and "2.000" are different results.
struct ValueCase {
  std::string expression;
  const char *result;
};

// position counts the characters before the point where evaluation stopped, spaces left out. It
// equals the expression's length when the error shows only at the end.
struct ErrorCase {
  std::string expression;
  int code;
  int position;
};

// Kept as a separate string because a digit written straight after \xA4 in a literal would be read
// as part of the hex escape.
const std::string Round = "\xA4"; // the rounding operator

// GoogleTest builds a new fixture for each test, so variables and host functions set in one test
// do not reach the next. Within a test all expressions share one calc.
class CalcEngine : public ::testing::Test
{
protected:
  CALC calc;

  // Runs the cases in order on the same calc. Checking code and position after a success also
  // proves that an earlier failure was cleared.
  void ExpectValues(std::initializer_list<ValueCase> cases)
  {
    for (const ValueCase &c : cases) {
      EXPECT_EQ(calc.Evaluate(c.expression), c.result) << c.expression;
      EXPECT_EQ(calc.ErrorCode, 0) << c.expression;
      EXPECT_EQ(calc.ErrorPosition, 0) << c.expression;
    }
  }
  // A failure yields an empty text, but an empty text alone proves nothing: ";" and a variable
  // holding "" also give one, with code 0. The code has to be checked too.
  void ExpectErrors(std::initializer_list<ErrorCase> cases)
  {
    for (const ErrorCase &c : cases) {
      EXPECT_EQ(calc.Evaluate(c.expression), "") << c.expression;
      EXPECT_EQ(calc.ErrorCode, c.code) << c.expression;
      EXPECT_EQ(calc.ErrorPosition, c.position) << c.expression;
    }
  }
};

TEST_F(CalcEngine, PrecedenceAndLeftAssociativity)
{
  // "2^3^2" is (2^3)^2 = 64, and the sign binds before the power, so "-2^2" is (-2)^2 = 4.
  // Comparisons yield 1 or 0 and chain: "3>2>1" becomes 1>1, which is 0. "2{5}4" takes the smaller
  // of 2 and 5, then the larger of 2 and 4.
  ExpectValues({
      {"1+2*3", "7"},
      {"(1+2)*3", "9"},
      {"2^3^2", "64"},
      {"-2^2", "4"},
      {"2^10", "1024"},
      {"10-4-3", "3"},
      {"64/4/2", "8"},
      {"1<2<3", "1"},
      {"3>2>1", "0"},
      {"1+2<2+2", "1"},
      {"1|0&0", "0"}, // equal priority, left first
      {"2{5}4", "4"},
      {"1+2{0", "0"}, // '{' binds more weakly than '+'
      {"2*3^2", "18"},
      {"-3+5", "2"},
      {"+5", "5"},
      {"*5", "0"},
      {"((2))", "2"},
      {"()", "0"},
      {"sin(0)^2+cos(0)^2", "1"},
  });
}

TEST_F(CalcEngine, EveryOperationIsRoundedTo15Digits)
{
  // Each intermediate result is cut to 15 digits before the next operator uses it: 1/3 becomes
  // 0.333333333333333, and three times that is 0.999999999999999. Exponent notation starts at 1E15
  // upwards and below 0.0001.
  ExpectValues({
      {"1/3*3", "0.999999999999999"},
      {"1/3", "0.333333333333333"},
      {"2/3", "0.666666666666667"},
      {"0.1+0.2", "0.3"},
      {"1e15-1", "999999999999999"},
      {"1e14*10", "1E15"},
      {"100000*100000*100000*1000000", "1E21"},
      {"1/100000", "1E-5"},
      {"1/10000", "0.0001"},
  });
}

TEST_F(CalcEngine, OperatorArithmetic)
{
  // The remainder takes the divisor's sign: -7\3 is -7 - 3*(-3) = 2. '@' rounds to the nearest
  // multiple with halves going up, so 7.5@5 gives 10 but -7.5@5 gives -5. '%' takes a percentage:
  // 10 percent of 50 is 5. For '&' and '|' a non-zero operand counts as true.
  ExpectValues({
      {"7\\3", "1"},
      {"-7\\3", "2"},
      {"7\\(-3)", "-2"},
      {"7.5\\2", "1.5"},
      {"7@5", "5"},
      {"7.5@5", "10"},
      {"-7.5@5", "-5"},
      {"50%10", "5"},
      {"3{5", "3"},
      {"3}5", "5"},
      {"2<3", "1"},
      {"3<2", "0"},
      {"2>3", "0"},
      {"2<>2", "0"},
      {"2<>3", "1"},
      {"2<=2", "1"},
      {"3<=2", "0"},
      {"2>=2", "1"},
      {"1>=2", "0"},
      {"2=2", "1"},
      {"2=3", "0"},
      {"1&0", "0"},
      {"2&3", "1"},
      {"1|0", "1"},
      {"0|0", "0"},
      {"0^0", "1"},
      {"0^2", "0"},
      {"(-2)^3", "-8"},
      {"(-2)^2", "4"},
      {"2^(-1)", "0.5"},
      {"2^0.5", "1.41421356237309"}, // exp(0.5 ln 2), not sqrt
      {"2*(-3)", "-6"},
      {"-(-3)", "3"},
  });
}

TEST_F(CalcEngine, Functions)
{
  // "pi" multiplies its argument, so without one it works on 0 and gives 0. "int" rounds down,
  // hence -3 for -2.5. "acotg(1)" is the reciprocal of atan(1), 1/0.785398163397448. A function
  // applies before '^', so "sin(1)^2" squares the sine.
  ExpectValues({
      {"sin(1)", "0.841470984807897"},
      {"cos(0)", "1"},
      {"tan(1)", "1.5574077246549"},
      {"cotg(1)", "0.642092615934331"},
      {"exp(1)", "2.71828182845905"},
      {"ln(1)", "0"},
      {"asin(1)", "1.5707963267949"},
      {"acos(1)", "0"},
      {"atan(1)", "0.785398163397448"},
      {"acotg(1)", "1.27323954473516"},
      {"log(100)", "2"},
      {"sqr(4)", "2"},
      {"abs(-2.5)", "2.5"},
      {"int(-2.5)", "-3"},
      {"int(2.5)", "2"},
      {"sinh(1)", "1.1752011936438"},
      {"cosh(0)", "1"},
      {"tanh(1)", "0.761594155955765"},
      {"cotgh(1)", "1.31303528549933"},
      {"pi(1)", "3.14159265358979"},
      {"pi(2)", "6.28318530717959"},
      {"pi", "0"},
      {"2*pi", "0"},
      {"sin.5", "0.479425538604203"},
      {"sin(0.5)*2", "0.958851077208406"},
      {"sin(1)^2", "0.708073418273572"},
      {"sqr(sqr(16))", "2"},
      {"-sin(1)", "-0.841470984807897"},
  });
}

TEST_F(CalcEngine, SqrtIsSqrUnderALongerName)
{
  calc.Vars.SetValue("x", "2");
  calc.Vars.SetValue("negative", "-4");
  for (const char *argument : {"(4)", "(0)", "(2)", "(0.25)", "(1e-300)", "(1e300)", "x", "(x*8)",
                               ".25", "(-1)", "(-1e-300)", "negative", "(-x)^2", "(1/0)"}) {
    const std::string root = calc.Evaluate(std::string("sqr") + argument);
    // Saved now because the next Evaluate overwrites both fields.
    const int code = calc.ErrorCode, position = calc.ErrorPosition;
    EXPECT_EQ(calc.Evaluate(std::string("sqrt") + argument), root) << argument;
    EXPECT_EQ(calc.ErrorCode, code) << argument;
    // An error lies one character further on, past the longer name.
    EXPECT_EQ(calc.ErrorPosition, code ? position + 1 : 0) << argument;
  }
  ExpectValues({{"sqrt(4)", "2"}, {"sqrt(sqr(16))", "2"}});
  ExpectErrors({{"sqrt(-1)", 9, 8}});
}

TEST_F(CalcEngine, RoundingOperatorBindsWeakestAndKeepsItsDecimals)
{
  // The operator takes everything on both sides: "1+2.345" is summed to 3.345 before rounding to
  // 3.3, while "1+1" on the right asks for 2 decimals. Halves go up, so -1.25 becomes -1.2. A
  // fractional count is truncated, 15.9 to 15.
  ExpectValues({
      {"3.14159" + Round + "2", "3.14"},
      {"2" + Round + "3", "2.000"},
      {"2.7" + Round + "0", "3"},
      {"1+2.345" + Round + "1", "3.3"},
      {"2.345" + Round + "1+1", "2.35"},
      {"-1.25" + Round + "1", "-1.2"},
      {"0.5" + Round + "15.9", "0.500000000000000"},
      {"(2" + Round + "3)", "2"},     // the parenthesis normalises
      {"1e15" + Round + "2", "1E15"}, // too large: unchanged
      {"1e-16" + Round + "2", "1E-16"},
      {"0" + Round + "2", "0.00"},
  });
  // The number of decimals must lie between 0 and 15.
  ExpectErrors({
      {"1" + Round + "16", 9, 4},
      {"1" + Round + "(-1)", 9, 6},
  });
}

TEST_F(CalcEngine, VariableTextIsReturnedAsStoredUnlessComputed)
{
  // Stored in a form the calculator would not print itself, so the result shows whether the text
  // was passed through or computed. Parentheses alone are enough to have it computed.
  calc.Vars.SetValue("x", "1e-05");
  calc.Vars.SetValue("blank", "");
  calc.Vars.SetValue("word", "abc");
  ExpectValues({
      {"x", "1e-05"},
      {"(x)", "1E-5"},
      {"x+0", "1E-5"},
      {"x*2", "2E-5"},
      {"blank", ""},
      {"blank+1", "1"},
      {"word*2", "0"},
  });
  // A leftover error code is planted here; an evaluation has to clear it even when it only returns
  // a variable.
  calc.Vars.Error = 12;
  calc.Evaluate("x");
  EXPECT_EQ(calc.Vars.Error, 0);
}

TEST_F(CalcEngine, SyntaxErrorsAtTheOffendingCharacter)
{
  calc.Vars.SetValue("x", "2");
  // The position is the zero-based index of the offending character. An operand may not follow
  // another operand or a closing parenthesis directly, so there is no implied multiplication. The
  // literals with hex escapes are split so that the following 1 stays a separate character.
  ExpectErrors({
      {"", 1, 0},
      {"1.2.3", 1, 3},
      {"9A", 1, 1},
      {"2x", 1, 1},
      {"2(3)", 1, 1},
      {"x(2)", 1, 1},
      {"sin(x)(2)", 1, 6},
      {"1,5", 1, 1},
      {"1!", 1, 1},
      {"#", 1, 0},
      {"1\t+2", 1, 1},
      {"1+\xE1", 1, 2},
      {"x\xE1", 1, 1},
      {"2\xBB"
       "1",
       1, 1}, // the internal symbols are no operator characters
      {"2\xAB"
       "1",
       1, 1},
      {"2\xD7"
       "1",
       1, 1},
      {"2\xAC", 1, 1},
      {"(1)2", 1, 3},
      {"(1)sin(0)", 1, 3},
      {"(1)x", 1, 3},
      {"(1)(2)", 1, 3},
  });
}

TEST_F(CalcEngine, DoubleOperators)
{
  // A sign is accepted at the start or after '(', not after another operator or a function name.
  // "<>" is read as one operator, so in "1<>=2" the fault lies at '=', index 3.
  ExpectErrors({
      {"2*-3", 14, 2},
      {"2^-1", 14, 2},
      {"1+*2", 14, 2},
      {"1+)", 14, 2},
      {"1<>=2", 14, 3},
      {"2*sin-1", 14, 5},
  });
}

TEST_F(CalcEngine, NumberAndNameErrors)
{
  // Names are case sensitive: this variable is distinct from the function sin. "SIN(1)" therefore
  // finds a variable and fails at the parenthesis, while "Sin(1)" matches nothing and fails just
  // past the name.
  calc.Vars.SetValue("SIN", "1");
  ExpectErrors({
      {"1e400", 3, 5},
      {"1+1e+x", 3, 5},
      {"q", 11, 1},
      {"Sin(1)", 11, 3},
      {"2+PI", 11, 4},
      {"SIN(1)", 1, 3}, // a '(' after a variable
  });
}

TEST_F(CalcEngine, ArithmeticErrorsAfterTheOperatorThatApplied)
{
  // An operator is applied only once the next one, a parenthesis or the end has been read. "1/0"
  // thus fails at 3, but "1/0+2" at 4, after the '+'. A negative base needs a whole exponent, so
  // (-8)^(1/3) fails although -8 has a real cube root.
  ExpectErrors({
      {"1/0", 8, 3},
      {"5\\0", 8, 3},
      {"5@0", 8, 3},
      {"1/0+2", 8, 4},
      {"ln(0)", 9, 5},
      {"ln(-1)", 9, 6},
      {"log(-1)", 9, 7},
      {"log(0)", 9, 6},
      {"sqr(-1)", 9, 7},
      {"asin(2)", 9, 7},
      {"acos(-1.5)", 9, 10},
      {"cotg(0)", 9, 7},
      {"0^(-1)", 9, 6},
      {"(-8)^(0.5)", 9, 10},
      {"(-8)^(1/3)", 9, 10},
  });
}

TEST_F(CalcEngine, NonFiniteResultsAreNumericErrors)
{
  calc.Vars.SetValue("huge", "1e400"); // a text beyond the double range
  // The check falls on computed results: 9e307+9e307 is 1.8e308, just beyond the largest double of
  // about 1.797e308. '%' overflows too, since it multiplies its operands.
  ExpectErrors({
      {"exp(1000)", 9, 9},
      {"sinh(1000)", 9, 10},
      {"cosh(-1000)", 9, 11},
      {"10^400", 9, 6},
      {"(-10)^401", 9, 9},
      {"1e300*1e300", 9, 11},
      {"1e307*100+1", 9, 10},
      {"9e307+9e307", 9, 11},
      {"-9e307-9e307", 9, 12},
      {"1e300/1e-300", 9, 12},
      {"1e300\\1e-300", 9, 12},
      {"1e300%1e300", 9, 11},
      {"acotg(0)", 9, 8},
      {"cotgh(0)", 9, 8},
      {"huge*0", 9, 6},
      {"huge+0", 9, 6},
      {"huge" + Round + "2", 9, 6},
      {"rnd(huge)", 9, 9}, // the parenthesis' value is computed, and infinite
  });
  // An infinite operand is acceptable where the result is finite, as in a comparison.
  ExpectValues({
      {"huge", "1e400"}, // not computed: the text as stored
      {"huge>1", "1"},
      {"rnd(1e300)>=0", "1"},
  });
}

TEST_F(CalcEngine, ParenthesisErrorsAndLimits)
{
  ExpectErrors({
      {"(1", 13, 2},
      {"((1)", 13, 4},
      {"1)", 10, 2},
      {"(1))", 10, 4},
  });
  const std::string one = "1";
  // 79 levels fit; 80 leave no room for the operand; 81 leave none for the last '('.
  ExpectValues({{std::string(79, '(') + one + std::string(79, ')'), "1"}});
  // Code 6 is the operand stack and 7 the operator stack. A function name needs an operator entry
  // as well, so "sin" after 80 parentheses fails at 80+3 = 83.
  ExpectErrors({
      {std::string(80, '(') + one + std::string(80, ')'), 6, 81},
      {std::string(81, '(') + one + std::string(81, ')'), 7, 81},
      {std::string(80, '(') + "sin", 7, 83},
  });
}

TEST_F(CalcEngine, StackLimitForOperators)
{
  // Rising priorities keep every entry pending: 1+2*3^... stays on the stack.
  std::string deep = "1";
  for (int i = 0; i < 40; ++i)
    deep = "(" + deep;
  std::string rising = deep + "+2*3^4";
  // 40 parentheses and three operators make 43 entries, within the limit: 1+2*81 = 163.
  EXPECT_EQ(calc.Evaluate(rising + std::string(40, ')')), "163");
  ExpectErrors({
      // 78 parentheses, '+' and '*' are 80 entries when the 3 arrives.
      {std::string(78, '(') + "1+2*3^4", 6, 83},
      // A unary minus after 80 parentheses is the 81st entry.
      {std::string(80, '(') + "-1", 7, 81},
  });
}

TEST_F(CalcEngine, EachEvaluationStartsWithEmptyOperands)
{
  // A failed evaluation leaves operands behind; a function without argument must not see them.
  ExpectErrors({{"1+2/0", 8, 5}});
  // If the 1 left by the failed sum were still there, "pi" would multiply it instead of giving 0.
  ExpectValues({{"pi", "0"}, {"-", "0"}});
  // The division is applied at the first ')', the 13th character, while 5, 6 and 7 are still
  // waiting as operands.
  ExpectErrors({{"5+(6+(7+(8/0)))", 8, 13}});
  ExpectValues({{"((((pi))))", "0"}, {"2*pi", "0"}});
}

TEST_F(CalcEngine, ExpressionEndsAtSemicolon)
{
  // A lone ";" is an empty result without error, unlike the empty expression, which is a syntax
  // error.
  ExpectValues({
      {"1+2;garbage", "3"}, {";", ""}, {";1", ""}, {"1+;", "1"}, // a missing operand reads as 0
  });
  ExpectErrors({{"(1;", 13, 2}, {"(;", 13, 1}});
}

TEST_F(CalcEngine, ErrorPositionsIgnoreSpaces)
{
  ExpectErrors({
      {" 1 / 0 ", 8, 3},
      {"s in(1) ) ", 10, 7},
  });
  // Spaces vanish even inside numbers and names, so "2 3" is the number 23.
  ExpectValues({{"2 3", "23"}, {"s in(0)", "0"}});
}

TEST_F(CalcEngine, RandomStaysBelowItsBound)
{
  std::set<std::string> seen;
  // With even draws each value is expected 100 times; the chance of one missing from 600 is about
  // 10^-47, so the test does not fail by bad luck.
  for (int i = 0; i < 600; ++i) {
    std::string value = calc.Evaluate("rnd(6)");
    ASSERT_EQ(calc.ErrorCode, 0);
    seen.insert(value);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"0", "1", "2", "3", "4", "5"}));
  ExpectValues({{"rnd(0.5)", "0"}, {"rnd(0)", "0"}, {"rnd(-1)", "0"}});
  for (int i = 0; i < 100; ++i) {
    // The two calls draw separately, so each comparison tests its own number. The huge bound below
    // guards against a negative result.
    ASSERT_EQ(calc.Evaluate("rnd(-3)<3&rnd(-3)>=0"), "1");
    ASSERT_EQ(calc.Evaluate("rnd(1e300)>=0"), "1");
  }
}

TEST(RandomBelow, ZeroBoundGivesZeroAndOthersStayInRange)
{
  EXPECT_EQ(RandomBelow(0), 0);
  for (int i = 0; i < 1000; ++i) {
    int value = RandomBelow(1000000000);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 1000000000);
  }
}

TEST_F(CalcEngine, EmptyHostFunctionSlot)
{
  // The argument is evaluated first; the empty slot is reported after the closing parenthesis.
  ExpectErrors({{"use1(1)", 15, 7}, {"2+use3(1)", 15, 9}});
}

TEST_F(CalcEngine, HostFunctionsEvaluateOnTheirOwnLevel)
{
  // Slot 1 serves use2. For 3 the inner expression gives 100+6 = 106, so the outer one is
  // 1+2*106-4 = 209, provided its pending entries survive the nested Evaluate.
  calc.UserFunction[1] = [this](double a) {
    // Another expression with pending entries of its own while the caller's wait.
    calc.Vars.SetValue("a", CALC_VAR::NumberToText(a));
    EXPECT_EQ(calc.Level, 1);
    return CALC_VAR::TextToNumber(calc.Evaluate("100+(a*2)^1"));
  };
  ExpectValues({{"1+2*use2(3)-4", "209"}, {"(1+(2*(use2(3)+1)))", "215"}});
  EXPECT_EQ(calc.Level, 0);
}

TEST_F(CalcEngine, HostFunctionErrorsStopTheCaller)
{
  calc.UserFunction[0] = [this](double) { return CALC_VAR::TextToNumber(calc.Evaluate("1/0")); };
  calc.UserFunction[1] = [](double) { return 1e308 * 10; };
  // The nested code 8 reaches the caller, but with the caller's position: 10, after the '*', not
  // the 3 of "1/0". The second function sets no error; its infinite return value alone gives code
  // 9.
  ExpectErrors({{"2+use1(1)*3", 8, 10}, {"use2(1)", 9, 7}});
  EXPECT_EQ(calc.Level, 0);
}

TEST_F(CalcEngine, NestingStopsAt32Levels)
{
  int deepest = 0;
  calc.UserFunction[0] = [&](double a) {
    deepest = std::max(deepest, calc.Level);
    return CALC_VAR::TextToNumber(calc.Execute("use1(" + CALC_VAR::NumberToText(a + 1) + ")"));
  };
  // The position belongs to the outermost expression, which has 7 characters, although the
  // innermost ones are longer.
  ExpectErrors({{"use1(0)", 16, 7}});
  EXPECT_EQ(deepest, 31);
  EXPECT_EQ(calc.Level, 0);

  // Here a is 0 at level 1 and 30 at level 31, the deepest allowed. The "+0" makes each level
  // carry on with its own text after the nested call returns.
  calc.UserFunction[0] = [&](double a) {
    if (a >= 30)
      return a;
    return CALC_VAR::TextToNumber(calc.Execute("use1(" + CALC_VAR::NumberToText(a + 1) + ")+0"));
  };
  ExpectValues({{"use1(0)", "30"}});
}

// The Windows-1250 bytes of a UTF-8 text.
std::string Windows1250(const std::string &utf8)
{
  // iconv_open takes the target encoding first. It reports failure as -1 cast to iconv_t, not as
  // null.
  iconv_t converter = iconv_open("WINDOWS-1250", "UTF-8");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8;
  // The input size suffices: each character takes one byte in Windows-1250 and at least one in
  // UTF-8.
  std::string out(in.size(), '\0');
  char *inPointer = in.data();
  char *outPointer = out.data();
  size_t inLeft = in.size();
  size_t outLeft = out.size();
  EXPECT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<size_t>(-1));
  iconv_close(converter);
  // outLeft counts the unused bytes. "Dělení" has 8 bytes in UTF-8 and 6 after conversion, so 2
  // are cut off.
  out.resize(out.size() - outLeft);
  return out;
}

TEST(CalcMessages, TextsInWindows1250)
{
  // The index is the error code, so the order must not change; codes 0 and 2 have no text.
  const char *expected[17] = {
      "",
      "Syntax error.",
      "",
      "Chyba v zápisu čísla.",
      "Slovo nezačíná písmenem.",
      "Číslo nezačíná číslicí nebo '.'.",
      "Přetečení numerického zásobníku.",
      "Přetečení operátorového zásobníku.",
      "Dělení nulou.",
      "Numerická chyba.",
      "Málo otevíracích závorek.",
      "Neznámý identifikátor.",
      "Proměnná nenalezena.",
      "Chybí uzavírací závorky.",
      "Dvojitý operátor.",
      "Funkce use# není definovaná.",
      "Příliš mnoho vnoření.",
  };
  for (int code = 0; code < 17; ++code)
    EXPECT_EQ(CalcMessages[code], Windows1250(expected[code])) << code;
}

} // namespace
