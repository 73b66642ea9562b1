#include "Fields.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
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

// The doubles nearest to 10^-4 .. 10^10, where the first digit of a fixed text moves.
constexpr double DecimalSteps[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3,
                                   1e4,  1e5,  1e6,  1e7,  1e8, 1e9, 1e10};

// 10^0 .. 10^19, all that fit in 64 bits.
constexpr auto IntegerPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t &entry : powers) {
    entry = power;
    power *= 10; // wraps after the last one, which is not used
  }
  return powers;
}();

// "00" .. "99": two digits written by one copy.
constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324"
                              "25262728293031323334353637383940414243444546474849"
                              "50515253545556575859606162636465666768697071727374"
                              "75767778798081828384858687888990919293949596979899";

// 8 bytes of text as a number whose lowest byte is the first character, whatever the machine.
uint64_t LoadEight(const char *text)
{
  uint64_t word;
  std::memcpy(&word, text, sizeof word);
  if constexpr (std::endian::native == std::endian::big)
    word = __builtin_bswap64(word);
  return word;
}

// The two characters of value < 100 as a number, the first in the low byte.
uint64_t DigitPair(uint32_t value)
{
  uint16_t pair;
  std::memcpy(&pair, DigitPairs + 2 * value, sizeof pair);
  if constexpr (std::endian::native == std::endian::big)
    pair = __builtin_bswap16(pair);
  return pair;
}

// "%.10g" for magnitudes whose text has no exponent (decimal exponent -4..9), which is nearly
// every number of a data table, at a fraction of the cost of the general conversion. The value
// times a power of ten is an exact 128-bit integer product over a power of two, so the ten
// digits and the rounding of the tenth are exact; only an exact tie (whose rounding is the
// general conversion's business) returns 0 and takes the general path. Otherwise it returns
// the text's length; the text is `text` with a minus sign, else text + 1. `text` has room for
// 24 characters: the digits go over in 8-byte stores.
int FormatFixedReal(double value, char *text)
{
  double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-4 && magnitude < 1e10))
    return 0;
  uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  // magnitude = significand / 2^shift, with shift 19..66 in this range (a normal number).
  const int binaryExponent = int(bits >> 52) - 1023;
  const uint64_t significand = (bits & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52;
  const int shift = 52 - binaryExponent;
  // floor(log10(2) * binaryExponent), log10(2) being about 1233 / 4096: the decimal exponent
  // or one less, told apart by the next power of ten. The doubles nearest to 10^-4 .. 10^-1
  // lie a little above those powers, so no double falls between a power and its stand-in.
  int exponent = (binaryExponent * 1233) >> 12;
  exponent += magnitude >= DecimalSteps[exponent + 5];
  // magnitude * 10^(9 - exponent) = product / 2^shift: the ten digits and the rest.
  const unsigned __int128 product =
      (unsigned __int128)significand * IntegerPowersOfTen[9 - exponent];
  const unsigned __int128 one = (unsigned __int128)1 << shift;
  const unsigned __int128 rest = product & (one - 1), half = one >> 1;
  if (rest == half)
    return 0;
  uint64_t digits = uint64_t(product >> shift) + (rest > half);
  if (digits == 10000000000) { // rounded up to the next power of ten
    digits = 1000000000;
    ++exponent;
  }
  if (digits < 1000000000 || digits >= 10000000000 || exponent > 9)
    return 0; // "1e+10", or (never met) a wrong first guess

  // The ten digits: the first two, then eight from four independent pairs.
  const uint32_t firstTwo = uint32_t(digits / 100000000);
  const uint32_t lastEight = uint32_t(digits % 100000000);
  const uint32_t upper = lastEight / 10000, lower = lastEight % 10000;
  const uint64_t eight = DigitPair(upper / 100) | DigitPair(upper % 100) << 16 |
                         DigitPair(lower / 100) << 32 | DigitPair(lower % 100) << 48;
  const uint64_t firstPair = DigitPair(firstTwo);
  // The last digit kept (trailing zeros go): the highest of the eight that is not 0.
  const uint64_t eightValues = eight - 0x3030303030303030;
  const int last = eightValues ? 2 + (63 - __builtin_clzll(eightValues)) / 8 : firstTwo % 10 != 0;

  // The characters go straight from the registers; later stores overwrite earlier ones.
  auto store = [](char *at, uint64_t characters) {
    if constexpr (std::endian::native == std::endian::big)
      characters = __builtin_bswap64(characters);
    std::memcpy(at, &characters, sizeof characters);
  };
  text[0] = '-';
  char *out = text + 1;
  int length;
  if (exponent >= 0) { // the integer digits, the point, the rest of the ten
    store(out, firstPair);
    store(out + 2, eight);
    out[exponent + 1] = '.';
    if (exponent > 0) {
      if (exponent < 9) // ten integer digits leave none for a fraction
        store(out + exponent + 2, eight >> 8 * (exponent - 1));
    } else {
      out[2] = char(firstPair >> 8);
      store(out + 3, eight);
    }
    length = last > exponent ? last + 2 : exponent + 1;
  } else {                    // "0.", -exponent - 1 zeros, the ten digits
    store(out, 0x3030302E30); // "0.000"
    store(out + 1 - exponent, firstPair);
    store(out + 3 - exponent, eight);
    length = 2 - exponent + last;
  }
  return length + (value < 0);
}

} // namespace

