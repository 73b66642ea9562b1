// A script run again is not scanned again: the calculator replays what it found the first
// time. Everything a run leaves behind must be the same as after a fresh scan.
#include "Calc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

// Random scripts, mostly well formed so that the replay gets exercised, with some noise so
// that scan errors appear as well.
class ScriptMaker
{
public:
  explicit ScriptMaker(unsigned seed) : random(seed) {}

  std::string Script()
  {
    std::string script;
    const int statements = 1 + Below(3);
    for (int i = 0; i < statements; ++i) {
      if (i > 0)
        script += ';';
      if (Below(3) > 0)
        script += Pick({"y", "a", "b", "y1", "ab+c"}) + std::string(Below(6) == 0 ? " = " : "=");
      script += Expression(0);
    }
    if (Below(8) == 0)
      script += ';';
    return script;
  }

private:
  std::mt19937 random;
  int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  std::string Pick(std::initializer_list<const char *> items)
  {
    return *(items.begin() + Below(static_cast<int>(items.size())));
  }

  std::string Expression(int depth)
  {
    std::string text = Below(8) == 0 ? std::string("-").append(Term(depth)) : Term(depth);
    const int operators = Below(depth > 2 ? 2 : 4);
    for (int i = 0; i < operators; ++i)
      text += Pick({"+", "-", "*", "/", "^", "\\", "@", "%", "|", "&", ">=", "<=", "<>", ">", "<",
                    "}", "{", "\xA4", Below(10) == 0 ? "=" : "+"}) +
              Term(depth);
    if (Below(40) == 0) // noise: a stray character or token
      text.insert(Below(static_cast<int>(text.size()) + 1),
                  Pick({"(", ")", "*", "2", "x", "1e999"}));
    return text;
  }

  std::string Term(int depth)
  {
    switch (Below(depth > 3 ? 3 : 7)) {
    case 0:
      return Pick({"0", "1", "2.5", "0.1", "1e3", "3E-2", "007", "1.50", "123456789012345678"});
    case 1:
      return Below(30) == 0 ? "zz" : Pick({"x", "a", "b", "y"}); // zz is never set
    case 2:
      return "pi";
    case 3:
    case 4: {
      std::string call = Pick({"sin", "cos", "ln", "sqr", "exp", "int", "use1", "use2", "acotg",
                               Below(10) == 0 ? "use3" : "abs"});
      return call.append("(").append(Expression(depth + 1)).append(")");
    }
    default:
      return std::string("(").append(Expression(depth + 1)).append(")");
    }
  }
};

// A calculator with two host functions, one of them evaluating on the same calculator.
struct HostedCalc {
  CALC calc;
  HostedCalc()
  {
    calc.UserFunction[0] = [](double v) { return v * 2; };
    calc.UserFunction[1] = [this](double v) {
      calc.Vars.SetValue("b", CALC_VAR::NumberToText(v));
      return CALC_VAR::TextToNumber(calc.Execute("b*3+a"));
    };
  }
};

std::string State(CALC &calc, const std::string &result)
{
  std::string state = result + "|" + std::to_string(calc.ErrorCode) + "|" +
                      std::to_string(calc.ErrorPosition) + "|" + std::to_string(calc.Assigned) +
                      "|" + std::to_string(calc.OperatorCount[0]) + "|" +
                      std::to_string(calc.OpenParens[0]) + "|";
  for (size_t i = 0; i < calc.Vars.NameList.size(); ++i)
    state += calc.Vars.NameList[i] + "=" + calc.Vars.ValueList[i] + ",";
  for (int slot = 0; slot < 4; ++slot)
    state += std::string(calc.Operand[0][slot].Text()) + ",";
  return state;
}

TEST(CalcRerun, ReplayedScriptLeavesWhatAFreshScanLeaves)
{
  const char *values[] = {"0", "-1", "2.5", "1E300", "-0.5", "3"};
  ScriptMaker maker(20261215);
  int replayedWithoutError = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string script = maker.Script();
    const std::string first = values[round % 6], second = values[(round / 6 + round) % 6];
    HostedCalc replayed, rescanned;
    for (HostedCalc *hosted : {&replayed, &rescanned}) {
      for (const char *name : {"a", "b", "y"})
        hosted->calc.Vars.SetValue(name, "1.5");
      hosted->calc.Vars.SetValue("x", first);
      hosted->calc.Execute(script);
      hosted->calc.Vars.SetValue("x", second);
    }
    rescanned.calc.Execute("0"); // another script in between: the next run scans afresh
    const std::string result = replayed.calc.Execute(script);
    const std::string expected = rescanned.calc.Execute(script);
    ASSERT_EQ(State(replayed.calc, result), State(rescanned.calc, expected)) << script;
    replayedWithoutError += replayed.calc.ErrorCode == 0;
  }
  EXPECT_GT(replayedWithoutError, 200); // the scripts really reach the replay
}

TEST(CalcRerun, ScriptRunByAHostFunctionOfItselfIsScannedAgain)
{
  // The host runs the same script one level up while the outer run replays it.
  CALC calc;
  calc.UserFunction[0] = [&calc](double v) {
    if (v > 3)
      return v;
    calc.Vars.SetValue("x", CALC_VAR::NumberToText(v + 1));
    return CALC_VAR::TextToNumber(calc.Execute("y=use1(x)*2"));
  };
  for (int run = 0; run < 3; ++run) {
    calc.Vars.SetValue("x", "1");
    EXPECT_EQ(calc.Execute("y=use1(x)*2"), "64") << run;
    EXPECT_EQ(calc.ErrorCode, 0);
  }
}

} // namespace
