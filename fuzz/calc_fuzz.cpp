// Random scripts through CALC::Execute with a few variables set, host functions that nest,
// and the outcome checked against the calculator's promises.
#include "Calc.h"
#include "CalcScanner.h"
#include "CalcVariableTexts.h"
#include "FuzzCheck.h"
#include "Texts.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

bool HoldsNonFinite(const std::string &text)
{
  std::string lower;
  for (char c : text)
    lower += AsciiLower(c);
  return lower.find("inf") != std::string::npos || lower.find("nan") != std::string::npos;
}

// Whether a successful run may return "": its last statement's expression is empty (ended by
// ';' at once) or names a variable whose text is empty.
bool EmptyResultAllowed(CALC &calc, const std::string &script)
{
  const std::string text = RemoveSpaces(script);
  size_t start = 0;
  for (;;) {
    size_t separator = text.find(';', start);
    if (separator == std::string::npos || separator + 1 >= text.size())
      break;
    start = separator + 1;
  }
  size_t end = text.find(';', start);
  if (end == std::string::npos)
    end = text.size();
  size_t equals = text.find('=', start);
  if (equals != std::string::npos && equals < end)
    start = equals + 1;
  const std::string expression = text.substr(start, end - start);
  if (expression.empty())
    return true;
  int index = calc.Vars.IndexOf(expression);
  return !FindOperation(expression, 1) && index >= 0 && calc.Vars.ValueList[index].empty();
}

// A calculator as every run here starts it: variables chosen by the script's bytes, and host
// functions that nest on the same calculator.
void Prepare(CALC &calc, unsigned selector)
{
  calc.Vars.SetValue("x", VariableTexts[selector % VariableTextCount]);
  calc.Vars.SetValue("y", VariableTexts[selector / 16 % VariableTextCount]);
  calc.Vars.SetValue("a", VariableTexts[selector / 256 % VariableTextCount]);
  // use1 nests on the same calculator a few levels deep or all the way to the limit;
  // use2 can return an infinity; use3 stays empty.
  calc.UserFunction[0] = [&calc, deep = selector % 7 == 0](double argument) {
    if (!deep && (argument >= 3 || argument < 0))
      return argument * 2;
    return CALC_VAR::TextToNumber(
        calc.Execute("use1(" + CALC_VAR::NumberToText(argument + 1) + ")+a"));
  };
  calc.UserFunction[1] = [](double argument) { return 1 / argument; };
}

// No variable holds an infinity or NaN.
void CheckSoundVariables(CALC &calc)
{
  for (const std::string &text : calc.Vars.ValueList)
    CHECK(!HoldsNonFinite(text));
}

std::string Outcome(const CALC &calc, const std::string &result)
{
  std::string outcome = result + "|" + std::to_string(calc.ErrorCode) + "|" +
                        std::to_string(calc.ErrorPosition) + "|" + std::to_string(calc.Assigned);
  for (size_t i = 0; i < calc.Vars.NameList.size(); ++i)
    outcome += "|" + calc.Vars.NameList[i] + "=" + calc.Vars.ValueList[i];
  return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::string script(reinterpret_cast<const char *>(data), size);
  unsigned selector = 0;
  for (unsigned char c : script)
    selector = selector * 31 + c;

  CALC calc;
  Prepare(calc, selector);
  calc.ErrorCode = 0;
  const CALC_PROGRAM program = calc.Compile(script);
  const std::string result = calc.Execute(program);

  CHECK(calc.ErrorCode >= 0 && calc.ErrorCode <= 16);
  CHECK(calc.ErrorCode != 2 && calc.ErrorCode != 5 && calc.ErrorCode != 12);
  CHECK(calc.Level == 0);
  CHECK(calc.ErrorPosition >= 0 &&
        calc.ErrorPosition <= static_cast<int>(RemoveSpaces(script).size()));
  if (calc.ErrorCode != 0)
    CHECK(result.empty());
  else
    CHECK(!result.empty() || EmptyResultAllowed(calc, script));
  CHECK(!HoldsNonFinite(result));
  CheckSoundVariables(calc);

  // Run again, the script goes through the steps compiled the first time; after another script
  // in between its text is compiled afresh. Both must end alike (rnd draws from one sequence:
  // left out).
  if (RemoveSpaces(script).find("rnd") == std::string::npos) { // "r nd" draws too
    CALC fresh;
    Prepare(fresh, selector);
    fresh.Execute(script);
    fresh.Execute("0");
    const std::string rerun = calc.Execute(program);
    const std::string recompiled = fresh.Execute(script);
    CHECK(Outcome(calc, rerun) == Outcome(fresh, recompiled));
    CheckSoundVariables(calc);
  }
  return 0;
}
