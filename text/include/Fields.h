// Delimited-field texts. Texts are 8-bit strings (Windows-1250); every comparison is a plain
// byte comparison. Including this header brings the whole text library: the line reader and the
// number texts too.
#pragma once

#include "LineReader.h"
#include "Numbers.h"

#include <cstddef>
#include <string>
#include <string_view>

// Field `index` (from 0) of `text`, split by `separator` outside `quote`s, copied into `buffer`
// of `size` bytes (NUL-terminated, cut to size-1). Returns the field's start position in `text`.
ptrdiff_t GetFieldBuf(const char *text, char separator, char *buffer, ptrdiff_t index,
                      ptrdiff_t size, char quote);
// The same into a string that is never cut.
ptrdiff_t GetField(const std::string &text, char separator, std::string &field, ptrdiff_t index,
                   char quote = '"');
// Field by field in one pass: copies the field that begins at `start` into `field`, as GetField
// gives it, and returns where the next field begins, or npos after the last field (every field
// past it is empty). The whole text is read: stop it at a NUL as GetField does.
size_t NextField(std::string_view text, size_t start, char separator, std::string &field,
                 char quote = '"');
// `value` ready to be stored as one field: quoted, inner quotes doubled, when it holds
// the separator or the quote.
std::string QuoteField(const std::string &value, char separator, char quote = '"');
// Replaces field `index` of the NUL-terminated `line` (a buffer of `size` bytes) by `value`.
// Returns 0, -1 for bad arguments, -2 when the result would not fit (line unchanged).
int SetFieldBuf(char *line, char separator, const char *value, ptrdiff_t index, ptrdiff_t size,
                char quote, bool trim);
// The same on a string, always trimming trailing separators. Returns 0, or -1 for index < 0.
int SetField(std::string &line, char separator, const std::string &value, ptrdiff_t index,
             char quote = '"');
// ASCII letters in lower case; every other byte (Windows-1250 letters too) as it is.
char AsciiLower(char c);
// Whether two texts are equal when the case of ASCII letters is ignored.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
// Every occurrence of `from` replaced by `to`, left to right, non-overlapping.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
