// The data-file line reader: a buffered file read byte by byte and the line splitter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

// Opens the regular file at `path` for reading without waiting, so that a FIFO or a device is
// refused at once. The descriptor, or -1 when the file cannot be opened or is not a regular
// file; `info` gets its status.
int OpenRegularFile(const std::string &path, struct stat &info);

// A file opened read-only in binary mode, read through a buffer so that the byte-by-byte
// line reader makes no system call per byte.
class BufferedFile
{
public:
  BufferedFile() = default;
  ~BufferedFile();
  BufferedFile(const BufferedFile &) = delete;
  BufferedFile &operator=(const BufferedFile &) = delete;

  // Opens a regular file without waiting (a FIFO or a device is refused at once); false when the
  // file cannot be opened or is not a regular file.
  bool Open(const std::string &path);
  void OpenBytes(std::string bytes); // reads the given bytes as the file's contents
  void Close();
  bool IsOpen() const;
  uint64_t Size() const { return FileSize; } // in bytes, as the file was when opened
  int ReadByte();    // the next byte 0..255, or -1 at the end or on a read error
  void UnreadByte(); // steps back over the byte just read
  bool Failed() const { return ReadFailed; } // a read call failed: the end came early

  static constexpr size_t BlockSize = 64 * 1024; // bytes fetched by one read call

private:
  int Descriptor = -1; // -1 when reading from bytes or closed
  std::string Buffer;  // one block read from the file (or the given bytes)
  size_t Length = 0;   // bytes of Buffer holding data
  size_t Position = 0; // next byte to read
  uint64_t FileSize = 0;
  bool FromBytes = false;
  bool ReadFailed = false;
  bool Fill(); // reads the next block, keeping the last byte in front for UnreadByte
};

// Reads one line: CR, LF, CR LF and LF CR end a line, NUL bytes are skipped. Returns the number
// of characters stored, -1 at the end of the file with nothing stored, or -2 when the file could
// not be read or the line runs past `maxLength` bytes, its skipped NULs included (`line` then
// holds only a part).
ptrdiff_t ReadLine(BufferedFile &file, std::string &line,
                   size_t maxLength = std::string().max_size());
