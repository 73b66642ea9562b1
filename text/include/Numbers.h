// The program's number texts: one writer and one reader of decimal numbers, in the style of the
// data texts ("%.10g") or of the calculator's 15-digit texts. '.' is the decimal point whatever
// the process locale.
#pragma once

#include <cfloat>
#include <limits>
#include <string>
#include <string_view>

// What differs between the two kinds of number text.
struct NUMBER_STYLE {
  int Digits; // significant digits written, at most 15
  // Exponents written as the calculator writes them ("1E-5", "1.5E20": no '+', no padding) and
  // zero always unsigned; else as printf's "%g" ("1e-05", "1.5e+20", "-0").
  bool CalculatorExponent;
  double AboveRange; // the magnitude read for a number above the double range
};

// Grid cells, data files and the network file: printf's "%.10g", too large reads as +-DBL_MAX.
inline constexpr NUMBER_STYLE DataNumbers{10, false, DBL_MAX};
// The calculator: 15 digits, too large reads as +-infinity.
inline constexpr NUMBER_STYLE CalculatorNumbers{15, true, std::numeric_limits<double>::infinity()};

// Room for any text WriteNumber writes.
inline constexpr int NumberTextCapacity = 32;

// `value` with style.Digits significant digits (correctly rounded, ties to even), trailing zeros
// dropped; fixed notation for 1e-4 <= |rounded value| < 10^Digits, else d.ddd and the exponent.
// Infinities and NaN give "inf", "-inf", "nan" and "-nan". Writes into `out` (at least
// NumberTextCapacity bytes) and returns the length.
int WriteNumber(double value, const NUMBER_STYLE &style, char *out);
std::string NumberText(double value, const NUMBER_STYLE &style);

// The number at the start of `text`: leading white space skipped, then the longest prefix of the
// form [sign] digits [. digits] [e|E [sign] digits] (with at least one digit before the
// exponent); the rest is ignored; 0 when there is none ("inf", "nan" and hex numbers included).
// Too small reads as 0 with its sign, too large as style.AboveRange with its sign.
double ReadNumber(std::string_view text, const NUMBER_STYLE &style);
// Whether ReadNumber finds a number at the start of `text`; when not, it reads 0.
bool StartsWithNumber(std::string_view text);

// ReadNumber(NumberText(value, style), style) without making the text: the value rounded to
// style.Digits significant digits (past the largest double: style.AboveRange; subnormal results
// rounded again to the nearest double). Infinities and NaN give 0, as their texts read.
double RoundToDigits(double value, const NUMBER_STYLE &style);

// NumberText(value, DataNumbers): "%.10g" as the grid cells and files hold numbers.
std::string FormatReal(double value);
// ReadNumber(text, DataNumbers): the number in a grid cell, an edit or a file. Always finite.
double NumberIn(std::string_view text);

// The integer in a text, as the standard decimal conversion reads it: leading white space,
// an optional sign, digits up to the first other character; 0 without digits; values beyond
// the 32-bit range are clamped to it.
int IntegerIn(std::string_view text);
