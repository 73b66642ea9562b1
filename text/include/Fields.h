// Delimited-field texts: fields split by a separator outside quotes, as the data files, the
// network file and the network's shape text hold them. Texts are 8-bit strings (Windows-1250);
// every comparison is a plain byte comparison, and a text ends at its first NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Field `index` (from 0) of `text`, split by `separator` outside `quote`s, into `field`.
// Returns the field's start position in `text`.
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
// Replaces field `index` of `line` by `value`, adding empty fields up to it, and trims trailing
// separators. Returns 0, or -1 for index < 0 (line unchanged).
int SetField(std::string &line, char separator, const std::string &value, ptrdiff_t index,
             char quote = '"');
