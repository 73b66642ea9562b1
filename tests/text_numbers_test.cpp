#include "Numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{

std::string Printf10g(double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

TEST(FormatReal, WritesWhatPrintfWrites)
{
  struct Case {
    double value;
    const char *text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.30000000000000004, "0.3"},
      {1.0, "1"},
      {6.299999999999994, "6.3"},
      {0.0, "0"},
      {-0.0, "-0"},
      {-2.5, "-2.5"},
      {1e-5, "1e-05"},
      {0.0001, "0.0001"},
      {0.00012345678901, "0.000123456789"},
      {1.5e20, "1.5e+20"},
      {1e10, "1e+10"},
      {9999999999.0, "9999999999"},
      {99999999995.0, "1e+11"},
      {12345678901.0, "1.23456789e+10"},
      {1.0 / 3.0, "0.3333333333"},
      {2.0 / 3.0, "0.6666666667"},
      {1e100, "1e+100"},
      {1e-100, "1e-100"},
      {DBL_MAX, "1.797693135e+308"},
      {DBL_MIN, "2.225073859e-308"},
      {5e-324, "4.940656458e-324"},
      {inf, "inf"},
      {-inf, "-inf"},
      {std::nan(""), "nan"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(FormatReal(c.value), c.text);
    EXPECT_EQ(FormatReal(c.value), Printf10g(c.value)) << c.text;
  }
}

TEST(FormatReal, MatchesPrintfOnRandomBitPatterns)
{
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    ASSERT_EQ(FormatReal(value), Printf10g(value)) << bits;
  }
  std::uniform_real_distribution<double> ordinary(-1000.0, 1000.0);
  for (int i = 0; i < 100000; ++i) {
    double value = ordinary(random);
    ASSERT_EQ(FormatReal(value), Printf10g(value));
  }
}

// Texts without an exponent take a shortcut of their own; check it at every decimal magnitude,
// at the edges where the exponent form begins, and on values that lie on or next to a tie of
// the tenth digit.
TEST(FormatReal, MatchesPrintfAcrossFixedMagnitudes)
{
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  for (int exponent = -6; exponent <= 11; ++exponent)
    for (int i = 0; i < 20000; ++i) {
      double value = mantissa(random) * std::pow(10.0, exponent);
      ASSERT_EQ(FormatReal(value), Printf10g(value)) << value;
      ASSERT_EQ(FormatReal(-value), Printf10g(-value)) << value;
    }
  const double edges[] = {1e-4,
                          9.99999999949e-5,
                          9.9999999995e-5,
                          1e10,
                          9999999999.4,
                          9999999999.5,
                          9999999999.6,
                          1234567890.5,
                          1234567891.5,
                          0.00012345678905,
                          2.5,
                          0.1,
                          0.01, // the powers of ten below 1 are not exact doubles
                          0.001,
                          6.299999999999994,
                          99999.80000133287};
  for (double edge : edges)
    for (double value : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e300)})
      EXPECT_EQ(FormatReal(value), Printf10g(value)) << value;
  for (int i = 0; i < 100000; ++i) { // ten digits then exactly a half, where binary allows it
    double value = (double)(random() % 9000000000u + 1000000000u) + 0.5;
    ASSERT_EQ(FormatReal(value / 1024), Printf10g(value / 1024)) << value;
    ASSERT_EQ(FormatReal(value), Printf10g(value)) << value;
  }
}

// An exact tie of the tenth digit at every decimal exponent of the fixed form: (D + 1/2) x
// 10^(E-9) = q x 2^(E-10) for odd q, where q x 5^(9-E) = 2D + 1 (E = 9 is covered above).
TEST(FormatReal, MatchesPrintfOnExactTies)
{
  std::mt19937_64 random(3);
  for (int exponent = -4; exponent <= 8; ++exponent) {
    uint64_t five = 1;
    for (int i = exponent; i < 9; ++i)
      five *= 5;
    const uint64_t low = (2000000000 + five - 1) / five, high = (20000000000 - 1) / five;
    for (int i = 0; i < 2000; ++i) {
      const uint64_t q = (low + random() % (high - low + 1)) | 1;
      if (q > high)
        continue;
      const double value = std::ldexp(double(q), exponent - 10);
      ASSERT_EQ(FormatReal(value), Printf10g(value)) << value;
      ASSERT_EQ(FormatReal(-value), Printf10g(-value)) << value;
      const double next = std::nextafter(value, 1e300), previous = std::nextafter(value, 0.0);
      ASSERT_EQ(FormatReal(next), Printf10g(next)) << next;
      ASSERT_EQ(FormatReal(previous), Printf10g(previous)) << previous;
    }
  }
  EXPECT_EQ(FormatReal(0.00018310546875), "0.0001831054688"); // 3 x 2^-14, a tie going to even
}

