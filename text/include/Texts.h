// Byte texts (Windows-1250): only ASCII letters have a case; every other byte is itself.
#pragma once

#include <string>
#include <string_view>

// ASCII letters in lower case; every other byte (Windows-1250 letters too) as it is.
char AsciiLower(char c);
// Whether two texts are equal when the case of ASCII letters is ignored.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
// `text` without its leading and trailing blanks: every byte of code 32 or less (space, tab, line
// ends and the other control characters), as the component library's Trim counts them.
std::string_view Trim(std::string_view text);
// Every occurrence of `from` replaced by `to`, left to right, non-overlapping.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
