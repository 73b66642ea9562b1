#include "Fields.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The bounds [start, end) of field `index` of text[0..length), a wrapping pair of quotes
// stripped. A field past the last one is empty at `length`.
void FieldBounds(const char *text, int length, char separator, int index, char quote, int &start,
                 int &end)
{
  start = 0;
  end = length;
  if (index > 0) {
    bool inside = false;
    int count = 0;
    int position = 0;
    for (; position < length; ++position) {
      char c = text[position];
      if (c == quote) {
        inside = !inside;
      } else if (c == separator && !inside) {
        start = position + 1;
        if (++count == index)
          break;
      }
    }
    if (position >= length)
      start = length;
  }
  bool inside = false;
  for (int position = start; position < length; ++position) {
    char c = text[position];
    if (c == quote) {
      inside = !inside;
    } else if (c == separator && !inside) {
      end = position;
      break;
    }
  }
  // Only a matching pair of quotes at both ends wraps the field.
  if (end - start >= 2 && text[start] == quote && text[end - 1] == quote) {
    ++start;
    --end;
  }
}

// Calls `put` for each character of text[start, end) with doubled quotes collapsed;
// stops as soon as `put` returns false.
template <typename Put> void CopyField(const char *text, int start, int end, char quote, Put put)
{
  for (int position = start; position < end; ++position) {
    if (!put(text[position]))
      return;
    if (text[position] == quote && position + 1 < end && text[position + 1] == quote)
      ++position;
  }
}

bool IsWhiteSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

} // namespace

int GetFieldBuf(const char *text, char separator, char *buffer, int index, int size, char quote)
{
  if (index < 0 || size <= 0 || buffer == nullptr || text == nullptr) {
    if (buffer != nullptr && size > 0)
      buffer[0] = '\0';
    return 0;
  }
  int start, end;
  FieldBounds(text, static_cast<int>(std::strlen(text)), separator, index, quote, start, end);
  int stored = 0;
  buffer[0] = '\0';
  CopyField(text, start, end, quote, [&](char c) {
    if (stored >= size - 1)
      return false;
    buffer[stored++] = c;
    buffer[stored] = '\0';
    return true;
  });
  return start;
}

int GetField(const std::string &text, char separator, std::string &field, int index, char quote)
{
  field.clear();
  if (index < 0)
    return 0;
  // Like the buffer layer, the text ends at its first NUL.
  int start, end;
  FieldBounds(text.c_str(), static_cast<int>(std::strlen(text.c_str())), separator, index, quote,
              start, end);
  field.reserve(end - start);
  CopyField(text.c_str(), start, end, quote, [&](char c) {
    field.push_back(c);
    return true;
  });
  return start;
}

std::string QuoteField(const std::string &value, char separator, char quote)
{
  if (value.find(separator) == std::string::npos && value.find(quote) == std::string::npos)
    return value;
  std::string quoted(1, quote);
  for (char c : value) {
    quoted.push_back(c);
    if (c == quote)
      quoted.push_back(c);
  }
  quoted.push_back(quote);
  return quoted;
}

int SetFieldBuf(char *line, char separator, const char *value, int index, int size, char quote,
                bool trim)
{
  if (index < 0 || size <= 0 || value == nullptr || line == nullptr)
    return -1;
  const std::string quoted = QuoteField(value, separator, quote);
  const void *nul = std::memchr(line, '\0', static_cast<size_t>(size));
  const int length = nul ? static_cast<int>(static_cast<const char *>(nul) - line) : size;
  std::string result;
  result.reserve(length + quoted.size() + 8);
  int lastSeparator = 0; // the field after it is still to be copied
  int fieldsMet = 0;
  bool inside = false;
  for (int position = 0; position < length; ++position) {
    char c = line[position];
    if (c == quote) {
      inside = !inside;
      continue;
    }
    if (c != separator || inside)
      continue;
    if (fieldsMet == index) {
      if (fieldsMet > 0)
        result.push_back(separator);
      result += quoted;
    } else {
      result.append(line + lastSeparator, position - lastSeparator);
    }
    lastSeparator = position;
    ++fieldsMet;
  }
  if (fieldsMet > index) {
    result.append(line + lastSeparator, length - lastSeparator);
  } else if (fieldsMet == index) {
    if (fieldsMet > 0)
      result.push_back(separator);
    result += quoted;
  } else {
    result.append(line + lastSeparator, length - lastSeparator);
    result.append(static_cast<size_t>(index - fieldsMet), separator);
    result += quoted;
  }
  if (result.size() + 1 > static_cast<size_t>(size))
    return -2;
  std::memcpy(line, result.c_str(), result.size() + 1);
  if (trim) {
    size_t kept = std::strlen(line); // a NUL quote character ends the line early
    while (kept > 0 && line[kept - 1] == separator)
      --kept;
    line[kept] = '\0';
  }
  return 0;
}

