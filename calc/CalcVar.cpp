// The calculator's variable store and its two number conversions.
#include "Calc.h"
#include "Numbers.h"

#include <cstring>

int CALC_VAR::IndexOf(std::string_view name) const
{
  // A formula's few names are found faster by looking at each than by hashing the one asked
  // for (the sweep looks up x and y at every point). bench/calc_bench, its line
  // "calc formula=a=2;y=a*x^2+sin(x)/3": 523 ns a point against 625 with the hash lookup alone
  // (medians of nine runs alternated with that build; 554 against 685 in a second series).
  constexpr size_t FewNames = 8;
  if (NameList.size() > FewNames) {
    const auto found = Positions.find(name);
    return found == Positions.end() ? -1 : found->second;
  }
  for (size_t i = 0; i < NameList.size(); ++i) {
    const std::string &candidate = NameList[i];
    // Most names are one letter: those need no call of memcmp.
    if (candidate.size() == name.size() && (name.empty() || candidate[0] == name[0]) &&
        (name.size() <= 1 || std::memcmp(candidate.data(), name.data(), name.size()) == 0))
      return static_cast<int>(i);
  }
  return -1;
}

const std::string &CALC_VAR::GetValue(std::string_view name)
{
  static const std::string Absent;
  Error = 0;
  int index = IndexOf(name);
  if (index < 0) {
    Error = 12;
    return Absent;
  }
  return ValueList[index];
}

void CALC_VAR::SetValue(std::string_view name, std::string_view value)
{
  Error = 0;
  int index = IndexOf(name);
  if (index >= 0) {
    ValueList[index].assign(value); // keeps the text's capacity
    return;
  }
  // Copies first: either text may lie in one of the lists (a GetValue result), which may move.
  std::string newName(name), newValue(value);
  Positions.emplace(newName, static_cast<int>(NameList.size()));
  NameList.push_back(std::move(newName));
  ValueList.push_back(std::move(newValue));
}

double CALC_VAR::TextToNumber(std::string_view text)
{
  return ReadNumber(text, CalculatorNumbers);
}

std::string CALC_VAR::NumberToText(double value)
{
  return NumberText(value, CalculatorNumbers);
}

double CALC_VAR::Rounded(double value)
{
  return RoundToDigits(value, CalculatorNumbers);
}
