#include "Numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool IsWhiteSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// 10^0 .. 10^19, all that fit in 64 bits (each is also an exact double).
constexpr auto PowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t &entry : powers) {
    entry = power;
    power *= 10; // wraps after the last one, which is not used
  }
  return powers;
}();

// The double nearest to 10^k for -4 <= k <= 18 (exact for k >= 0): where the first digit of a
// fixed text moves, and the scales of rounded digits.
double PowerOfTen(int k)
{
  static constexpr double Powers[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,
                                      1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  return Powers[k + 4];
}

// A magnitude rounded to N significant digits: Digits x 10^(Exponent - N + 1), where
// 10^(N-1) <= Digits < 10^N (Digits = 0 for zero).
struct DECIMAL {
  uint64_t Digits;
  int Exponent;
};

// The rounding for 1e-4 <= magnitude < 10^digits, where fixed notation is written and nearly
// every number of the program lies; false elsewhere. `whole` is the magnitude times
// 10^(digits - 1 - exponent) rounded to a whole number, 10^(digits-1) <= whole <= 10^digits, and
// `exponent` the magnitude's decimal exponent. The product is rounded in doubles: below 2^50, its
// halves are exact doubles, and when it lies on one, the product's exact error (a fused
// multiply-add) tells on which side of it the true product lies. This is exact (ties to even) at
// a fraction of the cost of the library's conversion: every number the data table stores is
// rounded here, and the calculator rounds every operation (with the library's text and back
// instead, window_bench data-1M took 2.5 s against 1.0 s, calc_bench y=sin(x) 421 against
// 186 ns a point).
bool RoundInFixedRange(double magnitude, int digits, double &whole, int &exponent)
{
  if (!(magnitude >= 1e-4 && magnitude < PowerOfTen(digits)))
    return false;
  // floor(log10(2) * binary exponent), log10(2) being about 1233 / 4096: the decimal exponent
  // or one less, told apart by the next power of ten (the doubles nearest to 10^-1..10^-4 lie
  // above them, so the comparison never takes a number below a power for one above it).
  const int binaryExponent = int(std::bit_cast<uint64_t>(magnitude) >> 52) - 1023;
  exponent = (binaryExponent * 1233) >> 12;
  exponent += magnitude >= PowerOfTen(exponent + 1);
  const double scale = PowerOfTen(digits - 1 - exponent); // at most 10^18: exact
  const double product = magnitude * scale;
  whole = (product + 0x1p52) - 0x1p52; // to a whole number, ties to even
  if (const double rest = product - whole; rest == 0.5 || rest == -0.5) {
    const double error = std::fma(magnitude, scale, -product); // of the product, exactly
    if ((rest > 0 && error > 0) || (rest < 0 && error < 0))
      whole += 2 * rest;
  }
  return true;
}

// Any finite magnitude, through the library's conversion "d.ddddde+x".
DECIMAL RoundWithLibrary(double magnitude, int digits)
{
  char text[NumberTextCapacity];
  const char *end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, digits - 1)
          .ptr;
  DECIMAL decimal{0, 0};
  const char *p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.')
      decimal.Digits = decimal.Digits * 10 + uint64_t(*p - '0');
  ++p;
  std::from_chars(p + (*p == '+'), end, decimal.Exponent); // from_chars takes no '+'
  return decimal;
}

// Whether the decimal number in [first, last) (no sign) lies above the double range rather than
// below it; only asked when the conversion found it outside that range.
bool IsAboveRange(const char *first, const char *last)
{
  const char *p = first;
  while (p < last && *p == '0')
    ++p;
  long magnitude = 0; // decimal exponent of the first significant digit, plus one
  for (; p < last && IsDigit(*p); ++p)
    ++magnitude;
  if (p < last && *p == '.') {
    ++p;
    if (magnitude == 0)
      for (; p < last && *p == '0'; ++p)
        --magnitude;
    while (p < last && IsDigit(*p))
      ++p;
  }
  if (p < last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '-' || *p == '+'))
      ++p;
    long exponent = 0;
    for (; p < last && IsDigit(*p); ++p)
      if (exponent < 1000000)
        exponent = exponent * 10 + (*p - '0');
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude > 0;
}

// "00" .. "99": the digits come two at a time, which halves the chain of divisions. (With the
// library's "%g" conversion for the whole text instead, calc_bench y=sin(x), the sweep of the
// data generation, took 243 against 186 ns a point.)
constexpr auto DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = char('0' + i / 10);
    pairs[2 * i + 1] = char('0' + i % 10);
  }
  return pairs;
}();

// The `count` last digits of `value` < 10^count, leading zeros included, at `out`.
void WriteDigits(uint64_t value, int count, char *out)
{
  for (; count >= 2; count -= 2, value /= 100)
    std::memcpy(out + count - 2, &DigitPairs[2 * (value % 100)], 2);
  if (count == 1)
    out[0] = char('0' + value);
}

// The digits up to the last one that is not '0' (at least one).
int SignificantCount(const char *digits, int count)
{
  while (count > 1 && digits[count - 1] == '0')
    --count;
  return count;
}

} // namespace

