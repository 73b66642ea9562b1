// The variable store and the calculator's two number conversions.
#include "Calc.h"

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

TEST(CalcVar, AbsentNameGivesEmptyTextAndCode12UntilTheNextSet)
{
  CALC_VAR vars;
  EXPECT_EQ(vars.GetValue("y"), "");
  EXPECT_EQ(vars.Error, 12);
  EXPECT_EQ(vars.IndexOf("y"), -1);
  vars.SetValue("other", "1");
  EXPECT_EQ(vars.Error, 0);
}

TEST(CalcVar, ReplacingKeepsThePlaceAndAppendingKeepsCreationOrder)
{
  CALC_VAR vars;
  vars.SetValue("a", "1");
  vars.SetValue("b", "2");
  vars.SetValue("a", "3");
  ASSERT_EQ(vars.NameList.size(), 2u);
  ASSERT_EQ(vars.ValueList.size(), 2u);
  EXPECT_EQ(vars.IndexOf("a"), 0);
  EXPECT_EQ(vars.IndexOf("b"), 1);
  EXPECT_EQ(vars.GetValue("a"), "3");
  EXPECT_EQ(vars.Error, 0);
  EXPECT_EQ(vars.GetValue("b"), "2");
}

TEST(CalcVar, ManyNamesAreFoundInCreationOrder)
{
  // 100,000 variables, as a long script makes them: each is found at its place at once.
  CALC_VAR vars;
  const int count = 100'000;
  const auto name = [](int i) {
    std::string text = "v";
    return text += std::to_string(i);
  };
  for (int i = 0; i < count; ++i)
    vars.SetValue(name(i), std::to_string(i));
  vars.SetValue("v5", "again"); // replacing keeps the place
  ASSERT_EQ(vars.NameList.size(), size_t(count));
  for (int i = 0; i < count; i += 997) {
    EXPECT_EQ(vars.NameList[i], name(i));
    EXPECT_EQ(vars.IndexOf(name(i)), i);
  }
  EXPECT_EQ(vars.GetValue("v99999"), "99999");
  EXPECT_EQ(vars.GetValue("v5"), "again");
  EXPECT_EQ(vars.IndexOf("v100000"), -1);
  EXPECT_EQ(vars.IndexOf("V1"), -1);
}

TEST(CalcVar, NamesAreCaseSensitive)
{
  CALC_VAR vars;
  vars.SetValue("x", "1");
  vars.SetValue("X", "2");
  EXPECT_EQ(vars.GetValue("x"), "1");
  EXPECT_EQ(vars.GetValue("X"), "2");
  EXPECT_EQ(vars.NameList.size(), 2u);
}

TEST(CalcVar, StoresAnyNameAndTextExactly)
{
  CALC_VAR vars;
  vars.SetValue("x", "1e-05");
  vars.SetValue("", "");
  vars.SetValue("9 \xE1", "no number");
  EXPECT_EQ(vars.GetValue("x"), "1e-05");
  EXPECT_NE(vars.IndexOf(""), -1);
  EXPECT_EQ(vars.GetValue(""), "");
  EXPECT_EQ(vars.Error, 0);
  EXPECT_EQ(vars.GetValue("9 \xE1"), "no number");
}

struct NumberText {
  double value;
  const char *text;
};

TEST(CalcVar, NumberToTextKeeps15DigitsFixedOrScientific)
{
  const NumberText cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-5"},
      {0.000099999999999999, "9.9999999999999E-5"},
      {2.5e-7, "2.5E-7"},
      {1e15, "1E15"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.9, "1E15"},
      {123456789012345.0, "123456789012345"},
      {-12.0, "-12"},
      {-2.5, "-2.5"},
      {2500.0, "2500"},
      {100.0, "100"},
      {-1.5e20, "-1.5E20"},
      {123456789012345678.0, "1.23456789012346E17"},
      {1e-300, "1E-300"},
      {DBL_MAX, "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {0.841470984807897, "0.841470984807897"},
      {std::sin(1.0), "0.841470984807897"},
  };
  for (const NumberText &c : cases)
    EXPECT_EQ(CALC_VAR::NumberToText(c.value), c.text) << c.value;
}