TEST(NumberIn, TakesTheLongestDecimalPrefix)
{
  struct Case {
    std::string text;
    double value;
  };
  const Case cases[] = {
      {"", 0.0},
      {"0", 0.0},
      {"1.5", 1.5},
      {"  1.5", 1.5},
      {"\t\r\n\v\f2", 2.0},
      {"+3", 3.0},
      {"-4.25", -4.25},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {".", 0.0},
      {"+", 0.0},
      {"-", 0.0},
      {"+.", 0.0},
      {".e5", 0.0},
      {"1e5", 1e5},
      {"1E-2x", 0.01},
      {"2.5e+3", 2500.0},
      {"1e", 1.0}, // an exponent without digits is not part of the number
      {"1e+", 1.0},
      {"1.5E-", 1.5},
      {"2,5", 2.0}, // "," is no decimal mark
      {"1.5.3", 1.5},
      {"12abc", 12.0},
      {"abc", 0.0},
      {"- 5", 0.0},
      {"+-5", 0.0},
      {"inf", 0.0},
      {"-infinity", 0.0},
      {"nan", 0.0},
      {"0x1A", 0.0},
      {"0.1", 0.1},
      {"6.3", 6.3},
      {"0.30000000000000004", 0.30000000000000004},
      {"1e-310", 1e-310}, // subnormal, still representable
      {"4.9406564584124654e-324", 5e-324},
      {"1.7976931348623157e308", DBL_MAX},
      {"1e400", DBL_MAX}, // too large: the largest finite value, sign kept
      {"-1e400", -DBL_MAX},
      {"1" + std::string(400, '0'), DBL_MAX},
      {"0." + std::string(400, '0') + "1e800", DBL_MAX},
      {"1e99999999999999999999", DBL_MAX},
      {"1e-400", 0.0}, // too small: 0
      {"-1e-400", 0.0},
      {"0." + std::string(400, '0') + "1", 0.0},
      {"1" + std::string(400, '0') + "e-800", 0.0},
      {"1e-99999999999999999999", 0.0},
      // Around the limits of exact short decimals: 2^53, 19 digits, 10^22.
      {"9007199254740991", 9007199254740991.0},
      {"9007199254740993", 9007199254740992.0}, // a tie, to even
      {"9007199254740995", 9007199254740996.0},
      {"0.9007199254740993", 0.9007199254740993},
      {"1234567890123456789", 1234567890123456789.0},
      {"12345678901234567891", 12345678901234567891.0},
      {"0.0000000000000000001", 1e-19},
      {"00000000000000000001.5", 1.5},
      {"1e22", 1e22},
      {"1e23", 1e23},
      {"1.5e-22", 1.5e-22},
      {"123e-25", 123e-25},
      {"4.5e-3", 4.5e-3},
      {"1e0005", 1e5},
      {"7E+021", 7e21},
  };
  for (const Case &c : cases)
    EXPECT_EQ(NumberIn(c.text), c.value) << c.text;
}

// A 0 read from "0" is a number; one read from a text without any is not.
TEST(StartsWithNumber, TellsAZeroReadFromNoNumber)
{
  for (const char *text : {"0", " -0.0", ".5", "+1e", "0x1A", "7 apples", "\t2"})
    EXPECT_TRUE(StartsWithNumber(text)) << text;
  for (const char *text : {"", "   ", ".", "+", "-.", ".e5", "X", "# 1", "inf", "nan", "- 5"})
    EXPECT_FALSE(StartsWithNumber(text)) << text;
}

TEST(NumberIn, ReadsOnlyTheGivenView)
{
  const char text[] = "1234";
  EXPECT_EQ(NumberIn(std::string_view(text, 2)), 12.0);
  EXPECT_EQ(NumberIn(std::string_view(text, 0)), 0.0);
  EXPECT_EQ(NumberIn(std::string_view("1e5", 2)), 1.0);
}

TEST(NumberIn, AgreesWithStrtodOnFormattedNumbers)
{
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value))
      continue;
    char text[64];
    std::snprintf(text, sizeof text, i % 2 ? "%.17g" : "%.10g", value);
    ASSERT_EQ(NumberIn(text), std::strtod(text, nullptr)) << text;
  }
}

