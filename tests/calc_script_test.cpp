// Scripts of ";"-separated statements through CALC::Execute, as the data generation runs them.
#include "Calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Variables = std::vector<std::pair<std::string, std::string>>;

struct ScriptCase {
  std::string script;
  Variables before;   // stored before the run
  std::string result; // "" on error
  int code;
  int position;
  int assigned;
  Variables after; // expected in the store afterwards; a "" value with code 12 means absent
};

void ExpectScript(const ScriptCase &c)
{
  CALC calc;
  for (const auto &[name, value] : c.before)
    calc.Vars.SetValue(name, value);
  calc.ErrorCode = 99;
  calc.ErrorPosition = 99;
  calc.Assigned = 99;
  EXPECT_EQ(calc.Execute(c.script), c.result) << c.script;
  EXPECT_EQ(calc.ErrorCode, c.code) << c.script;
  EXPECT_EQ(calc.ErrorPosition, c.position) << c.script;
  EXPECT_EQ(calc.Assigned, c.assigned) << c.script;
  for (const auto &[name, value] : c.after) {
    EXPECT_EQ(calc.Vars.GetValue(name), value) << c.script << ": " << name;
    EXPECT_EQ(calc.Vars.Error, value.empty() ? 12 : 0) << c.script << ": " << name;
  }
}

TEST(CalcScript, Statements)
{
  const ScriptCase cases[] = {
      {"y=sin(x)", {{"x", "0"}}, "0", 0, 0, 1, {{"y", "0"}}},
      {"y=sin(x)", {{"x", "1"}}, "0.841470984807897", 0, 0, 1, {{"y", "0.841470984807897"}}},
      {"a=2;y=a*3", {}, "6", 0, 0, 1, {{"a", "2"}, {"y", "6"}}},
      {"a=2;y=a*sin(x)", {{"x", "1"}}, "1.68294196961579", 0, 0, 1, {{"y", "1.68294196961579"}}},
      {"a=1;a=a+1;a=a*10", {}, "20", 0, 0, 1, {{"a", "20"}}},
      {"y = 2 * x", {{"x", "4"}}, "8", 0, 0, 1, {{"y", "8"}}},
      {"x=1;", {}, "1", 0, 0, 1, {{"x", "1"}}},
      {"x=1;;", {}, "", 0, 0, 1, {{"x", "1"}}},
      {";", {}, "", 0, 0, 0, {}},
      {"1+1;2*3", {}, "6", 0, 0, 0, {}},
      {"a=5;a", {}, "5", 0, 0, 1, {}},
      // The stored text is the expression's text unchanged.
      {"y=x", {{"x", "1e-05"}}, "1e-05", 0, 0, 1, {{"y", "1e-05"}}},
      {"y=x+0", {{"x", "1e-05"}}, "1E-5", 0, 0, 1, {{"y", "1E-5"}}},
      // The first '=' decides: comparisons only right of an assignment.
      {"y=x>=2", {{"x", "3"}}, "1", 0, 0, 1, {{"y", "1"}}},
      {"y=x=3", {{"x", "3"}}, "1", 0, 0, 1, {{"y", "1"}}},
      {"x>=1", {{"x", "5"}}, "1", 0, 0, 1, {{"x", "1"}}},
      {"x<=1", {{"x", "5"}}, "1", 0, 0, 1, {{"x", "1"}}},
      // The target is the name that begins the statement.
      {"a+b=5", {}, "5", 0, 0, 1, {{"a", "5"}, {"b", ""}}},
      {"abc(1)=2", {}, "2", 0, 0, 1, {{"abc", "2"}}},
  };
  for (const ScriptCase &c : cases)
    ExpectScript(c);
}

