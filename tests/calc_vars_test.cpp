// The variable store and the calculator's two number conversions.
#include "Calc.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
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
  EXPECT_FALSE(vars.Exists("y"));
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
  EXPECT_TRUE(vars.Exists(""));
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
