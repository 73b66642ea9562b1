// The calculator's variable store and its two number conversions.
#include "Calc.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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
// Exactly representable powers of ten.
constexpr double ExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal number at [p, last) (no sign) when it has at most 15 significant digits and a
// decimal exponent within +-22, as every calculator text has: then digits and power of ten are
// exact doubles and one multiplication or division rounds correctly, as the full conversion
// would. False for everything else.
bool ReadShortDecimal(const char *p, const char *last, double &value)
{
  uint64_t digits = 0;
  int significant = 0;
  int scale = 0; // value = digits x 10^scale
  while (p < last && *p == '0')
    ++p;
  for (; p < last && IsDigit(*p); ++p) {
    if (++significant > 15)
      return false;
    digits = digits * 10 + (*p - '0');
  }
  if (p < last && *p == '.') {
    ++p;
    if (significant == 0)
      for (; p < last && *p == '0'; ++p)
        --scale;
    for (; p < last && IsDigit(*p); ++p) {
      if (++significant > 15)
        return false;
      digits = digits * 10 + (*p - '0');
      --scale;
    }
  }
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char *q = p + 1;
    bool negative = q < last && *q == '-';
    if (q < last && (*q == '-' || *q == '+'))
      ++q;
    if (q < last && IsDigit(*q)) { // else the 'e' is no part of the number
      int exponent = 0;
      for (; q < last && IsDigit(*q); ++q)
        if (exponent < 10000)
          exponent = exponent * 10 + (*q - '0');
      scale += negative ? -exponent : exponent;
    }
  }
  if (digits == 0) {
    value = 0.0;
    return true;
  }
  if (scale < -22 || scale > 22)
    return false;
  const double whole = static_cast<double>(digits);
  value = scale < 0 ? whole / ExactPowers[-scale] : whole * ExactPowers[scale];
  return true;
}
} // namespace

int CALC_VAR::IndexOf(std::string_view name) const
{
  for (size_t i = 0; i < NameList.size(); ++i) {
    const std::string &candidate = NameList[i];
    // Most names are one letter: those need no call of memcmp.
    if (candidate.size() == name.size() && (name.empty() || candidate[0] == name[0]) &&
        (name.size() <= 1 || std::memcmp(candidate.data(), name.data(), name.size()) == 0))
      return static_cast<int>(i);
  }
  return -1;
}

bool CALC_VAR::Exists(std::string_view name) const
{
  return IndexOf(name) != -1;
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
  NameList.push_back(std::move(newName));
  ValueList.push_back(std::move(newValue));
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
  if (ReadShortDecimal(p, last, value))
    return negative ? -value : value;
  std::from_chars_result read = std::from_chars(p, last, value, std::chars_format::general);
  if (read.ec == std::errc::result_out_of_range)
    value = AboveRange(p, read.ptr) ? HUGE_VAL : 0.0;
  return negative ? -value : value;
}

namespace
{
constexpr uint64_t TenPow14 = 100000000000000ULL;
constexpr uint64_t TenPow15 = 1000000000000000ULL;

// The positive finite `magnitude` as digits x 10^(exponent - 14), digits with exactly 15
// places, correctly rounded (ties to even), through the standard library's conversion.
void RoundExactly(double magnitude, uint64_t &digits, int &exponent)
{
  char scientific[32]; // d.dddddddddddddde[+-]x
  char *end = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                            std::chars_format::scientific, 14)
                  .ptr;
  const char *p = scientific;
  digits = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.')
      digits = digits * 10 + (*p - '0');
  ++p;
  bool negative = *p++ == '-';
  exponent = 0;
  while (p < end)
    exponent = exponent * 10 + (*p++ - '0');
  if (negative)
    exponent = -exponent;
}

// Powers of ten as unevaluated sums Hi + Lo of two doubles (about 64 correct bits), for the
// fast rounding below: 10^-290..10^308, where both parts are normal numbers.
constexpr int MinPower = -290;
constexpr int MaxPower = 308;
struct POWERS_OF_TEN {
  double Hi[MaxPower - MinPower + 1];
  double Lo[MaxPower - MinPower + 1];
  POWERS_OF_TEN()
  {
    for (int k = MinPower; k <= MaxPower; ++k) {
      long double power = std::pow(10.0L, static_cast<long double>(k));
      Hi[k - MinPower] = static_cast<double>(power);
      Lo[k - MinPower] = static_cast<double>(power - Hi[k - MinPower]);
    }
  }
};