TEST(CalcScript, FailuresStopTheScriptAndStoreNothingMore)
{
  const ScriptCase cases[] = {
      {"", {}, "", 1, 0, 0, {}},
      {"=2", {}, "", 1, 0, 1, {}},
      {"x=1;=2", {}, "", 1, 0, 1, {{"x", "1"}}},
      {"1x=2", {}, "", 4, 0, 1, {}},
      {"2x=5", {}, "", 4, 0, 1, {}},
      {"(a)=5", {}, "", 4, 0, 1, {{"a", ""}}},
      {"a=1;(b)=2", {}, "", 4, 4, 1, {{"a", "1"}}},
      {"y=(1", {}, "", 13, 4, 1, {{"y", ""}}},
      {"y=1/0", {{"y", "7"}}, "", 8, 5, 1, {{"y", "7"}}},
      {"a=1;b=q", {}, "", 11, 7, 1, {{"a", "1"}, {"b", ""}}},
      {"a=1;b=1+*2;c=3", {}, "", 14, 8, 1, {{"a", "1"}, {"b", ""}, {"c", ""}}},
      // A bare statement counts its position from its own start.
      {"a=1;1+*2", {}, "", 14, 2, 1, {{"a", "1"}}},
      {"1;2;3)", {}, "", 10, 2, 0, {}},
      // Spaces are gone before positions are counted.
      {"a = 1 ; b = 1 / 0", {}, "", 8, 9, 1, {{"a", "1"}}},
      {"q", {}, "", 11, 1, 0, {}},
      {"y=use1(1)", {}, "", 15, 9, 1, {}},
  };
  for (const ScriptCase &c : cases)
    ExpectScript(c);
}

TEST(CalcScript, AssignedReflectsOnlyTheLastRun)
{
  CALC calc;
  calc.Execute("y=1");
  EXPECT_EQ(calc.Assigned, 1);
  calc.Execute("1+1");
  EXPECT_EQ(calc.Assigned, 0);
  calc.Execute("1+1;y=1/0");
  EXPECT_EQ(calc.Assigned, 1);
  EXPECT_EQ(calc.ErrorCode, 8);
}

TEST(CalcScript, VariablesPersistBetweenRuns)
{
  CALC calc;
  calc.Execute("a=2");
  EXPECT_EQ(calc.Execute("a*3"), "6");
  calc.Execute("a=a+1");
  EXPECT_EQ(calc.Vars.GetValue("a"), "3");
}

TEST(CalcScript, ErrorsAreClearedByTheNextSuccess)
{
  CALC calc;
  calc.Execute("1/0");
  EXPECT_EQ(calc.ErrorCode, 8);
  EXPECT_EQ(calc.Execute("1+1"), "2");
  EXPECT_EQ(calc.ErrorCode, 0);
  EXPECT_EQ(calc.ErrorPosition, 0);
}

TEST(CalcScript, ResultOfAHostFunctionsScriptIsNotTheCallersResult)
{
  // Execute answers with a reference to one text of the calculator; a script that a host
  // function runs writes it too.
  CALC calc;
  calc.UserFunction[0] = [&calc](double a) {
    return CALC_VAR::TextToNumber(calc.Execute("b=" + CALC_VAR::NumberToText(a) + "/3"));
  };
  EXPECT_EQ(calc.Execute("y=use1(3)/0"), "");
  EXPECT_EQ(calc.ErrorCode, 8);
  EXPECT_EQ(calc.Execute("y=use1(3)+1"), "2");
  EXPECT_EQ(calc.Vars.GetValue("b"), "1");
  // The last result run as a script (a variable's text), the host function writing meanwhile.
  calc.Vars.SetValue("s", "use1(8)+use1(1)+0");
  EXPECT_EQ(calc.Execute(calc.Execute("s")), "3");
}

TEST(CalcScript, SweepLikeTheDataGeneration)
{
  // The caller stores x as a text, runs the formula and reads y back, many times over.
  CALC calc;
  double checksum = 0;
  for (int i = 0; i <= 63; ++i) {
    calc.Vars.SetValue("x", CALC_VAR::NumberToText(i * 0.1));
    calc.ErrorCode = 0;
    calc.Execute("y=sin(x)");
    ASSERT_EQ(calc.ErrorCode, 0);
    calc.Vars.Error = 0;
    std::string y = calc.Vars.GetValue("y");
    ASSERT_EQ(calc.Vars.Error, 0);
    EXPECT_EQ(y, CALC_VAR::NumberToText(
                     std::sin(CALC_VAR::TextToNumber(CALC_VAR::NumberToText(i * 0.1)))));
    checksum += CALC_VAR::TextToNumber(y);
  }
  EXPECT_NEAR(checksum, 0.0, 1.0); // sin over almost a full period
  EXPECT_EQ(calc.Vars.NameList.size(), 2u);
}

TEST(CalcScript, FormulaWithoutYLeavesItAbsent)
{
  CALC calc;
  calc.Vars.SetValue("x", "1");
  calc.Execute("z=x");
  EXPECT_EQ(calc.ErrorCode, 0);
  calc.Vars.Error = 0;
  EXPECT_EQ(calc.Vars.GetValue("y"), "");
  EXPECT_EQ(calc.Vars.Error, 12);
}

} // namespace