// Texts without an exponent take a shortcut of their own: check it on fixed notation of every
// length, around 2^53 and past 19 digits, where it must hand over to the full conversion.
TEST(NumberIn, AgreesWithStrtodOnFixedTexts)
{
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  for (int i = 0; i < 200000; ++i) {
    double value = mantissa(random) * std::pow(10.0, int(random() % 40) - 20);
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", int(random() % 30), value);
    ASSERT_EQ(NumberIn(text), std::strtod(text, nullptr)) << text;
  }
  for (const char *text : {"9007199254740992", "9007199254740993", "9007199254740995",
                           "900719925474099.3", "18446744073709551615", "1844674407370955161.5",
                           "0.00000000000000000000001", "123456789012345678901234", ".5", "5."})
    EXPECT_EQ(NumberIn(text), std::strtod(text, nullptr)) << text;
  EXPECT_TRUE(std::signbit(NumberIn("-0")));
  EXPECT_TRUE(std::signbit(NumberIn("-0.000")));
}

// The digits are read eight bytes at a time, a short text one at a time; the exponent of the
// calculator's texts ("1.5E-5") takes the shortcut while the power of ten stays exact.
TEST(NumberIn, AgreesWithStrtodOnExponentsAndLongDigitRuns)
{
  const char *texts[] = {"8.41470984807897E-6",
                         "-5.44021110889370E-5",
                         "1.23456789012345E-5",
                         "1E22",
                         "1e23",
                         "1e-22",
                         "1e-23",
                         "123.456e20",
                         "123.456e21",
                         "0.5e-22",
                         "5e-23",
                         "9007199254740993e-22",
                         "9007199254740992e22",
                         "4.5e15",
                         "1e0022",
                         "1e-0",
                         "5.e3",
                         "+.5e1",
                         "12345678e-30",
                         "0000000000000000001",
                         "00000000000000000001",
                         "0.000000000000000001e5",
                         "1234567890123456789",
                         "12345678901234567890",
                         "1844674407370955161.5e-3",
                         "99999999999999999999e-20",
                         "12345678.87654321",
                         "1234567.887654321",
                         "0.1234567",
                         "0.12345678",
                         "123456789012345.6",
                         "12345678",
                         "123456781",
                         "    12345678.9e1x"};
  for (const char *text : texts)
    EXPECT_EQ(NumberIn(text), std::strtod(text, nullptr)) << text;
  EXPECT_TRUE(std::signbit(NumberIn("-0e5")));
  EXPECT_TRUE(std::signbit(NumberIn("-0.0E-30")));
}

// A view ending inside a longer text reads only the view: every prefix of texts whose next
// bytes are digits, points and exponents, so that reading one byte too far changes the value.
TEST(NumberIn, ReadsEveryPrefixAsItsOwnText)
{
  const std::string texts[] = {"0.84147098480789712345678",  "-1234567890.123456789e-12",
                               "12345678901234567890123456", " .1234567812345678E+123",
                               "98765432.12345678.9",        "1.5E-512345678"};
  for (const std::string &text : texts)
    for (size_t length = 0; length <= text.size(); ++length) {
      const std::string prefix = text.substr(0, length);
      EXPECT_EQ(NumberIn(std::string_view(text.data(), length)),
                std::strtod(prefix.c_str(), nullptr))
          << prefix;
    }
}

TEST(IntegerIn, ReadsLikeStrtolClampedToInt32)
{
  struct Case {
    std::string text;
    int value;
  };
  const Case cases[] = {
      {"", 0},
      {"42", 42},
      {"  -17x", -17},
      {"\t+5", 5},
      {"007", 7},
      {"1.9", 1},
      {"1e3", 1},
      {"abc", 0},
      {"- 1", 0},
      {"+", 0},
      {"0x10", 0},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999", INT32_MIN},
  };
  for (const Case &c : cases)
    EXPECT_EQ(IntegerIn(c.text), c.value) << c.text;
  EXPECT_EQ(IntegerIn(std::string_view("1234", 2)), 12);
}

