// The calculator's tables, character classes, token scanners and arithmetic.
#include "Calc.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

const char *const CalcMessages[17] = {
    "",
    "Syntax error.",
    "",
    "Chyba v z\xE1pisu \xE8\xEDsla.",
    "Slovo neza\xE8\xEDn\xE1 p\xEDsmenem.",
    "\xC8\xEDslo neza\xE8\xEDn\xE1 \xE8\xEDslic\xED nebo '.'.",
    "P\xF8"
    "ete\xE8"
    "en\xED numerick\xE9ho z\xE1sobn\xEDku.",
    "P\xF8"
    "ete\xE8"
    "en\xED oper\xE1torov\xE9ho z\xE1sobn\xEDku.",
    "D\xEClen\xED nulou.",
    "Numerick\xE1 chyba.",
    "M\xE1lo otev\xEDrac\xED"
    "ch z\xE1vorek.",
    "Nezn\xE1m\xFD identifik\xE1tor.",
    "Prom\xECnn\xE1 nenalezena.",
    "Chyb\xED uzav\xEDrac\xED z\xE1vorky.",
    "Dvojit\xFD oper\xE1tor.",
    "Funkce use# nen\xED definovan\xE1.",
    "P\xF8\xEDli\x9A mnoho vno\xF8"
    "en\xED.",
};

// A function's code is its place in this list, counted from 1.
static constexpr std::string_view FunctionNames[CALC::FunctionCount + 1] = {
    "sin", "cos", "tan",  "cotg", "exp",  "ln",    "asin", "acos", "atan", "acotg", "log", "sqr",
    "abs", "int", "sinh", "cosh", "tanh", "cotgh", "rnd",  "use1", "use2", "use3",  "pi",  ""};

int RandomBelow(int n)
{
  // Its own sequence, apart from the network's weights; the same in every run.
  static std::minstd_rand generator;
  if (n <= 0)
    return 0;
  return static_cast<int>(generator() % static_cast<unsigned>(n));
}

CALC::CALC()
{
  for (int level = 0; level < MaxLevels; ++level) {
    OperatorCount[level] = 0;
    AfterOperator[level] = 0;
    ExpectOperand[level] = 0;
    OpenParens[level] = 0;
    AfterFunction[level] = 0;
    OperandsUsed[level] = 0;
    for (int entry = 0; entry < MaxEntries; ++entry) {
      EntryCode[level][entry] = 0;
      EntryPriority[level][entry] = 0;
    }
  }
}

void CALC_OPERAND::Assign(std::string_view text)
{
  Known = false;
  Normal = false;
  const size_t size = text.size();
  if (size >= 4 && size <= 16) { // most number texts: two overlapping moves instead of a call
    const size_t half = size >= 8 ? 8 : 4;
    std::memcpy(Inline, text.data(), half);
    std::memcpy(Inline + size - half, text.data() + size - half, half);
    Length = static_cast<int>(size);
  } else if (size <= InlineCapacity) {
    text.copy(Inline, size);
    Length = static_cast<int>(size);
  } else {
    Long.assign(text);
    Length = -1;
  }
}

void CALC_OPERAND::Assign(const CALC_OPERAND &other)
{
  if (other.Length >= 0) {
    std::memcpy(Inline, other.Inline, InlineCapacity); // a fixed size copies without a call
    Length = other.Length;
  } else {
    Long = other.Long;
    Length = -1;
  }
  Known = other.Known;
  Normal = other.Normal;
  Value = other.Value;
}

void CALC_OPERAND::AssignNumber(double value)
{
  static_assert(InlineCapacity >= CALC_VAR::NumberTextCapacity);
  Length = CALC_VAR::NumberToChars(value, Inline, Value);
  Known = true;
  Normal = true;
}

std::string CALC::RemoveSpaces(std::string_view text)
{
  std::string result;
  result.reserve(text.size());
  for (char c : text)
    if (c != ' ')
      result += c;
  return result;
}

static constexpr bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

bool CALC::IsOperatorChar(char c)
{
  switch (static_cast<unsigned char>(c)) {
  case '%':
  case '&':
  case ')':
  case '*':
  case '+':
  case '-':
  case '/':
  case '<':
  case '=':
  case '>':
  case '@':
  case '\\':
  case '^':
  case '{':
  case '|':
  case '}':
  case 164:
    return true;
  default:
    return false;
  }
}