int SetField(std::string &line, char separator, const std::string &value, int index, char quote)
{
  if (index < 0)
    return -1;
  // Room for the line, the value with every character quoted, the separators up to the index
  // and the wrapping quotes: -2 cannot happen here.
  std::string buffer(line.c_str());
  buffer.resize(line.size() + 2 * value.size() + static_cast<size_t>(index) + 13, '\0');
  int code = SetFieldBuf(buffer.data(), separator, value.c_str(), index,
                         static_cast<int>(buffer.size()), quote, true);
  if (code == 0)
    line.assign(buffer.c_str());
  return code;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
  if (from.empty())
    return std::string(text);
  std::string result;
  result.reserve(text.size());
  size_t position = 0;
  for (;;) {
    size_t found = text.find(from, position);
    if (found == std::string_view::npos)
      break;
    result.append(text.substr(position, found - position));
    result.append(to);
    position = found + from.size();
  }
  result.append(text.substr(position));
  return result;
}

// ---- BufferedFile

BufferedFile::~BufferedFile()
{
  Close();
}

bool BufferedFile::Open(const std::string &path)
{
  Close();
  int descriptor;
  do
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0)
    return false;
  // A folder opens on Linux but cannot be read as a file: refuse it like a missing file.
  struct stat status;
  if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    return false;
  }
  Descriptor = descriptor;
  return true;
}

void BufferedFile::OpenBytes(std::string bytes)
{
  Close();
  Buffer = std::move(bytes);
  Length = Buffer.size();
  FromBytes = true;
}

void BufferedFile::Close()
{
  if (Descriptor >= 0)
    ::close(Descriptor);
  Descriptor = -1;
  FromBytes = false;
  Buffer.clear();
  Length = 0;
  Position = 0;
}

bool BufferedFile::IsOpen() const
{
  return Descriptor >= 0 || FromBytes;
}

int BufferedFile::ReadByte()
{
  if (Position >= Length && !Fill())
    return -1;
  return static_cast<unsigned char>(Buffer[Position++]);
}

void BufferedFile::UnreadByte()
{
  if (Position > 0)
    --Position;
}

bool BufferedFile::Fill()
{
  if (Descriptor < 0)
    return false;
  if (Buffer.size() != BlockSize + 1)
    Buffer.resize(BlockSize + 1);
  // The last byte read moves to the front so that UnreadByte can step back over it.
  size_t kept = 0;
  if (Length > 0) {
    Buffer[0] = Buffer[Length - 1];
    kept = 1;
  }
  Length = Position = kept;
  ssize_t count;
  do
    count = ::read(Descriptor, Buffer.data() + kept, BlockSize);
  while (count < 0 && errno == EINTR);
  if (count <= 0)
    return false;
  Length = kept + static_cast<size_t>(count);
  return true;
}

int ReadLine(BufferedFile &file, std::string &line)
{
  line.clear();
  for (;;) {
    int c = file.ReadByte();
    if (c < 0)
      return line.empty() ? -1 : static_cast<int>(line.size());
    if (c == 0)
      continue;
    if (c == '\r' || c == '\n') {
      int next = file.ReadByte();
      // Only the other half of a CR LF or LF CR pair belongs to this line end.
      if (next >= 0 && (next == c || (next != '\r' && next != '\n')))
        file.UnreadByte();
      return static_cast<int>(line.size());
    }
    line.push_back(static_cast<char>(c));
  }
}

// ---- Number texts

// std::to_chars with a precision is specified as printf's "%.10g" in the "C" locale, so the text
// is the standard one whatever locale the window runs under: "1e-05", "1.5e+20", "inf", "-inf",
// "nan" (and "-nan" for a NaN with the sign bit set, as printf writes it).
namespace
{

// Powers of ten up to 10^22, the largest one exact in a double.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The exact product a * b as hi + lo (Dekker's splitting; needs no fused multiply-add).
void TwoProduct(double a, double b, double &hi, double &lo)
{
  constexpr double split = 134217729.0; // 2^27 + 1
  hi = a * b;
  double ca = split * a, aHigh = ca - (ca - a), aLow = a - aHigh;
  double cb = split * b, bHigh = cb - (cb - b), bLow = b - bHigh;
  lo = ((aHigh * bHigh - hi) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// "%.10g" for magnitudes whose text has no exponent (decimal exponent -4..9), which is nearly
// every number of a data table, at a fraction of the cost of the general conversion. The ten
// digits come from the exact product of the value and a power of ten; when the tenth digit's
// rounding is in doubt (a near tie) it returns nullptr and the caller takes the general path.
char *FormatFixedReal(double value, char *text)
{
  double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-4 && magnitude < 1e10))
    return nullptr;
  // log10(2) is about 1233 / 4096: a first guess of the decimal exponent, set right below.
  int exponent = std::clamp((std::ilogb(magnitude) * 1233) >> 12, -5, 9);
  double high, low;
  TwoProduct(magnitude, ExactPowersOfTen[9 - exponent], high, low);
  while (high < 1e9 && exponent > -5)
    TwoProduct(magnitude, ExactPowersOfTen[9 - --exponent], high, low);
  while (high >= 1e10 && exponent < 9)
    TwoProduct(magnitude, ExactPowersOfTen[9 - ++exponent], high, low);
  int64_t digits = (int64_t)high;
  double fraction = (high - (double)digits) + low;
  if (fraction < 0) {
    --digits;
    fraction += 1;
  } else if (fraction >= 1) {
    ++digits;
    fraction -= 1;
  }
  if (fraction > 0.5 - 1e-7 && fraction < 0.5 + 1e-7)
    return nullptr;
  if (fraction > 0.5)
    ++digits;
  if (digits >= 10000000000) { // rounded up to the next power of ten
    digits /= 10;
    ++exponent;
  }
  if (digits < 1000000000 || exponent < -4 || exponent > 9)
    return nullptr;

  char ten[10];
  uint32_t halves[2] = {uint32_t(digits / 100000), uint32_t(digits % 100000)};
  for (int half = 0; half < 2; ++half)
    for (int i = 4; i >= 0; --i, halves[half] /= 10)
      ten[half * 5 + i] = char('0' + halves[half] % 10);
  int last = 9; // the last digit kept: trailing zeros go
  while (last > 0 && ten[last] == '0')
    --last;

  char *out = text;
  if (value < 0)
    *out++ = '-';
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > exponent; --i)
      *out++ = '0';
    for (int i = 0; i <= last; ++i)
      *out++ = ten[i];
  } else {
    for (int i = 0; i <= exponent; ++i)
      *out++ = ten[i];
    if (last > exponent) {
      *out++ = '.';
      for (int i = exponent + 1; i <= last; ++i)
        *out++ = ten[i];
    }
  }
  return out;
}

} // namespace

