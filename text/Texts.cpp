/*
 * Stateless byte-text helpers; Trim returns a view into the caller's characters, while ReplaceAll
 * builds a new string.
 */
#include "Texts.h"

#include <algorithm>

char AsciiLower(char c)
{
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
  // Sizes go first: std::equal takes its length from `a` and would read past a shorter `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

std::string_view Trim(std::string_view text)
{
  // Without the cast, bytes from 128 up would count as blanks where char is signed.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
  // An empty `from` matches without advancing `position`, so the loop would never end.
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
    // Inserted text is not searched again: "a" to "aa" turns "aa" into "aaaa".
    position = found + from.size();
  }
  result.append(text.substr(position));
  return result;
}