// The two styles differ in the digits kept, the exponent's form and the sign of zero...
TEST(NumberStyles, WriteEachInItsOwnForm)
{
  struct Case {
    double value;
    const char *data;
    const char *calculator;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1.0 / 3, "0.3333333333", "0.333333333333333"},
      {-2.5, "-2.5", "-2.5"},
      {0.0001, "0.0001", "0.0001"},
      {0.00001, "1e-05", "1E-5"},
      {-2.5e-7, "-2.5e-07", "-2.5E-7"},
      {9999999999.5, "1e+10", "9999999999.5"},
      {1e10, "1e+10", "10000000000"},
      {123456789012345.0, "1.23456789e+14", "123456789012345"},
      {999999999999999.9, "1e+15", "1E15"},
      {1.5e20, "1.5e+20", "1.5E20"},
      {1e100, "1e+100", "1E100"},
      {1e-100, "1e-100", "1E-100"},
      {DBL_MAX, "1.797693135e+308", "1.79769313486232E308"},
      {-std::numeric_limits<double>::denorm_min(), "-4.940656458e-324", "-4.94065645841247E-324"},
      {0.0, "0", "0"},
      {-0.0, "-0", "0"},
      {inf, "inf", "inf"},
      {-inf, "-inf", "-inf"},
      {std::nan(""), "nan", "nan"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(NumberText(c.value, DataNumbers), c.data) << c.data;
    EXPECT_EQ(NumberText(c.value, CalculatorNumbers), c.calculator) << c.calculator;
  }
}

// ...and in what a number above the double range reads as.
TEST(NumberStyles, ReadAlikeExceptAboveTheRange)
{
  struct Case {
    const char *text;
    double data;
    double calculator;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"1e400", DBL_MAX, inf},
      {"-1e400", -DBL_MAX, -inf},
      {"1.7976931348623159e308", DBL_MAX, inf}, // rounds past the largest double
      {"1.79769313486232E308", DBL_MAX, inf},   // the calculator's text of the largest double
      {"1.7976931348623157e308", DBL_MAX, DBL_MAX},
      {"1e-400", 0.0, 0.0},
      {"1E-5", 1e-5, 1e-5},
      {"1e-05", 1e-5, 1e-5},
      {"  -12abc", -12.0, -12.0},
      {"0,5", 0.0, 0.0},
      {"inf", 0.0, 0.0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ReadNumber(c.text, DataNumbers), c.data) << c.text;
    EXPECT_EQ(ReadNumber(c.text, CalculatorNumbers), c.calculator) << c.text;
  }
}

bool SameBits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// RoundToDigits gives the value of the written text bit for bit: rounded to the style's digits,
// then to the nearest double (a subnormal loses digits), past the range as the reader reads it.
TEST(RoundToDigits, IsTheValueOfTheWrittenText)
{
  struct Case {
    double value;
    double data;
    double calculator;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1.0 / 3, 0.3333333333, 0.333333333333333},
      {-2.0 / 3, -0.6666666667, -0.666666666666667},
      {9999999999.5, 1e10, 9999999999.5},
      {0.30000000000000004, 0.3, 0.3},
      {DBL_MAX, DBL_MAX, inf},
      {-DBL_MAX, -DBL_MAX, -inf},
      {1e-320, 9.999886718e-321, 9.99988671826831e-321},
      {0.0, 0.0, 0.0},
      {-0.0, -0.0, 0.0},
      {inf, 0.0, 0.0},
      {-inf, 0.0, 0.0},
      {std::nan(""), 0.0, 0.0},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(SameBits(RoundToDigits(c.value, DataNumbers), c.data)) << c.value;
    EXPECT_TRUE(SameBits(RoundToDigits(c.value, CalculatorNumbers), c.calculator)) << c.value;
  }

  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  for (int i = 0; i < 200000; ++i) {
    double value;
    if (i % 2) {
      uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
    } else {
      value = mantissa(random) * std::pow(10.0, int(random() % 30) - 10);
    }
    for (const NUMBER_STYLE &style : {DataNumbers, CalculatorNumbers}) {
      const double read = ReadNumber(NumberText(value, style), style);
      ASSERT_TRUE(SameBits(RoundToDigits(value, style), read)) << NumberText(value, style);
    }
  }
}

// The window runs under the user's locale, where the decimal mark may be ",".
TEST(NumberTexts, IgnoreTheProcessLocale)
{
  if (std::setlocale(LC_ALL, "cs_CZ.UTF-8") == nullptr)
    GTEST_SKIP() << "cs_CZ.UTF-8 locale not installed";
  ASSERT_STREQ(std::localeconv()->decimal_point, ","); // the locale is really in effect
  EXPECT_EQ(FormatReal(0.5), "0.5");
  EXPECT_EQ(FormatReal(-1.25e-7), "-1.25e-07");
  EXPECT_EQ(NumberIn("0.5"), 0.5);
  EXPECT_EQ(NumberIn("0,5"), 0.0);
  EXPECT_EQ(NumberIn("-3.75e2"), -375.0);
  std::setlocale(LC_ALL, "C");
}

} // namespace
