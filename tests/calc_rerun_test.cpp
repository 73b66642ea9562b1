// A compiled script run again, as the data generation runs its formula, must end as a fresh
// compilation of its text ends. Recorded outcomes of several thousand scripts pin down every
// result, error and variable.
#include "Calc.h"
#include "CalcVariableTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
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

// What a run leaves that a caller can see, in one line.
std::string Outcome(const CALC &calc, const std::string &result)
{
  std::string outcome = result;
  for (int number :
       {calc.ErrorCode, calc.ErrorPosition, calc.Assigned, calc.Level, calc.Vars.Error})
    outcome.append("|").append(std::to_string(number));
  for (size_t i = 0; i < calc.Vars.NameList.size(); ++i)
    outcome.append("|").append(calc.Vars.NameList[i]).append("=").append(calc.Vars.ValueList[i]);
  return outcome;
}

// Runs a script as a sweep would, with other work in between, on a calculator whose variables,
// host functions and function priority the selector chooses; the outcome of every run.
std::vector<std::string> RecordedRuns(unsigned selector, const std::string &script)
{
  auto owner = std::make_unique<CALC>();
  CALC &calc = *owner;
  calc.Vars.SetValue("x", VariableTexts[selector % VariableTextCount]);
  calc.Vars.SetValue("y", VariableTexts[selector / 32 % VariableTextCount]);
  calc.Vars.SetValue("a", VariableTexts[selector / 1024 % VariableTextCount]);
  if (selector / 32768 % 3 != 0)
    calc.Vars.SetValue("b", "2");
  // use1 nests on the same calculator a few levels deep, or all the way to the limit.
  calc.UserFunction[0] = [&calc, deep = selector % 7 == 0](double argument) {
    if (!deep && (argument >= 3 || argument < 0))
      return argument * 2;
    return CALC_VAR::TextToNumber(
        calc.Execute("use1(" + CALC_VAR::NumberToText(argument + 1) + ")+a"));
  };
  if (selector % 5 != 0)
    calc.UserFunction[1] = [](double argument) { return 1 / argument; };
  switch (selector / 8 % 4) {
  case 0: // evaluates on the same calculator after storing a variable
    calc.UserFunction[2] = [&calc](double argument) {
      calc.Vars.SetValue("b", CALC_VAR::NumberToText(argument));
      return CALC_VAR::TextToNumber(calc.Evaluate("b*3+(a)"));
    };
    break;
  case 1: // runs the calling script itself, a few levels up
    calc.UserFunction[2] = [&calc, script](double argument) {
      if (calc.Level >= 3)
        return argument;
      calc.Vars.SetValue("x", CALC_VAR::NumberToText(argument + 1));
      return CALC_VAR::TextToNumber(calc.Execute(script));
    };
    break;
  case 2: // a script of its own, which fails for some arguments
    calc.UserFunction[2] = [&calc](double argument) {
      return CALC_VAR::TextToNumber(
          calc.Execute("zz=" + CALC_VAR::NumberToText(argument) + ";q=1/zz;zz*2"));
    };
    break;
  default:
    break;
  }
  if (selector / 4096 % 11 == 0)
    calc.FunctionPriority = selector / 4096 % 2 ? 200 : 1;

  std::vector<std::string> outcomes;
  calc.ErrorCode = 0;
  outcomes.push_back(Outcome(calc, calc.Execute(script)));
  calc.Vars.SetValue("x", VariableTexts[selector / 7 % VariableTextCount]);
  outcomes.push_back(Outcome(calc, calc.Execute(script)));
  outcomes.push_back(Outcome(calc, calc.Evaluate(script)));
  calc.Vars.SetValue("x", VariableTexts[selector / 11 % VariableTextCount]);
  outcomes.push_back(Outcome(calc, calc.Execute(script)));
  if (selector % 3 == 0) { // another script in between, then a changed function priority
    outcomes.push_back(Outcome(calc, calc.Execute("y=x*2")));
    outcomes.push_back(Outcome(calc, calc.Execute(script)));
    calc.FunctionPriority = 200;
    outcomes.push_back(Outcome(calc, calc.Execute(script)));
  }
  return outcomes;
}

// Bytes outside printable ASCII, and the backslash, as \xHH: one script or outcome per field.
std::string Escaped(const std::string &text)
{
  static const char Hex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E || c == '\\')
      escaped.append("\\x").append(1, Hex[c >> 4]).append(1, Hex[c & 15]);
    else
      escaped += static_cast<char>(c);
  return escaped;
}