int WriteNumber(double value, const NUMBER_STYLE &style, char *out)
{
  char *const capacityEnd = out + NumberTextCapacity;
  if (!std::isfinite(value))
    return int(std::to_chars(out, capacityEnd, value).ptr - out);
  char *p = out;
  if (std::signbit(value) && !(value == 0 && style.CalculatorExponent))
    *p++ = '-';
  const double magnitude = std::fabs(value);
  DECIMAL decimal;
  if (double whole; RoundInFixedRange(magnitude, style.Digits, whole, decimal.Exponent)) {
    decimal.Digits = uint64_t(whole);
    if (decimal.Digits == PowersOfTen[style.Digits]) { // rounded up to the next power of ten
      decimal.Digits = PowersOfTen[style.Digits - 1];
      ++decimal.Exponent;
    }
  } else {
    decimal = RoundWithLibrary(magnitude, style.Digits);
  }

  // The digits are written where the text needs them, the point put in afterwards.
  const int exponent = decimal.Exponent;
  if (exponent >= -4 && exponent < 0) { // "0.", -exponent - 1 zeros and the digits
    std::memcpy(p, "0.000", 5);         // the digits go over the zeros past -exponent - 1 of them
    p += 1 - exponent;
    WriteDigits(decimal.Digits, style.Digits, p);
    return int(p - out) + SignificantCount(p, style.Digits);
  }
  if (exponent >= 0 && exponent < style.Digits) { // the whole part, then any other digits
    WriteDigits(decimal.Digits, style.Digits, p);
    const int whole = exponent + 1, count = SignificantCount(p, style.Digits);
    if (count <= whole)
      return int(p - out) + whole;
    std::memmove(p + whole + 1, p + whole, size_t(count - whole)); // the other digits one on
    p[whole] = '.';
    return int(p - out) + count + 1;
  }
  WriteDigits(decimal.Digits, style.Digits, p + 1); // d.ddd and the exponent
  const int count = SignificantCount(p + 1, style.Digits);
  p[0] = p[1];
  p[1] = '.';
  p += count > 1 ? count + 1 : 1;
  if (style.CalculatorExponent) {
    *p++ = 'E';
    return int(std::to_chars(p, capacityEnd, exponent).ptr - out);
  }
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  if (std::abs(exponent) < 10)
    *p++ = '0';
  return int(std::to_chars(p, capacityEnd, std::abs(exponent)).ptr - out);
}

std::string NumberText(double value, const NUMBER_STYLE &style)
{
  char text[NumberTextCapacity];
  return std::string(text, WriteNumber(value, style, text));
}

namespace
{
// Where the digits of the number at the start of `text` begin, past white space and one sign
// (`negative` says which); null when no number starts there. The library's conversion would
// also take a second sign, "inf", "nan" or "infinity".
const char *NumberDigits(std::string_view text, bool &negative)
{
  const char *p = text.data();
  const char *end = p + text.size();
  while (p < end && IsWhiteSpace(*p))
    ++p;
  negative = p < end && *p == '-';
  if (p < end && (*p == '+' || *p == '-'))
    ++p;
  if (!(p < end && (IsDigit(*p) || (*p == '.' && end - p > 1 && IsDigit(p[1])))))
    return nullptr;
  return p;
}
} // namespace

bool StartsWithNumber(std::string_view text)
{
  bool negative;
  return NumberDigits(text, negative) != nullptr;
}

double ReadNumber(std::string_view text, const NUMBER_STYLE &style)
{
  bool negative;
  const char *p = NumberDigits(text, negative);
  if (!p)
    return 0.0;
  const char *end = text.data() + text.size();
  double magnitude = 0.0;
  const std::from_chars_result read = std::from_chars(p, end, magnitude);
  if (read.ec == std::errc::result_out_of_range)
    magnitude = IsAboveRange(p, read.ptr) ? style.AboveRange : 0.0;
  return negative ? -magnitude : magnitude;
}

double RoundToDigits(double value, const NUMBER_STYLE &style)
{
  double whole;
  int exponent;
  // The whole number and the power of ten are exact doubles: one correctly rounded division
  // reads the text's value.
  if (RoundInFixedRange(std::fabs(value), style.Digits, whole, exponent))
    return std::copysign(whole / PowerOfTen(style.Digits - 1 - exponent), value);
  char text[NumberTextCapacity];
  return ReadNumber(std::string_view(text, WriteNumber(value, style, text)), style);
}

std::string FormatReal(double value)
{
  return NumberText(value, DataNumbers);
}

double NumberIn(std::string_view text)
{
  return ReadNumber(text, DataNumbers);
}

int IntegerIn(std::string_view text)
{
  const char *p = text.data();
  const char *end = p + text.size();
  while (p < end && IsWhiteSpace(*p))
    ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  long long value = 0;
  for (; p < end && IsDigit(*p); ++p)
    if (value <= INT32_MAX + 1LL)
      value = value * 10 + (*p - '0');
  if (negative)
    value = -value;
  return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
