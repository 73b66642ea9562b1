#include "Fields.h"

#include <algorithm>
#include <cstring>

namespace
{

// The end of the field that begins at `start`: its first separator outside quotes, or `length`.
ptrdiff_t FieldEnd(const char *text, ptrdiff_t length, ptrdiff_t start, char separator, char quote)
{
  bool inside = false;
  for (ptrdiff_t position = start; position < length; ++position) {
    const char c = text[position];
    if (c == quote)
      inside = !inside;
    else if (c == separator && !inside)
      return position;
  }
  return length;
}

// Narrows [start, end) to the inside of a wrapping pair of quotes: only a matching pair at both
// ends wraps the field.
void StripQuotes(const char *text, char quote, ptrdiff_t &start, ptrdiff_t &end)
{
  if (end - start >= 2 && text[start] == quote && text[end - 1] == quote) {
    ++start;
    --end;
  }
}

// The bounds [start, end) of field `index` of text[0..length), a wrapping pair of quotes
// stripped. A field past the last one is empty at `length`.
void FieldBounds(const char *text, ptrdiff_t length, char separator, ptrdiff_t index, char quote,
                 ptrdiff_t &start, ptrdiff_t &end)
{
  // A field begins outside quotes, so each field's scan starts afresh where the last one ended.
  start = 0;
  for (ptrdiff_t i = 0; i < index && start < length; ++i) {
    const ptrdiff_t fieldEnd = FieldEnd(text, length, start, separator, quote);
    start = fieldEnd < length ? fieldEnd + 1 : length;
  }
  end = FieldEnd(text, length, start, separator, quote);
  StripQuotes(text, quote, start, end);
}

// Calls `put` for each character of text[start, end) with doubled quotes collapsed;
// stops as soon as `put` returns false.
template <typename Put>
void CopyField(const char *text, ptrdiff_t start, ptrdiff_t end, char quote, Put put)
{
  for (ptrdiff_t position = start; position < end; ++position) {
    if (!put(text[position]))
      return;
    if (text[position] == quote && position + 1 < end && text[position + 1] == quote)
      ++position;
  }
}

} // namespace

ptrdiff_t GetFieldBuf(const char *text, char separator, char *buffer, ptrdiff_t index,
                      ptrdiff_t size, char quote)
{
  if (index < 0 || size <= 0 || buffer == nullptr || text == nullptr) {
    if (buffer != nullptr && size > 0)
      buffer[0] = '\0';
    return 0;
  }
  ptrdiff_t start, end;
  FieldBounds(text, static_cast<ptrdiff_t>(std::strlen(text)), separator, index, quote, start, end);
  ptrdiff_t stored = 0;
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

ptrdiff_t GetField(const std::string &text, char separator, std::string &field, ptrdiff_t index,
                   char quote)
{
  field.clear();
  if (index < 0)
    return 0;
  // Like the buffer layer, the text ends at its first NUL.
  ptrdiff_t start, end;
  FieldBounds(text.c_str(), static_cast<ptrdiff_t>(std::strlen(text.c_str())), separator, index,
              quote, start, end);
  field.reserve(static_cast<size_t>(end - start));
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

int SetFieldBuf(char *line, char separator, const char *value, ptrdiff_t index, ptrdiff_t size,
                char quote, bool trim)
{
  if (index < 0 || size <= 0 || value == nullptr || line == nullptr)
    return -1;
  const std::string quoted = QuoteField(value, separator, quote);
  const void *nul = std::memchr(line, '\0', static_cast<size_t>(size));
  const ptrdiff_t length = nul ? static_cast<const char *>(nul) - line : size;
  std::string result;
  result.reserve(static_cast<size_t>(length) + quoted.size() + 8);
  ptrdiff_t lastSeparator = 0; // the field after it is still to be copied
  ptrdiff_t fieldsMet = 0;
  bool inside = false;
  for (ptrdiff_t position = 0; position < length; ++position) {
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
      result.append(line + lastSeparator, static_cast<size_t>(position - lastSeparator));
    }
    lastSeparator = position;
    ++fieldsMet;
  }
  if (fieldsMet > index) {
    result.append(line + lastSeparator, static_cast<size_t>(length - lastSeparator));
  } else if (fieldsMet == index) {
    if (fieldsMet > 0)
      result.push_back(separator);
    result += quoted;
  } else {
    result.append(line + lastSeparator, static_cast<size_t>(length - lastSeparator));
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

int SetField(std::string &line, char separator, const std::string &value, ptrdiff_t index,
             char quote)
{
  if (index < 0)
    return -1;
  // Room for the line, the value with every character quoted, the separators up to the index
  // and the wrapping quotes: -2 cannot happen here.
  std::string buffer(line.c_str());
  buffer.resize(line.size() + 2 * value.size() + static_cast<size_t>(index) + 13, '\0');
  int code = SetFieldBuf(buffer.data(), separator, value.c_str(), index,
                         static_cast<ptrdiff_t>(buffer.size()), quote, true);
  if (code == 0)
    line.assign(buffer.c_str());
  return code;
}

size_t NextField(std::string_view text, size_t start, char separator, std::string &field,
                 char quote)
{
  field.clear();
  const char *data = text.data();
  const auto length = static_cast<ptrdiff_t>(text.size());
  ptrdiff_t first = std::min(static_cast<ptrdiff_t>(start), length);
  const ptrdiff_t fieldEnd = FieldEnd(data, length, first, separator, quote);
  ptrdiff_t last = fieldEnd;
  StripQuotes(data, quote, first, last);
  CopyField(data, first, last, quote, [&](char c) {
    field.push_back(c);
    return true;
  });
  return fieldEnd < length ? static_cast<size_t>(fieldEnd) + 1 : std::string_view::npos;
}

char AsciiLower(char c)
{
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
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