TEST(CalcRerun, ScriptRunAgainEndsAsAFreshCompilationEnds)
{
  const char *values[] = {"0", "-1", "2.5", "1E300", "-0.5", "3"};
  ScriptMaker maker(20261215);
  int rerunWithoutError = 0, rerunWithError = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::string script = maker.Script();
    // Values that let the first run succeed more often than the later ones.
    const char *runValues[] = {values[2 + round % 2 * 3], values[round / 2 % 6],
                               values[round / 12 % 6]};
    HostedCalc rerun, fresh;
    const CALC_PROGRAM program = rerun.calc.Compile(script);
    for (const char *name : {"a", "b", "y"}) {
      rerun.calc.Vars.SetValue(name, "1.5");
      fresh.calc.Vars.SetValue(name, "1.5");
    }
    std::string result, expected;
    bool earlierRunsFine = true;
    for (int run = 0; run < 3; ++run) {
      rerun.calc.Vars.SetValue("x", runValues[run]);
      fresh.calc.Vars.SetValue("x", runValues[run]);
      result = rerun.calc.Execute(program);
      // Another script text (spaces are dropped) with the same meaning is compiled afresh.
      expected = fresh.calc.Execute(script + std::string(run, ' '));
      if (run < 2)
        earlierRunsFine = earlierRunsFine && rerun.calc.ErrorCode == 0;
      if (run == 0) { // other work on the same calculator between the runs
        rerun.calc.Evaluate("(1+2)*(3-4)^2/5");
        fresh.calc.Evaluate("(1+2)*(3-4)^2/5");
      }
    }
    ASSERT_EQ(Outcome(rerun.calc, result), Outcome(fresh.calc, expected)) << script;
    if (earlierRunsFine)
      (rerun.calc.ErrorCode == 0 ? rerunWithoutError : rerunWithError)++;
  }
  // The scripts really run again, with and without errors of values.
  EXPECT_GT(rerunWithoutError, 200);
  EXPECT_GT(rerunWithError, 50);
}

TEST(CalcRerun, StatementFailingOnARerunDoesNotRepeatTheOnesBefore)
{
  CALC calc;
  calc.Vars.SetValue("a", "0");
  const CALC_PROGRAM script = calc.Compile("a=a+1;y=1/x");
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

TEST(CalcRerun, ScriptRunByAHostFunctionOfItselfWhileItRuns)
{
  // The host runs the same script one level up while the outer run goes through its steps.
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

TEST(CalcRerun, VariableResultIsSeenAsReadThoughAHostFunctionChangesItLater)
{
  // With function entries weaker than '(', the end stops at a ')' entry and the variable read
  // first stays the result, after the host function has stored another value.
  CALC calc;
  calc.FunctionPriority = 1;
  calc.Vars.SetValue("x", "abc");
  calc.UserFunction[0] = [&calc](double) {
    calc.Vars.SetValue("x", "1");
    return 2.0;
  };
  for (const char *script : {"x-(abs(use1))", "y=x+(int(use1))&1"}) {
    calc.Vars.SetValue("x", "abc");
    EXPECT_EQ(calc.Execute(script), "abc") << script;
    EXPECT_EQ(calc.ErrorCode, 0) << script;
    EXPECT_EQ(calc.Vars.GetValue("x"), "1") << script;
  }
  EXPECT_EQ(calc.Vars.GetValue("y"), "abc");
}

TEST(CalcRerun, HostFunctionThatThrowsLeavesTheCalculatorAsItWas)
{
  CALC calc;
  calc.Vars.SetValue("x", "2");
  calc.UserFunction[0] = [&calc](double v) {
    if (v > 1)
      throw std::runtime_error("host");
    return CALC_VAR::TextToNumber(calc.Execute("y=use1(x)"));
  };
  EXPECT_THROW(calc.Execute("y=use1(1)"), std::runtime_error);
  EXPECT_EQ(calc.Level, 0);
  // The same script, and a host function running it on a level of its own, run as before.
  calc.UserFunction[0] = [&calc](double v) {
    return v > 1 ? v : CALC_VAR::TextToNumber(calc.Execute("y=use1(x)*3"));
  };
  EXPECT_EQ(calc.Execute("y=use1(1)"), "6");
  EXPECT_EQ(calc.Level, 0);
  EXPECT_EQ(calc.Execute("y=use1(x)*3"), "6");
  EXPECT_EQ(calc.ErrorCode, 0);
}

// The escaped text back.
std::string Unescaped(const std::string &text)
{
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      plain += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      plain += text[i];
    }
  return plain;
}

std::vector<std::string> Fields(const std::string &line)
{
  std::vector<std::string> fields(1);
  for (char c : line)
    if (c == '\t')
      fields.emplace_back();
    else
      fields.back() += c;
  return fields;
}

TEST(CalcRerun, RecordedOutcomesOfRandomScripts)
{
  // Each line: a selector, a script and the outcome of each of its runs, as an earlier and
  // independently built calculator gave them (scripts drawing random numbers left out).
  std::ifstream file(CALC_OUTCOMES_FILE);
  ASSERT_TRUE(file) << CALC_OUTCOMES_FILE;
  std::string line;
  int scripts = 0, succeeded = 0;
  while (std::getline(file, line)) {
    const std::vector<std::string> fields = Fields(line);
    ASSERT_GE(fields.size(), 3u) << line;
    const std::string script = Unescaped(fields[1]);
    const std::vector<std::string> outcomes =
        RecordedRuns(static_cast<unsigned>(std::stoul(fields[0])), script);
    ASSERT_EQ(outcomes.size(), fields.size() - 2) << fields[1];
    for (size_t run = 0; run < outcomes.size(); ++run)
      EXPECT_EQ(Escaped(outcomes[run]), fields[run + 2]) << fields[1] << " run " << run;
    ++scripts;
    succeeded += outcomes[0].compare(outcomes[0].find('|'), 3, "|0|") == 0;
  }
  EXPECT_GT(scripts, 2000);
  EXPECT_GT(succeeded, 200);
}

} // namespace
