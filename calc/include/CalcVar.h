// The calculator's variable store and its 15-digit number texts.
// Texts are 8-bit strings (Windows-1250); names are compared byte by byte.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The variable store: names and their value texts in creation order, compared byte by byte.
class CALC_VAR
{
public:
  int Error = 0;                      // 0, or 12 after GetValue of an absent name
  std::vector<std::string> NameList;  // names in creation order
  std::vector<std::string> ValueList; // ValueList[i] belongs to NameList[i]

  CALC_VAR() = default;
  CALC_VAR(const CALC_VAR &) = delete;
  CALC_VAR &operator=(const CALC_VAR &) = delete;

  int IndexOf(std::string_view name) const; // 0-based index, or -1
  // The stored text, valid until the next SetValue; "" and Error 12 when absent. A reference:
  // the caller copies only when it keeps the text.
  const std::string &GetValue(std::string_view name);
  void SetValue(std::string_view name, std::string_view value); // replaces or appends

  // The leading decimal number of a text ('.' as the point whatever the locale), 0 when none.
  static double TextToNumber(std::string_view text);
  // 15 significant digits, fixed for 0.0001 <= |value| < 1e15, else like 2.5E-7.
  static std::string NumberToText(double value);
  // TextToNumber(NumberToText(value)) without making the text: rounded to 15 significant digits,
  // infinity past the largest double; infinities and NaN give 0, as their texts read.
  static double Rounded(double value);

private:
  // Where each name stands in NameList, so that a script of many variables finds each in one
  // step; the lists keep the creation order.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> Positions;
};
