// Field reading and writing, quoting and the number readers on random texts.
// Input: separator, quote, field index, two bytes not read (the seed corpus keeps its layout),
// then the line, a NUL and the value.
#include "Fields.h"
#include "FuzzCheck.h"
#include "Numbers.h"
#include "Texts.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

std::string FieldOf(const std::string &text, char separator, int index, char quote)
{
  std::string field;
  GetField(text, separator, field, index, quote);
  return field;
}

void CheckGetField(const std::string &line, char separator, int index, char quote)
{
  std::string field;
  int start = GetField(line, separator, field, index, quote);
  CHECK(start >= 0 && start <= static_cast<int>(line.size()));
  CHECK(field.size() <= line.size());
  if (index < 0)
    CHECK(start == 0 && field.empty());
}

// The one-pass reader gives field after field exactly as GetField gives each, then stops.
void CheckNextField(const std::string &line, char separator, char quote)
{
  std::string field;
  int index = 0;
  for (size_t start = 0; start != std::string::npos; ++index) {
    start = NextField(line, start, separator, field, quote);
    CHECK(field == FieldOf(line, separator, index, quote));
  }
  CHECK(GetField(line, separator, field, index, quote) == static_cast<ptrdiff_t>(line.size()));
}

void CheckSetField(const std::string &line, char separator, const std::string &value, int index,
                   char quote)
{
  std::string changed = line;
  CHECK(SetField(changed, separator, value, index, quote) == 0);
  // A NUL separator or quote puts NULs into the result, which then ends early: nothing more
  // holds for its text.
  if (separator == '\0' || quote == '\0')
    return;
  CHECK(changed.empty() || changed.back() != separator);

  // With no quote characters in the line every field can be found again: the new value at the
  // index, the old fields elsewhere.
  const bool plainCharacters = separator != quote;
  if (plainCharacters && line.find(quote) == std::string::npos) {
    int fieldCount = 1;
    for (char c : line)
      fieldCount += c == separator;
    for (int j = 0; j <= std::max(fieldCount, index + 1); ++j) {
      std::string expected = j == index ? value : FieldOf(line, separator, j, quote);
      CHECK(FieldOf(changed, separator, j, quote) == expected);
    }
  }
  if (plainCharacters)
    CHECK(FieldOf(QuoteField(value, separator, quote), separator, 0, quote) == value);
}

bool IsNumberCharacter(char c)
{
  return std::strchr("0123456789+-.eE \t\r\n\v\f", c) != nullptr && c != '\0';
}

void CheckNumbers(const std::string &text)
{
  double number = NumberIn(text);
  CHECK(std::isfinite(number));
  // Where strtod reads only decimal characters it must agree exactly.
  char *end = nullptr;
  double reference = std::strtod(text.c_str(), &end);
  bool decimalOnly = true;
  for (const char *p = text.c_str(); p < end; ++p)
    decimalOnly = decimalOnly && IsNumberCharacter(*p);
  if (decimalOnly && std::isfinite(reference))
    CHECK(number == reference);
  if (decimalOnly && std::isinf(reference))
    CHECK(std::fabs(number) == 1.7976931348623157e308);

  long integer = std::strtol(text.c_str(), nullptr, 10);
  integer = std::max<long>(INT32_MIN, std::min<long>(INT32_MAX, integer));
  CHECK(IntegerIn(text) == integer);

  // Ten significant digits read back within the rounding of the tenth digit.
  double again = NumberIn(FormatReal(number));
  CHECK(std::fabs(again - number) <= std::fabs(number) * 1e-9);

  // The calculator's style reads alike but for numbers above the double range.
  const double calculator = ReadNumber(text, CalculatorNumbers);
  CHECK(calculator == number || (std::isinf(calculator) && std::fabs(number) == DBL_MAX &&
                                 std::signbit(calculator) == std::signbit(number)));

  // Rounding is the written text read back, bit for bit, in both styles; the first bytes of the
  // text as a double reach subnormals, infinities and NaN too.
  double bits = 0;
  std::memcpy(&bits, text.data(), std::min(text.size(), sizeof bits));
  for (const NUMBER_STYLE &style : {DataNumbers, CalculatorNumbers})
    for (double value : {number, calculator, bits}) {
      const std::string written = NumberText(value, style);
      CHECK(written.size() < static_cast<size_t>(NumberTextCapacity));
      const double rounded = RoundToDigits(value, style), read = ReadNumber(written, style);
      CHECK(std::memcmp(&rounded, &read, sizeof read) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 5)
    return 0;
  const char separator = static_cast<char>(data[0]);
  const char quote = static_cast<char>(data[1]);
  const int index = static_cast<int8_t>(data[2]); // negative indexes too
  std::string rest(reinterpret_cast<const char *>(data) + 5, size - 5);
  size_t nul = rest.find('\0');
  std::string line = rest.substr(0, nul);
  std::string value = nul == std::string::npos ? "" : rest.c_str() + nul + 1;

  CheckGetField(line, separator, index, quote);
  CheckGetField(line, separator, index & 15, quote);
  CheckNextField(line, separator, quote);
  CheckSetField(line, separator, value, index & 63, quote);
  std::string kept = line;
  CHECK(SetField(kept, separator, value, -1 - (index & 63), quote) == -1 && kept == line);
  CHECK(ReplaceAll(line, value, value) == line);
  CheckNumbers(line);
  return 0;
}