std::string FormatReal(double value)
{
  char text[64] = {};
  if (int length = FormatFixedReal(value, text)) {
    const char *start = value < 0 ? text : text + 1;
    if (length > 15)
      return std::string(start, length);
    // A copy of a fixed size is a few moves; one of any size is a slow block copy.
    std::string fixed(start, 15);
    fixed.resize(length);
    return fixed;
  }
  char *end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10).ptr;
  return std::string(text, end);
}

namespace
{

// Marks (top bit of the byte) the bytes of `word` that are not decimal digits. A byte's carry
// or borrow reaches only higher bytes, so the lowest mark is always right.
uint64_t NonDigitBytes(uint64_t word)
{
  return ((word + 0x4646464646464646) | (word - 0x3030303030303030)) & 0x8080808080808080;
}

// The number written by eight digit values 0..9, the lowest byte the first digit.
uint64_t EightDigitsValue(uint64_t values)
{
  values = values * 10 + (values >> 8); // pairs in bytes 0, 2, 4, 6
  return (((values & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
          (((values >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
         32;
}

// Adds the first digits of `word` (the lowest byte first) to `mantissa`; returns their count.
int TakeDigits(uint64_t word, uint64_t &mantissa)
{
  uint64_t nonDigits = NonDigitBytes(word);
  uint64_t values = word - 0x3030303030303030; // right in the bytes below the first non-digit
  if (nonDigits == 0) {
    mantissa = mantissa * 100000000 + EightDigitsValue(values);
    return 8;
  }
  int count = __builtin_ctzll(nonDigits) / 8;
  if (count > 0) // the digits moved to the top, zeros before them
    mantissa = mantissa * IntegerPowersOfTen[count] + EightDigitsValue(values << (64 - 8 * count));
  return count;
}

// The digit run at p, its value added to `mantissa` (which wraps past 19 digits, when the
// caller no longer uses it). Returns the run's end. A text of eight bytes or more is read eight
// bytes at a time; near its end its last eight bytes are loaded and shifted down, so that
// nothing outside [text, end) is read. Always inlined: a call costs more than the digits.
inline __attribute__((always_inline)) const char *ReadDigits(const char *text, const char *p,
                                                             const char *end, uint64_t &mantissa)
{
  if (end - text < 8) {
    for (; p < end && IsDigit(*p); ++p)
      mantissa = mantissa * 10 + uint64_t(*p - '0');
    return p;
  }
  for (;;) {
    const std::ptrdiff_t left = end - p;
    uint64_t word;
    if (left >= 8)
      word = LoadEight(p);
    else if (left > 0)
      word = LoadEight(end - 8) >> 8 * (8 - left); // zeros above: no digits
    else
      return p;
    const int count = TakeDigits(word, mantissa);
    p += count;
    if (count < 8)
      return p;
  }
}

} // namespace

double NumberIn(std::string_view text)
{
  const char *begin = text.data();
  const char *p = begin;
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
  // One pass: the digits go into the mantissa while the number's extent is found.
  uint64_t mantissa = 0;
  const char *digitsStart = p;
  p = ReadDigits(begin, p, end, mantissa);
  const char *integerEnd = p;
  std::ptrdiff_t digitCount = p - digitsStart; // counts of a text of any length
  std::ptrdiff_t fractionDigits = 0;
  if (p < end && *p == '.') {
    const char *fraction = ++p;
    p = ReadDigits(begin, p, end, mantissa);
    fractionDigits = p - fraction;
  }
  digitCount += fractionDigits;
  if (digitCount == 0)
    return 0.0;
  const char *mantissaEnd = p;
  int exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char *e = p + 1;
    bool negativeExponent = false;
    if (e < end && (*e == '+' || *e == '-')) {
      negativeExponent = *e == '-';
      ++e;
    }
    if (e < end && IsDigit(*e)) {
      for (p = e; p < end && IsDigit(*p); ++p)
        if (exponent < 100000)
          exponent = exponent * 10 + (*p - '0');
      if (negativeExponent)
        exponent = -exponent;
    }
  }
  // With m < 2^53 and an exact power of ten, the single correctly rounded multiplication or
  // division gives the same double as the full conversion.
  const std::ptrdiff_t power = exponent - fractionDigits;
  if (digitCount <= 19 && mantissa <= (uint64_t(1) << 53) && power >= -22 && power <= 22) {
    double value = power < 0 ? double(mantissa) / ExactPowersOfTen[-power]
                             : double(mantissa) * ExactPowersOfTen[power];
    return negative ? -value : value;
  }
  double value = 0.0;
  auto result = std::from_chars(number, p, value, std::chars_format::general);
  if (result.ec != std::errc::result_out_of_range)
    return value;

  // Out of range: the decimal power of the first significant digit tells overflow from
  // underflow. Too large gives the largest finite double, too small gives 0, sign kept.
  long long magnitudePower = 0;
  const char *digit = digitsStart;
  while (digit < mantissaEnd && (*digit == '0' || *digit == '.'))
    ++digit;
  if (digit < integerEnd)
    magnitudePower = integerEnd - digit;
  else
    magnitudePower = -(digit - integerEnd - 1);
  if (mantissaEnd < p) {
    const char *e = mantissaEnd + 1;
    bool negativeExponent = *e == '-';
    if (*e == '+' || *e == '-')
      ++e;
    long long written = 0;
    for (; e < p && written < 100000; ++e)
      written = written * 10 + (*e - '0');
    magnitudePower += negativeExponent ? -written : written;
  }
  double magnitude = magnitudePower > 0 ? DBL_MAX : 0.0;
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
