// The calculator's variable store and its two number conversions.
#include "Calc.h"

#include <charconv>
#include <cmath>

namespace
{
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// White space as the standard text-to-number conversion skips it in the "C" locale.
bool IsWhiteSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the decimal number in [first, last) (no sign) lies above the double range rather than
// below it; only asked when the conversion found it outside that range.
bool AboveRange(const char *first, const char *last)
{
  const char *p = first;
  while (p < last && *p == '0')
    ++p;
  long magnitude = 0; // decimal exponent of the first significant digit, plus one
  while (p < last && IsDigit(*p)) {
    ++magnitude;
    ++p;
  }
  if (p < last && *p == '.') {
    ++p;
    if (magnitude == 0)
      while (p < last && *p == '0') {
        --magnitude;
        ++p;
      }
    while (p < last && IsDigit(*p))
      ++p;
  }
  if (p < last && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = p < last && *p == '-';
    if (p < last && (*p == '-' || *p == '+'))
      ++p;
    long exponent = 0;
    while (p < last && IsDigit(*p)) {
      if (exponent < 1000000)
        exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0;
}
} // namespace

int CALC_VAR::IndexOf(std::string_view name) const
{
  for (size_t i = 0; i < NameList.size(); ++i)
    if (NameList[i] == name)
      return static_cast<int>(i);
  return -1;
}

bool CALC_VAR::Exists(std::string_view name) const
{
  return IndexOf(name) != -1;
}

std::string CALC_VAR::GetValue(std::string_view name)
{
  Error = 0;
  int index = IndexOf(name);
  if (index < 0) {
    Error = 12;
    return std::string();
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
  NameList.emplace_back(name);
  ValueList.emplace_back(value);
}

double CALC_VAR::TextToNumber(std::string_view text)
{
  const char *p = text.data();
  const char *last = p + text.size();
  while (p < last && IsWhiteSpace(*p))
    ++p;
  bool negative = false;
  if (p < last && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Only a decimal number counts: no second sign, no "inf", "nan" or hexadecimal digits.
  bool numberStarts = p < last && (IsDigit(*p) || (*p == '.' && p + 1 < last && IsDigit(p[1])));
  if (!numberStarts)
    return 0.0;
  double value = 0.0;
  std::from_chars_result read = std::from_chars(p, last, value, std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range)
    value = AboveRange(p, read.ptr) ? HUGE_VAL : 0.0;
  return negative ? -value : value;
}

int CALC_VAR::NumberToChars(double value, char *out)
{
  if (value == 0.0) { // also -0
    out[0] = '0';
    return 1;
  }
  if (!std::isfinite(value)) // the calculator reports these as errors before writing them
    return static_cast<int>(std::to_chars(out, out + NumberTextCapacity, value).ptr - out);

  // d.dddddddddddddde[+-]x: the value rounded to 15 significant digits.
  char scientific[NumberTextCapacity];
  char *end = std::to_chars(scientific, scientific + sizeof scientific, value,
                            std::chars_format::scientific, 14)
                  .ptr;
  const char *p = scientific;
  int length = 0;
  if (*p == '-') {
    out[length++] = '-';
    ++p;
  }
  char digits[15];
  int count = 0;
  digits[count++] = *p++;
  ++p; // the point
  while (*p != 'e')
    digits[count++] = *p++;
  ++p;
  bool negativeExponent = *p++ == '-';
  int exponent = 0; // value = d.ddd x 10^exponent
  while (p < end)
    exponent = exponent * 10 + (*p++ - '0');
  if (negativeExponent)
    exponent = -exponent;
  while (count > 1 && digits[count - 1] == '0')
    --count;

  if (exponent >= -4 && exponent <= 14) { // fixed: 0.0001 .. 999999999999999
    if (exponent >= 0) {
      for (int i = 0; i <= exponent; ++i)
        out[length++] = i < count ? digits[i] : '0';
      if (count > exponent + 1) {
        out[length++] = '.';
        for (int i = exponent + 1; i < count; ++i)
          out[length++] = digits[i];
      }
    } else {
      out[length++] = '0';
      out[length++] = '.';
      for (int i = 0; i < -exponent - 1; ++i)
        out[length++] = '0';
      for (int i = 0; i < count; ++i)
        out[length++] = digits[i];
    }
    return length;
  }
  out[length++] = digits[0];
  if (count > 1) {
    out[length++] = '.';
    for (int i = 1; i < count; ++i)
      out[length++] = digits[i];
  }
  out[length++] = 'E';
  return static_cast<int>(std::to_chars(out + length, out + NumberTextCapacity, exponent).ptr -
                          out);
}

std::string CALC_VAR::NumberToText(double value)
{
  char text[NumberTextCapacity];
  return std::string(text, NumberToChars(value, text));
}