std::string FormatReal(double value)
{
  char text[64];
  char *end = FormatFixedReal(value, text);
  if (!end)
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10).ptr;
  return std::string(text, end);
}

namespace
{

// Digits with an optional point, read as m / 10^f in one division: when m < 2^53 and 10^f is
// exact, that single correctly rounded operation gives the same double as the full conversion.
bool ReadShortDecimal(const char *digit, const char *end, double &value)
{
  uint64_t mantissa = 0;
  int digits = 0, fractionDigits = 0;
  bool fraction = false;
  for (; digit < end; ++digit) {
    if (*digit == '.') {
      fraction = true;
      continue;
    }
    if (++digits > 19)
      return false;
    mantissa = mantissa * 10 + uint64_t(*digit - '0');
    fractionDigits += fraction;
  }
  if (mantissa > (uint64_t(1) << 53) || fractionDigits > 22)
    return false;
  value = double(mantissa) / ExactPowersOfTen[fractionDigits];
  return true;
}

} // namespace

double NumberIn(std::string_view text)
{
  const char *p = text.data();
  const char *end = p + text.size();
  while (p < end && IsWhiteSpace(*p))
    ++p;
  const char *number = p; // from_chars takes '-' but not '+'
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
    if (!negative)
      number = p;
  }
  const char *mantissa = p;
  while (p < end && IsDigit(*p))
    ++p;
  const char *integerEnd = p;
  bool hasDigits = p > mantissa;
  if (p < end && *p == '.') {
    const char *fraction = ++p;
    while (p < end && IsDigit(*p))
      ++p;
    hasDigits = hasDigits || p > fraction;
  }
  if (!hasDigits)
    return 0.0;
  const char *mantissaEnd = p;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char *exponent = p + 1;
    if (exponent < end && (*exponent == '+' || *exponent == '-'))
      ++exponent;
    if (exponent < end && IsDigit(*exponent)) {
      p = exponent;
      while (p < end && IsDigit(*p))
        ++p;
    }
  }
  if (mantissaEnd == p) { // no exponent: most texts take the shortcut
    double value;
    if (ReadShortDecimal(mantissa, mantissaEnd, value))
      return negative ? -value : value;
  }
  double value = 0.0;
  auto result = std::from_chars(number, p, value, std::chars_format::general);
  if (result.ec != std::errc::result_out_of_range)
    return value;

  // Out of range: the decimal power of the first significant digit tells overflow from
  // underflow. Too large gives the largest finite double, too small gives 0, sign kept.
  long long power = 0;
  const char *digit = mantissa;
  while (digit < mantissaEnd && (*digit == '0' || *digit == '.'))
    ++digit;
  if (digit < integerEnd)
    power = integerEnd - digit;
  else
    power = -(digit - integerEnd - 1);
  if (mantissaEnd < p) {
    const char *e = mantissaEnd + 1;
    bool negativeExponent = *e == '-';
    if (*e == '+' || *e == '-')
      ++e;
    long long exponent = 0;
    for (; e < p && exponent < 100000; ++e)
      exponent = exponent * 10 + (*e - '0');
    power += negativeExponent ? -exponent : exponent;
  }
  double magnitude = power > 0 ? DBL_MAX : 0.0;
  return negative ? -magnitude : magnitude;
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
  if (value > INT32_MAX)
    return INT32_MAX;
  if (value < INT32_MIN)
    return INT32_MIN;
  return static_cast<int>(value);
}
