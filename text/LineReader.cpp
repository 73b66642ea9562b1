#include "LineReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BufferedFile::~BufferedFile()
{
  Close();
}

int OpenRegularFile(const std::string &path, struct stat &info)
{
  int descriptor;
  do
    descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0)
    return -1;
  // Only a regular file has an end: a FIFO waits for a writer, /dev/zero never ends, and a
  // folder cannot be read. O_NONBLOCK lets the FIFO's open return so that it can be refused.
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

bool BufferedFile::Open(const std::string &path)
{
  Close();
  struct stat info;
  Descriptor = OpenRegularFile(path, info);
  if (Descriptor < 0)
    return false;
  FileSize = uint64_t(info.st_size);
  return true;
}

void BufferedFile::OpenBytes(std::string bytes)
{
  Close();
  Buffer = std::move(bytes);
  Length = Buffer.size();
  FileSize = Length;
  FromBytes = true;
}

void BufferedFile::Close()
{
  if (Descriptor >= 0)
    ::close(Descriptor);
  Descriptor = -1;
  FromBytes = false;
  ReadFailed = false;
  Buffer.clear();
  Length = 0;
  Position = 0;
  FileSize = 0;
}

bool BufferedFile::IsOpen() const
{
  return Descriptor >= 0 || FromBytes;
}

int BufferedFile::ReadByte()
{
  if (Position >= Length && !Fill())
    return -1;
  return static_cast<unsigned char>(Buffer[Position++]);
}

void BufferedFile::UnreadByte()
{
  if (Position > 0)
    --Position;
}

bool BufferedFile::Fill()
{
  if (Descriptor < 0 || ReadFailed)
    return false;
  if (Buffer.size() != BlockSize + 1)
    Buffer.resize(BlockSize + 1);
  // The last byte read moves to the front so that UnreadByte can step back over it.
  size_t kept = 0;
  if (Length > 0) {
    Buffer[0] = Buffer[Length - 1];
    kept = 1;
  }
  Length = Position = kept;
  ssize_t count;
  do
    count = ::read(Descriptor, Buffer.data() + kept, BlockSize);
  while (count < 0 && errno == EINTR);
  if (count < 0)
    ReadFailed = true;
  if (count <= 0)
    return false;
  Length = kept + static_cast<size_t>(count);
  return true;
}

ptrdiff_t ReadLine(BufferedFile &file, std::string &line, size_t maxLength)
{
  line.clear();
  // Skipped NULs count too, so that a file of nothing but NULs breaks off at the limit rather
  // than being read to its end.
  size_t bytesRead = 0;
  for (;;) {
    int c = file.ReadByte();
    if (c < 0) {
      if (file.Failed())
        return -2;
      return line.empty() ? -1 : static_cast<ptrdiff_t>(line.size());
    }
    if (c == '\r' || c == '\n') {
      int next = file.ReadByte();
      // Only the other half of a CR LF or LF CR pair belongs to this line end.
      if (next >= 0 && (next == c || (next != '\r' && next != '\n')))
        file.UnreadByte();
      return static_cast<ptrdiff_t>(line.size()); // a read error shows in the next call
    }
    if (bytesRead == maxLength)
      return -2;
    ++bytesRead;
    if (c != 0)
      line.push_back(static_cast<char>(c));
  }
}