int CALC::FindFunction(std::string_view name)
{
  // Variables are looked up after every failed search, so most names fail fast here.
  if (name.size() < 2 || name.size() > 5)
    return 0;
  // Byte by byte: these names are too short to be worth a call of memcmp.
  for (int i = 0; !FunctionNames[i].empty(); ++i) {
    const std::string_view candidate = FunctionNames[i];
    if (candidate.size() != name.size())
      continue;
    size_t j = 0;
    while (j < name.size() && candidate[j] == name[j])
      ++j;
    if (j == name.size())
      return i + 1;
  }
  return 0;
}

int CALC::ScanNumberTo(std::string_view text, int &position, char *out)
{
  ErrorCode = 0;
  ErrorPosition = 0;
  const int length = static_cast<int>(text.size());
  const int start = position;
  int p = start;
  if (p >= length || !IsNumberStart(text[p])) {
    ErrorPosition = start;
    ErrorCode = 5;
    return 0;
  }
  while (p < length && IsDigit(text[p]))
    ++p;
  if (p < length && text[p] == '.') {
    ++p;
    while (p < length && IsDigit(text[p]))
      ++p;
  }
  if (p < length && (text[p] == 'E' || text[p] == 'e')) {
    ++p;
    if (p < length && (text[p] == '+' || text[p] == '-'))
      ++p;
    int count = 0;
    int exponent = 0;
    while (p < length && IsDigit(text[p])) {
      if (count < 4)
        exponent = exponent * 10 + (text[p] - '0');
      ++count;
      ++p;
    }
    if (count == 0 || count > 3 || exponent > 307) {
      position = p;
      ErrorPosition = start;
      ErrorCode = 3;
      return 0;
    }
  }
  position = p;
  const std::string_view token = text.substr(start, p - start);
  if (CALC_VAR::IsNormalFixed(token)) { // already as NumberToText writes it
    token.copy(out, token.size());
    return static_cast<int>(token.size());
  }
  double value = CALC_VAR::TextToNumber(token);
  if (!std::isfinite(value)) { // many mantissa digits can still pass the exponent's limit
    ErrorPosition = start;
    ErrorCode = 3;
    return 0;
  }
  return CALC_VAR::NumberToChars(value, out);
}

std::string CALC::ScanNumber(std::string_view text, int &position)
{
  char number[CALC_VAR::NumberTextCapacity];
  int length = ScanNumberTo(text, position, number);
  return ErrorCode ? std::string() : std::string(number, length);
}

std::string_view CALC::ScanNameView(std::string_view text, int &position)
{
  ErrorCode = 0;
  ErrorPosition = 0;
  const int length = static_cast<int>(text.size());
  const int start = position;
  if (start >= length || !IsLetter(text[start])) {
    ErrorPosition = start;
    ErrorCode = 4;
    return {};
  }
  // A table of the name characters: one look-up a character instead of five comparisons.
  static constexpr auto NameCharacters = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
      table[c] = IsLetter(static_cast<char>(c)) || IsDigit(static_cast<char>(c));
    return table;
  }();
  int p = start + 1;
  while (p < length && NameCharacters[static_cast<unsigned char>(text[p])])
    ++p;
  position = p;
  return text.substr(start, p - start);
}

std::string CALC::ScanName(std::string_view text, int &position)
{
  return std::string(ScanNameView(text, position));
}

double CALC::Power(double x, double y)
{
  ErrorCode = 0;
  if (x == 0) {
    if (y < 0)
      ErrorCode = 9;
    return y == 0 ? 1.0 : 0.0;
  }
  if (x > 0)
    return std::exp(y * std::log(x));
  if (std::floor(y) != y) {
    ErrorCode = 9;
    return 0.0;
  }
  double magnitude = Power(-x, y);
  return std::fmod(std::floor(y), 2.0) == 0 ? magnitude : -magnitude;
}

