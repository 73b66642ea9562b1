// Delimited-field texts, the data-file line reader and the program's number texts.
// Texts are 8-bit strings (Windows-1250); every comparison is a plain byte comparison.
#pragma once

#include <string>
#include <string_view>

// Field `index` (from 0) of `text`, split by `separator` outside `quote`s, copied into `buffer`
// of `size` bytes (NUL-terminated, cut to size-1). Returns the field's start position in `text`.
int GetFieldBuf(const char *text, char separator, char *buffer, int index, int size, char quote);
// The same into a string that is never cut.
int GetField(const std::string &text, char separator, std::string &field, int index,
             char quote = '"');
// `value` ready to be stored as one field: quoted, inner quotes doubled, when it holds
// the separator or the quote.
std::string QuoteField(const std::string &value, char separator, char quote = '"');
// Replaces field `index` of the NUL-terminated `line` (a buffer of `size` bytes) by `value`.
// Returns 0, -1 for bad arguments, -2 when the result would not fit (line unchanged).
int SetFieldBuf(char *line, char separator, const char *value, int index, int size, char quote,
                bool trim);
// The same on a string, always trimming trailing separators. Returns 0, or -1 for index < 0.
int SetField(std::string &line, char separator, const std::string &value, int index,
             char quote = '"');
// Every occurrence of `from` replaced by `to`, left to right, non-overlapping.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// A file opened read-only in binary mode, read through a buffer so that the byte-by-byte
// line reader makes no system call per byte.
class BufferedFile
{
public:
  BufferedFile() = default;
  ~BufferedFile();
  BufferedFile(const BufferedFile &) = delete;
  BufferedFile &operator=(const BufferedFile &) = delete;

  bool Open(const std::string &path); // false when the file cannot be opened
  void OpenBytes(std::string bytes);  // reads the given bytes as the file's contents
  void Close();
  bool IsOpen() const;
  int ReadByte();    // the next byte 0..255, or -1 at the end or on a read error
  void UnreadByte(); // steps back over the byte just read

  static constexpr size_t BlockSize = 64 * 1024; // bytes fetched by one read call

private:
  int Descriptor = -1; // -1 when reading from bytes or closed
  std::string Buffer;  // one block read from the file (or the given bytes)
  size_t Length = 0;   // bytes of Buffer holding data
  size_t Position = 0; // next byte to read
  bool FromBytes = false;
  bool Fill(); // reads the next block, keeping the last byte in front for UnreadByte
};

// Reads one line: CR, LF, CR LF and LF CR end a line, NUL bytes are skipped.
// Returns the number of characters stored, or -1 at the end of the file with nothing stored.
int ReadLine(BufferedFile &file, std::string &line);

// "%.10g" with '.' as the decimal point, whatever the process locale ("1e-05", "1.5e+20").
// Like printf, infinities and NaN give "inf", "-inf" and "nan".
std::string FormatReal(double value);

// The number in a text: leading white space skipped, the longest decimal prefix
// ([sign] digits [. digits] [e [sign] digits]) taken, 0 when there is none.
// '.' is the decimal point whatever the locale; "inf", "nan" and hex numbers read as 0.
// The result is always finite: a number too large reads as the largest double with its sign,
// one too small as 0.
double NumberIn(std::string_view text);

// The integer in a text, as the standard decimal conversion reads it: leading white space,
// an optional sign, digits up to the first other character; 0 without digits; values beyond
// the 32-bit range are clamped to it.
int IntegerIn(std::string_view text);