// a * b - product exactly, for product = a * b rounded: what std::fma(a, b, -product) gives.
// Without a fused multiply-add in the instruction set std::fma is a library call, slower than
// Dekker's splitting, which is exact while a and b stay below 1e290 and neither product part
// underflows (both hold for the scaled numbers below; larger ones take std::fma).
double ProductError(double a, double b, double product)
{
  if (!(a < 1e290 && b < 1e290))
    return std::fma(a, b, -product);
  constexpr double split = 134217729.0; // 2^27 + 1
  const double ca = split * a, aHigh = ca - (ca - a), aLow = a - aHigh;
  const double cb = split * b, bHigh = cb - (cb - b), bLow = b - bHigh;
  return ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// The same as RoundExactly, computed in double-double arithmetic whenever that decides the
// rounding beyond doubt: the text conversion costs more than all the rest of an operation.
void RoundTo15Digits(double magnitude, uint64_t &digits, int &exponent)
{
  if constexpr (std::numeric_limits<long double>::digits >= 64) {
    static const POWERS_OF_TEN powers;
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biasedExponent = static_cast<int>(bits >> 52);
    if (biasedExponent != 0) { // subnormal numbers take the exact way
      // floor(log10(2) * floor(log2(magnitude))): the decimal exponent or one less
      int guess = ((biasedExponent - 1023) * 78913) >> 18;
      for (int attempt = 0; attempt < 2; ++attempt, ++guess) {
        const int scale = 14 - guess;
        if (scale < MinPower || scale > MaxPower)
          break;
        // scaled = high + low = magnitude * 10^scale with a relative error below 1e-19,
        // so below 1e-4 on a product under 1e15.
        const double powerHi = powers.Hi[scale - MinPower];
        const double high = magnitude * powerHi;
        const double low =
            ProductError(magnitude, powerHi, high) + magnitude * powers.Lo[scale - MinPower];
        if (high >= 1e15)
          continue; // the guess was one too small (or a carry: both attempts agree)
        if (high < 99999999999999.0)
          break;
        const double twoTo52 = 4503599627370496.0; // adding it rounds to a whole number
        double rounded = (high + twoTo52) - twoTo52;
        double rest = (high - rounded) + low;
        if (rest > 0.5) {
          rounded += 1;
          rest -= 1;
        } else if (rest < -0.5) {
          rounded -= 1;
          rest += 1;
        }
        if (rest > 0.499 || rest < -0.499)
          break; // too close to a tie to decide here
        digits = static_cast<uint64_t>(rounded);
        exponent = guess;
        if (digits == TenPow15) {
          digits = TenPow14;
          ++exponent;
        }
        return;
      }
    }
  }
  RoundExactly(magnitude, digits, exponent);
}

// The 15 digits of 10^14 <= value < 10^15, two at a time in two independent halves.
void WriteDigits(uint64_t value, char *digits)
{
  static constexpr char Pairs[] = "00010203040506070809101112131415161718192021222324"
                                  "25262728293031323334353637383940414243444546474849"
                                  "50515253545556575859606162636465666768697071727374"
                                  "75767778798081828384858687888990919293949596979899";
  uint32_t high = static_cast<uint32_t>(value / 100000000); // 7 digits
  uint32_t low = static_cast<uint32_t>(value % 100000000);  // 8 digits
  for (int i = 14; i > 7; i -= 2, low /= 100)
    std::memcpy(digits + i - 1, Pairs + 2 * (low % 100), 2);
  for (int i = 6; i > 0; i -= 2, high /= 100)
    std::memcpy(digits + i - 1, Pairs + 2 * (high % 100), 2);
  digits[0] = static_cast<char>('0' + high);
}

// The text of a rounded number: `count` significant digits (no trailing zero) of the 15 in
// `digits` (which has room for 32), d.ddd x 10^exponent. The digits go over in copies of a
// fixed 16 bytes, single moves instead of a loop; what lands past the text's end is ignored.
int WriteRounded(bool negative, const char *digits, int count, int exponent, char *out)
{
  int length = 0;
  if (negative)
    out[length++] = '-';
  if (exponent >= -4 && exponent <= 14) { // fixed: 0.0001 .. 999999999999999
    if (exponent >= 0) {
      std::memcpy(out + length, digits, 16); // the integer part, zeros included
      length += exponent + 1;
      if (count > exponent + 1) {
        out[length++] = '.';
        std::memcpy(out + length, digits + exponent + 1, 16);
        length += count - exponent - 1;
      }
    } else {
      std::memcpy(out + length, "0.000", 5);
      length += 1 - exponent; // "0." and -exponent - 1 zeros
      std::memcpy(out + length, digits, 16);
      length += count;
    }
    return length;
  }
  out[length++] = digits[0];
  if (count > 1) {
    out[length++] = '.';
    std::memcpy(out + length, digits + 1, 16);
    length += count - 1;
  }
  out[length++] = 'E';
  return static_cast<int>(
      std::to_chars(out + length, out + CALC_VAR::NumberTextCapacity, exponent).ptr - out);
}

} // namespace