void CALC::ApplyTo(int code, const CALC_OPERAND &left, const CALC_OPERAND &right, CALC_OPERAND &out)
{
  ErrorCode = 0;
  // The parenthesis' value, already normal: a text that NumberToChars wrote comes back unchanged.
  if (code == 246) {
    double value;
    if (right.Normal) {
      out.Assign(right);
      return;
    }
    if (CALC_VAR::IsNormalFixed(right.Text(), value)) { // read once, for the operation to come
      out.Assign(right);
      out.Known = out.Normal = true;
      out.Value = value;
      return;
    }
  }
  // Functions, the parenthesis and the unary minus use only their right operand.
  const bool usesLeft = code > CALC::FunctionCount && code != 246 && code != 247;
  const double l = usesLeft ? left.Number() : 0.0;
  const double r = right.Number();
  const double a = r; // a function's argument
  double result = 0.0;
  switch (code) {
  case 1:
    result = std::sin(a);
    break;
  case 2:
    result = std::cos(a);
    break;
  case 3:
    if (std::cos(a) == 0)
      ErrorCode = 9;
    result = std::tan(a);
    break;
  case 4:
    if (std::sin(a) == 0)
      ErrorCode = 9;
    result = 1.0 / std::tan(a);
    break;
  case 5:
    result = std::exp(a);
    break;
  case 6:
    if (a <= 0)
      ErrorCode = 9;
    result = std::log(a);
    break;
  case 7:
  case 8:
    if (a < -1 || a > 1)
      ErrorCode = 9;
    result = code == 7 ? std::asin(a) : std::acos(a);
    break;
  case 9:
    result = std::atan(a);
    break;
  case 10:
    result = 1.0 / std::atan(a);
    break;
  case 11:
    if (a <= 0)
      ErrorCode = 9;
    result = std::log10(a);
    break;
  case 12:
    if (a < 0)
      ErrorCode = 9;
    result = std::sqrt(a);
    break;
  case 13:
    result = std::fabs(a);
    break;
  case 14:
    result = std::floor(a);
    break;
  case 15:
    result = std::sinh(a);
    break;
  case 16:
    result = std::cosh(a);
    break;
  case 17:
    result = std::tanh(a);
    break;
  case 18:
    result = 1.0 / std::tanh(a);
    break;
  case 19: {
    double limit = std::trunc(std::fabs(a)); // beyond 32 bits (or infinite): the largest int
    result = RandomBelow(limit >= INT_MAX ? INT_MAX : static_cast<int>(limit));
    break;
  }
  case 20:
  case 21:
  case 22: {
    const std::function<double(double)> &host = UserFunction[code - 20];
    if (!host) {
      ErrorCode = 15;
      break;
    }
    if (Level + 1 >= MaxLevels) {
      ErrorCode = 16;
      break;
    }
    ++Level; // the host may evaluate on this calculator; its stacks must not touch ours
    result = host(a);
    --Level;
    break;
  }
  case 23:
    result = a * 3.141592653589793;
    break;
  case 226:
    result = l != r;
    break;
  case 227: {
    if (r < 0 || r >= 16) {
      ErrorCode = 9;
      break;
    }
    if (l <= -1e15 || l >= 1e15 || (l != 0 && l >= -1e-15 && l <= 1e-15)) {
      result = l;
      break;
    }
    // Fixed notation with exactly n decimals, as "%.<n>lf" writes it, but locale-free.
    char text[ResultCapacity];
    out.Assign(std::string_view(text, std::to_chars(text, text + ResultCapacity, l,
                                                    std::chars_format::fixed, static_cast<int>(r))
                                              .ptr -
                                          text));
    return;
  }
  case 228:
  case 229:
  case 243:
    if (r == 0) {
      ErrorCode = 8;
      break;
    }
    if (code == 228)
      result = l - std::floor(l / r) * r;
    else if (code == 229)
      result = std::floor(l / r + 0.5) * r;
    else
      result = l / r;
    break;
  case 230:
    result = l * r * 0.01;
    break;
  case 231:
    result = l != 0 || r != 0;
    break;
  case 232:
    result = l != 0 && r != 0;
    break;
  case 233:
    result = l >= r;
    break;
  case 234:
    result = l <= r;
    break;
  case 235:
    result = l > r;
    break;
  case 236:
    result = l < r;
    break;
  case 237:
    result = l == r;
    break;
  case 238:
    result = l >= r ? l : r;
    break;
  case 239:
    result = l <= r ? l : r;
    break;
  case 240:
    result = l - r;
    break;
  case 241:
    result = l + r;
    break;
  case 242:
    result = l * r;
    break;
  case 244:
    result = Power(l, r);
    break;
  case 246:
    result = r;
    break;
  case 247:
    result = -r;
    break;
  default:
    ErrorCode = 1; // 245 (the end) and unknown codes are never applied
  }
  if (ErrorCode)
    return;
  // Overflow, 0 * infinity and the unguarded divisions by zero: no such text leaves here.
  if (!std::isfinite(result)) {
    ErrorCode = 9;
    return;
  }
  out.AssignNumber(result);
}

std::string CALC::Apply(int code, std::string_view left, std::string_view right)
{
  CALC_OPERAND leftOperand, rightOperand, result;
  leftOperand.Assign(left);
  rightOperand.Assign(right);
  ApplyTo(code, leftOperand, rightOperand, result);
  return ErrorCode ? std::string() : std::string(result.Text());
}