TEST(CalcVar, TextToNumberReadsTheLeadingDecimalNumber)
{
  const double inf = std::numeric_limits<double>::infinity();
  const NumberText cases[] = {
      {0, ""},
      {12, "12abc"},
      {0.00001, "1e-05"},
      {2, "   2"},
      {7, "\t\n\v\f\r7"},
      {0, "abc"},
      {0, "0,5"},
      {-3.5, "-3.5"},
      {4, "+4"},
      {0, "--5"},
      {0, "+-5"},
      {0, "- 5"},
      {0.5, ".5"},
      {0, "."},
      {0, ".e5"},
      {1, "1."},
      {100000, "1.e5"},
      {1, "1e"},
      {1, "1e+"},
      {1.2, "1.2.3"},
      {2500, "2.5E+3"},
      {0, "inf"},
      {0, "nan"},
      {0, "0x10"},
      {inf, "1e400"},
      {-inf, "-1e400"},
      {inf, "1000e99999999999999"},
      {0, "1e-400"},
      {0, "0.0000000001e-320"},
      {1e-310, "1e-310"},
  };
  for (const NumberText &c : cases)
    EXPECT_EQ(CALC_VAR::TextToNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(CalcVar, TextToNumberAgreesWithTheCLibrary)
{
  // Short texts take a fast way, long ones the full conversion: both must round as strtod
  // does in the "C" locale.
  std::mt19937 random(3);
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int i = 0; i < 300000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    text += digits(random() % 19);
    if (random() % 2) {
      text += '.';
      text += digits(random() % 19);
    }
    if (random() % 3 == 0) {
      text += random() % 2 ? 'e' : 'E';
      if (random() % 2)
        text += '-';
      text += std::to_string(random() % 40);
    }
    if (random() % 8 == 0)
      text += "y1"; // trailing garbage
    ASSERT_EQ(CALC_VAR::TextToNumber(text), std::strtod(text.c_str(), nullptr)) << text;
  }
}

TEST(CalcVar, TextsReadBackToTheirValueAndAreStable)
{
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-300, 300);
  for (int i = 0; i < 20000; ++i) {
    double value = mantissa(random) * std::pow(10.0, exponent(random));
    std::string text = CALC_VAR::NumberToText(value);
    double back = CALC_VAR::TextToNumber(text);
    ASSERT_LE(std::fabs(back - value), 6e-15 * std::fabs(value)) << text;
    ASSERT_EQ(CALC_VAR::NumberToText(back), text);
  }
}

TEST(CalcVar, NumberToTextRoundsCorrectlyOverTheWholeRange)
{
  // Two texts read back to the same double only when they hold the same 15-digit decimal, so
  // comparing with the C library's "%.14e" checks every digit and the rounding of ties.
  std::mt19937_64 random(11);
  auto check = [](double value) {
    if (!std::isfinite(value))
      return;
    char reference[64];
    std::snprintf(reference, sizeof reference, "%.14e", value);
    std::string text = CALC_VAR::NumberToText(value);
    ASSERT_EQ(CALC_VAR::TextToNumber(text), std::strtod(reference, nullptr))
        << reference << " " << text;
    // The value the calculator computes on is the text's value, bit for bit.
    const double rounded = CALC_VAR::Rounded(value), read = CALC_VAR::TextToNumber(text);
    ASSERT_EQ(std::memcmp(&rounded, &read, sizeof read), 0) << text;
  };
  for (int i = 0; i < 300000; ++i) {
    double value;
    uint64_t bits = random();
    std::memcpy(&value, &bits, sizeof value);
    check(value);
  }
  // Mostly magnitudes whose value is found without reading the text.
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  for (int i = 0; i < 300000; ++i)
    check(mantissa(random) * std::pow(10.0, static_cast<int>(random() % 50) - 12));
  // Ties and near-ties at the 15th digit, and the carry into a new digit.
  for (double value : {0.5, 123456789012345.5, 123456789012344.5, 999999999999999.5,
                       99999999999999.95, 9.999999999999995, 1.000000000000005, 0.1000000000000005,
                       2.5e-7, 1e22, 1e23, 4.35, 0.15, 1.0000000000000002})
    for (double sign : {1.0, -1.0})
      check(sign * value);
  for (int exponent = -320; exponent <= 308; ++exponent)
    for (double mantissa : {1.0, 9.999999999999994, 9.999999999999996, 5.0000000000000005})
      check(mantissa * std::pow(10.0, exponent));
}

// Rounded is the trip through the text without the text: past the largest double the text
// reads as infinity, and texts that are no numbers read as 0.
TEST(CalcVar, RoundedIsTheValueOfTheText)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    double rounded;
  };
  const Case cases[] = {
      {1.0 / 3, 0.333333333333333},
      {0.1 + 0.2, 0.3},
      {999999999999999.9, 1e15},
      {-2.5e-7, -2.5e-7},
      {DBL_MAX, inf},
      {-DBL_MAX, -inf},
      {1e-320, 9.99988671826831e-321}, // a subnormal: 15 digits, then the nearest double
      {-0.0, 0.0},                     // written as "0"
      {inf, 0.0},
      {std::nan(""), 0.0},
  };
  for (const Case &c : cases) {
    const double rounded = CALC_VAR::Rounded(c.value);
    EXPECT_EQ(std::memcmp(&rounded, &c.rounded, sizeof rounded), 0) << c.value;
    const double read = CALC_VAR::TextToNumber(CALC_VAR::NumberToText(c.value));
    EXPECT_EQ(std::memcmp(&rounded, &read, sizeof read), 0) << c.value;
  }
}

// The number texts are the calculator's exchange format: the same under every locale.
class CzechLocale : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!std::setlocale(LC_ALL, "cs_CZ.UTF-8"))
      GTEST_SKIP() << "locale cs_CZ.UTF-8 is not installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(CzechLocale, ConversionsKeepThePoint)
{
  EXPECT_EQ(CALC_VAR::NumberToText(2.5), "2.5");
  EXPECT_EQ(CALC_VAR::NumberToText(-1.5e-20), "-1.5E-20");
  EXPECT_EQ(CALC_VAR::TextToNumber("2.5"), 2.5);
  EXPECT_EQ(CALC_VAR::TextToNumber("0,5"), 0.0);
  CALC calc;
  EXPECT_EQ(calc.Execute("y=1/4"), "0.25");
  EXPECT_EQ(calc.Execute(std::string("2.345\xA4") + "2"), "2.35");
}

} // namespace
