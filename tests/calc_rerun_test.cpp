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
    case 2: // often fine for the first value of x and failing for the second
      return Pick({"pi", "(1/x)", "ln(x)", "sqr(x)", "x^0.5", "exp(x*300)"});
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

// Everything a run leaves on level 0 that a caller can see.
std::string State(CALC &calc, const std::string &result)
{
  std::string state = result;
  auto add = [&state](std::string_view part) { state.append("|").append(part); };
  for (int number : {calc.ErrorCode, calc.ErrorPosition, calc.Assigned, calc.OperatorCount[0],
                     calc.OpenParens[0], calc.AfterOperator[0], calc.ExpectOperand[0],
                     calc.AfterFunction[0], calc.Vars.Error})
    add(std::to_string(number));
  for (size_t i = 0; i < calc.Vars.NameList.size(); ++i)
    add(calc.Vars.NameList[i] + "=" + calc.Vars.ValueList[i]);
  for (int slot = 0; slot < CALC::OperandSlots; ++slot)
    add(calc.Operand[0][slot].Text());
  for (int entry = 0; entry < CALC::MaxEntries; ++entry)
    add(std::to_string(calc.EntryCode[0][entry] * 256 + calc.EntryPriority[0][entry]));
  return state;
}

TEST(CalcRerun, ReplayedScriptLeavesWhatAFreshScanLeaves)
{
  const char *values[] = {"0", "-1", "2.5", "1E300", "-0.5", "3"};
  ScriptMaker maker(20261215);
  int replayedWithoutError = 0, replayedWithError = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string script = maker.Script();
    // Values that let the first run succeed more often than the later ones.
    const char *runValues[] = {values[2 + round % 2 * 3], values[round / 2 % 6],
                               values[round / 12 % 6]};
    HostedCalc replayed, rescanned;
    for (const char *name : {"a", "b", "y"}) {
      replayed.calc.Vars.SetValue(name, "1.5");
      rescanned.calc.Vars.SetValue(name, "1.5");
    }
    std::string result, expected;
    bool earlierRunsFine = true;
    for (int run = 0; run < 3; ++run) {
      replayed.calc.Vars.SetValue("x", runValues[run]);
      rescanned.calc.Vars.SetValue("x", runValues[run]);
      result = replayed.calc.Execute(script);
      // Another script text (spaces are dropped) with the same meaning is scanned afresh.
      expected = rescanned.calc.Execute(script + std::string(run, ' '));
      if (run < 2)
        earlierRunsFine = earlierRunsFine && replayed.calc.ErrorCode == 0;
      if (run == 0) { // other work on the same stacks between the runs
        replayed.calc.Evaluate("(1+2)*(3-4)^2/5");
        rescanned.calc.Evaluate("(1+2)*(3-4)^2/5");
      }
    }
    ASSERT_EQ(State(replayed.calc, result), State(rescanned.calc, expected)) << script;
    if (earlierRunsFine)
      (replayed.calc.ErrorCode == 0 ? replayedWithoutError : replayedWithError)++;
  }
  // The scripts really reach the replay, with and without errors of values.
  EXPECT_GT(replayedWithoutError, 200);
  EXPECT_GT(replayedWithError, 50);
}

TEST(CalcRerun, StatementFailingOnReplayDoesNotRepeatTheOnesBefore)
{
  CALC calc;
  calc.Vars.SetValue("a", "0");
  const std::string script = "a=a+1;y=1/x";
  for (const char *x : {"1", "2", "0", "0", "4"}) {
    calc.Vars.SetValue("x", x);
    calc.Execute(script);
  }
  EXPECT_EQ(calc.Vars.GetValue("a"), "5");
  EXPECT_EQ(calc.Vars.GetValue("y"), "0.25");
  calc.Vars.SetValue("x", "0");
  EXPECT_EQ(calc.Execute(script), "");
  EXPECT_EQ(calc.ErrorCode, 8);
  EXPECT_EQ(calc.ErrorPosition, 11);
  EXPECT_EQ(calc.Assigned, 1);
  EXPECT_EQ(calc.Vars.GetValue("a"), "6");
}

TEST(CalcRerun, ChangedFunctionPriorityIsHeededOnTheNextRun)
{
  // With a function priority below the power's, sin(1)^2 takes the power first.
  CALC calc, fresh;
  EXPECT_EQ(calc.Execute("y=sin(1)^2"), "0.708073418273572");
  calc.FunctionPriority = fresh.FunctionPriority = 200;
  const std::string expected = fresh.Execute("y=sin(1)^2");
  EXPECT_EQ(expected, "0.841470984807897");
  EXPECT_EQ(calc.Execute("y=sin(1)^2"), expected);
  EXPECT_EQ(calc.Execute("y=sin(1)^2"), expected);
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
