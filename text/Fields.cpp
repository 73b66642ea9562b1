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

ptrdiff_t GetField(const std::string &text, char separator, std::string &field, ptrdiff_t index,
                   char quote)
{
  field.clear();
  if (index < 0)
    return 0;
  // The text ends at its first NUL.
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

int SetField(std::string &line, char separator, const std::string &value, ptrdiff_t index,
             char quote)
{
  if (index < 0)
    return -1;
  // Like GetField, both texts end at their first NUL.
  const std::string_view text(line.c_str());
  const std::string quoted = QuoteField(value.c_str(), separator, quote);
  const auto length = static_cast<ptrdiff_t>(text.size());
  ptrdiff_t start = 0, field = 0; // where field `field` begins
  for (; field < index; ++field) {
    const ptrdiff_t fieldEnd = FieldEnd(text.data(), length, start, separator, quote);
    if (fieldEnd == length)
      break;
    start = fieldEnd + 1;
  }
  std::string result(text.substr(0, static_cast<size_t>(start)));
  if (field < index) { // fewer fields than that: empty ones up to the index
    result.append(text.substr(static_cast<size_t>(start)));
    result.append(static_cast<size_t>(index - field), separator);
    result += quoted;
  } else {
    const ptrdiff_t fieldEnd = FieldEnd(text.data(), length, start, separator, quote);
    result += quoted;
    result.append(text.substr(static_cast<size_t>(fieldEnd))); // the fields after it
  }
  // A NUL separator or quote written into the line ends it there.
  result.resize(std::strlen(result.c_str()));
  result.erase(result.find_last_not_of(separator) + 1); // npos + 1: nothing but separators
  line = std::move(result);
  return 0;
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