int CALC_VAR::NumberToChars(double value, char *out)
{
  double readBack;
  return NumberToChars(value, out, readBack);
}

int CALC_VAR::NumberToChars(double value, char *out, double &readBack)
{
  if (value == 0.0) { // also -0
    out[0] = '0';
    readBack = 0.0;
    return 1;
  }
  if (!std::isfinite(value)) { // the calculator reports these as errors before writing them
    int length = static_cast<int>(std::to_chars(out, out + NumberTextCapacity, value).ptr - out);
    readBack = TextToNumber(std::string_view(out, length));
    return length;
  }

  uint64_t rounded;
  int exponent; // value = d.dddd x 10^exponent
  RoundTo15Digits(std::fabs(value), rounded, exponent);
  // The text's value is rounded x 10^(exponent - 14); with an exact power of ten one operation
  // rounds it correctly, as reading the text would (else the text is read below).
  const int scale = exponent - 14;
  const bool exactScale = scale >= -22 && scale <= 22;
  if (exactScale) {
    const double whole = static_cast<double>(rounded);
    const double magnitude = scale < 0 ? whole / ExactPowers[-scale] : whole * ExactPowers[scale];
    readBack = value < 0 ? -magnitude : magnitude;
  }
  char digits[32]; // 15 digits, and room for WriteRounded's fixed-size copies
  WriteDigits(rounded, digits);
  int count = 15;
  while (count > 1 && digits[count - 1] == '0')
    --count;

  const int length = WriteRounded(value < 0, digits, count, exponent, out);
  if (!exactScale)
    readBack = TextToNumber(std::string_view(out, length));
  return length;
}

bool CALC_VAR::IsNormalFixed(std::string_view text)
{
  double value;
  return IsNormalFixed(text, value);
}

bool CALC_VAR::IsNormalFixed(std::string_view text, double &value)
{
  // A decimal with at most 15 significant digits is the 15-digit rounding of the double
  // nearest to it, so a text in the exact form NumberToChars writes comes back unchanged.
  // Its digits and their power of ten are exact doubles: one division reads it.
  const char *p = text.data();
  const char *end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (negative)
    ++p;
  if (p == end)
    return false;
  const char *integer = p;
  uint64_t digits = 0;
  for (; p < end && IsDigit(*p); ++p)
    digits = digits * 10 + (*p - '0');
  const int integerDigits = static_cast<int>(p - integer);
  if (integerDigits == 0 || integerDigits > 15 || (integerDigits > 1 && *integer == '0'))
    return false;
  const bool zeroInteger = *integer == '0';
  int fractionDigits = 0;
  if (p == end) { // a whole number: "0" only unsigned
    if (zeroInteger && negative)
      return false;
  } else {
    if (*p != '.' || ++p == end)
      return false;
    const char *fraction = p;
    for (; p < end && IsDigit(*p) && p - fraction < 19; ++p)
      digits = digits * 10 + (*p - '0');
    if (p != end || end[-1] == '0')
      return false;
    fractionDigits = static_cast<int>(end - fraction);
    if (!zeroInteger) {
      if (integerDigits + fractionDigits > 15)
        return false;
    } else {
      int leadingZeros = 0; // 0.0001 is the smallest fixed magnitude
      while (fraction[leadingZeros] == '0')
        ++leadingZeros;
      if (leadingZeros > 3 || fractionDigits - leadingZeros > 15)
        return false;
    }
  }
  const double magnitude = static_cast<double>(digits) / ExactPowers[fractionDigits];
  value = negative ? -magnitude : magnitude;
  return true;
}

std::string CALC_VAR::NumberToText(double value)
{
  char text[NumberTextCapacity];
  return std::string(text, NumberToChars(value, text));
}
