// Field reading and writing, quoting and the number readers on random texts.
// Input: separator, quote, field index, buffer size, flags, then the line, a NUL and the value.
#include "Fields.h"
#include "FuzzCheck.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

std::string FieldOf(const std::string &text, char separator, int index, char quote)
{
  std::string field;
  GetField(text, separator, field, index, quote);
  return field;
}

void CheckGetField(const std::string &line, char separator, int index, int size, char quote)
{
  std::string field;
  int start = GetField(line, separator, field, index, quote);
  CHECK(start >= 0 && start <= static_cast<int>(line.size()));
  CHECK(field.size() <= line.size());
  if (index < 0)
    CHECK(start == 0 && field.empty());

  // The buffer layer gives the same field cut to size-1 and writes nothing past `size`
  // (the allocation is exact, so the address sanitizer sees any stray byte).
  std::unique_ptr<char[]> buffer(new char[size > 0 ? size : 1]);
  char *bytes = size > 0 ? buffer.get() : nullptr;
  int bufferStart = GetFieldBuf(line.c_str(), separator, bytes, index, size, quote);
  if (size > 0) {
    size_t stored = std::strlen(bytes);
    CHECK(stored < static_cast<size_t>(size));
    CHECK(field.compare(0, stored, bytes) == 0);
    CHECK(stored == field.size() || stored == static_cast<size_t>(size - 1));
    CHECK(bufferStart == start);
  } else {
    CHECK(bufferStart == 0);
  }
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
                   int extra, bool trim, char quote)
{
  // An exact-size buffer, so that the address sanitizer sees any byte written past it.
  const int size = static_cast<int>(line.size()) + 1 + extra;
  std::unique_ptr<char[]> buffer(new char[size]);
  std::memcpy(buffer.get(), line.c_str(), line.size() + 1);
  int code = SetFieldBuf(buffer.get(), separator, value.c_str(), index, size, quote, trim);
  CHECK(code == 0 || code == -2);
  if (code == -2)
    CHECK(line == buffer.get());
  // A NUL separator or quote puts NULs into the result, which then ends early: nothing more
  // holds for its text.
  if (separator == '\0' || quote == '\0')
    return;

  // Refused exactly when the untrimmed result, made in a buffer large enough for anything,
  // is too long; when done, that result trimmed or not.
  std::string large(line.size() + 2 * value.size() + index + 16, '\0');
  std::memcpy(large.data(), line.c_str(), line.size());
  CHECK(SetFieldBuf(large.data(), separator, value.c_str(), index, static_cast<int>(large.size()),
                    quote, false) == 0);
  const std::string untrimmed = large.c_str();
  CHECK((code == -2) == (untrimmed.size() + 1 > static_cast<size_t>(size)));
  std::string trimmed = untrimmed;
  trimmed.erase(trimmed.find_last_not_of(separator) + 1); // npos + 1 erases everything
  if (code == 0)
    CHECK(buffer.get() == (trim ? trimmed : untrimmed));
  std::string changed = line;
  CHECK(SetField(changed, separator, value, index, quote) == 0);
  CHECK(changed == trimmed);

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
  const int bufferSize = static_cast<int8_t>(data[3]);
  const bool trim = data[4] & 1;
  std::string rest(reinterpret_cast<const char *>(data) + 5, size - 5);
  size_t nul = rest.find('\0');
  std::string line = rest.substr(0, nul);
  std::string value = nul == std::string::npos ? "" : rest.c_str() + nul + 1;

  CheckGetField(line, separator, index, bufferSize, quote);
  CheckGetField(line, separator, index & 15, bufferSize & 63, quote);
  CheckNextField(line, separator, quote);
  CheckSetField(line, separator, value, index & 63, (data[4] >> 1) & 63, trim, quote);
  std::string kept = line;
  CHECK(SetField(kept, separator, value, -1 - (index & 63), quote) == -1 && kept == line);
  CHECK(ReplaceAll(line, value, value) == line);
  CheckNumbers(line);
  return 0;
}
