// The line reader over random bytes, against a plain reading of the line-end rules.
#include "FuzzCheck.h"
#include "LineReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// CR, LF, CR LF and LF CR end a line; NUL is dropped (or kept when `keepNul`); a last line
// without an end still counts.
std::vector<std::string> ExpectedLines(const std::string &bytes, bool keepNul = false)
{
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\0' && !keepNul)
      continue;
    if (c == '\r' || c == '\n') {
      char pair = c == '\r' ? '\n' : '\r';
      if (i + 1 < bytes.size() && bytes[i + 1] == pair)
        ++i;
      lines.push_back(line);
      line.clear();
      pending = false;
      continue;
    }
    line.push_back(c);
    pending = true;
  }
  if (pending)
    lines.push_back(line);
  return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  BufferedFile file;
  file.OpenBytes(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (;;) {
    CHECK(lines.size() <= size); // every line but the last uses up a line end
    const ptrdiff_t count = ReadLine(file, line);
    if (count < 0) {
      CHECK(count == -1 && line.empty());
      break;
    }
    CHECK(count == static_cast<ptrdiff_t>(line.size()));
    CHECK(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
    lines.push_back(line);
  }
  CHECK(ReadLine(file, line) == -1);
  CHECK(lines == ExpectedLines(bytes));

  // With a length limit, the lines up to the first longer one come out, then -2; a line's
  // length counts its NULs. Past the lines there may be a run of NULs alone, which ends the
  // file when it is within the limit.
  const size_t limit = size / 4;
  const std::vector<std::string> rawLines = ExpectedLines(bytes, true);
  CHECK(rawLines.size() == lines.size() || rawLines.size() == lines.size() + 1);
  file.OpenBytes(bytes);
  for (size_t i = 0; i < rawLines.size(); ++i) {
    const ptrdiff_t count = ReadLine(file, line, limit);
    if (rawLines[i].size() > limit) {
      CHECK(count == -2);
      return 0;
    }
    if (i == lines.size())
      CHECK(count == -1);
    else
      CHECK(count == static_cast<ptrdiff_t>(lines[i].size()) && line == lines[i]);
  }
  CHECK(ReadLine(file, line, limit) == -1);
  return 0;
}
