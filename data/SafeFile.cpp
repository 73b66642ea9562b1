// Careful file replacement, the way careful editors save.
//
// Every save first locks the file it replaces (flock on the file itself, held until the new
// contents are in place), so that saves of one file by several processes take turns: each reads
// the file the previous one left, and none writes into another's work. A read of the file
// (ReadRegularFile) takes the same lock shared, so that it never meets a rewrite in place half
// done.
//
// A new file, or a file with one link whose owner, group, ACL and extended attributes the
// program can give to a new file, is replaced by rename: the text goes into a temporary file
// beside it (owner, group, mode and attributes set first), is synced and closed, and the
// temporary is renamed over the old name; then the folder is synced. What a crash leaves:
//   - before the rename: the old file untouched, and a temporary ".NiloFce~XXXXXX" beside it,
//     which a later save into that folder removes once it is a few minutes old;
//   - after the rename: the new file, complete (its data was synced before the rename); only
//     until the folder is synced may a power loss bring the old file back, never a mix.
// A file that a rename would change (more than one hard link, a folder the program cannot
// create files in, an owner or attribute the program cannot give) is rewritten in place instead,
// from a copy: the text first goes into a synced copy ".NiloFce-copy~XXXXXX" beside it (or in the
// system's temporary folder when the folder is read-only), then over the file, which is synced;
// then the copy is removed. What a crash leaves:
//   - before the file is touched: the old file, and the copy with the new text;
//   - while the file is rewritten: a file that may be part new and part old, and the copy with
//     the whole new text, from which the user can restore it (such copies are never removed
//     by the program);
//   - after the file is synced: the new file, and perhaps the redundant copy.
// A rewrite that fails without a crash (a disk error) writes the old text back.
// Space is reserved before the file is touched, so a full disk fails the save without harm.
#include "SafeFile.h"

#include "LineReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Temporaries of a save by rename; an unlocked old one is left over from a save that died.
const char *const TemporaryPrefix = ".NiloFce~";
// Copies of a rewrite in place; kept after a crash, as they may hold the only whole text.
const char *const CopyPrefix = ".NiloFce-copy~";
// A save holds its temporary locked from a moment after making it until it is gone; one that is
// unlocked and this old belongs to no running save.
constexpr time_t StaleAfterSeconds = 5 * 60;

std::string NameOf(const std::string &path)
{
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int descriptor, const std::string &text, off_t offset)
{
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = pwrite(descriptor, text.data() + done, text.size() - done,
                                   offset + static_cast<off_t>(done));
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// Reads the open file from its start: TooLarge past `maxSize` bytes, CannotOpen on a read error,
// Cancelled once `cancel` is set.
READ_STATUS ReadAll(int descriptor, uint64_t maxSize, std::string &text,
                    const CANCEL *cancel = nullptr)
{
  text.clear();
  char buffer[64 * 1024];
  for (off_t offset = 0;;) {
    if (Cancelled(cancel))
      return READ_STATUS::Cancelled;
    const ssize_t count = pread(descriptor, buffer, sizeof buffer, offset);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return count == 0 ? READ_STATUS::Read : READ_STATUS::CannotOpen;
    if (text.size() + static_cast<size_t>(count) > maxSize)
      return READ_STATUS::TooLarge;
    text.append(buffer, static_cast<size_t>(count));
    offset += count;
  }
}

// Takes the open file's lock shared, waiting while a save holds it; false once `cancel` is set.
// A file system without such locks is read unlocked.
bool LockShared(int descriptor, const CANCEL *cancel)
{
  while (flock(descriptor, LOCK_SH | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR)
      return true;
    if (Cancelled(cancel))
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void SyncFolder(const std::string &folder)
{
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    fsync(descriptor);
    close(descriptor);
  }
}

bool LockExclusive(int descriptor)
{
  int locked;
  do
    locked = flock(descriptor, LOCK_EX);
  while (locked != 0 && errno == EINTR);
  return locked == 0;
}

// The file that `path` names once every symbolic link of its last component is followed: the
// file to write. False when the links loop or cannot be read.
bool FollowLinks(const std::string &path, std::string &target)
{
  target = path;
  for (int hop = 0; hop < 40; ++hop) { // as many as the system itself follows
    struct stat info;
    if (lstat(target.c_str(), &info) != 0)
      return errno == ENOENT; // a new file, or a link to one
    if (!S_ISLNK(info.st_mode))
      return true;
    std::string link(static_cast<size_t>(info.st_size) + 256, '\0');
    const ssize_t length = readlink(target.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<size_t>(length) >= link.size())
      return false;
    link.resize(static_cast<size_t>(length));
    target = link.starts_with('/') ? link : FolderOf(target) + "/" + link;
  }
  return false;
}

// A temporary file of a short unique name, locked while this save uses it; removed when
// destroyed unless Release() says it is gone (renamed) or to be kept.
class Temporary
{
public:
  Temporary(const std::string &folder, const char *prefix)
  {
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    Descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (Descriptor < 0)
      return;
    Path = pattern;
    LockExclusive(Descriptor);
  }
  ~Temporary()
  {
    Close();
    if (!Path.empty())
      unlink(Path.c_str());
  }
  Temporary(const Temporary &) = delete;
  Temporary &operator=(const Temporary &) = delete;

  bool Made() const { return Path.size() > 0; }
  // False when the system reports that the data could not be written after all.
  bool Close()
  {
    const bool closed = Descriptor < 0 || close(Descriptor) == 0;
    Descriptor = -1;
    return closed;
  }
  void Release() { Path.clear(); }

  int Descriptor = -1;
  std::string Path;
};

// Removes the temporaries that died saves by rename left in `folder`. A running save holds its
// temporary locked, and a temporary it has only just made is young: both stay.
void ClearStaleTemporaries(const std::string &folder)
{
  DIR *listing = opendir(folder.c_str());
  if (!listing)
    return;
  const time_t staleBefore = std::time(nullptr) - StaleAfterSeconds;
  while (const dirent *entry = readdir(listing)) {
    if (!std::string_view(entry->d_name).starts_with(TemporaryPrefix))
      continue;
    const int descriptor = openat(dirfd(listing), entry->d_name,
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
      continue;
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime < staleBefore &&
        flock(descriptor, LOCK_EX | LOCK_NB) == 0)
      unlinkat(dirfd(listing), entry->d_name, 0);
    close(descriptor);
  }
  closedir(listing);
}

bool WriteAndSync(const Temporary &file, const std::string &text)
{
  return WriteAll(file.Descriptor, text, 0) && fsync(file.Descriptor) == 0;
}

// The names of the file's extended attributes, each ended by a NUL; empty when it has none or
// the file system keeps none. False when they cannot be listed.
// What `get(buffer, size)` gives, an attribute call that tells its size when given none: asked
// for the size first, then for the bytes. False when it fails (errno says why).
template <class Get> bool GetSized(Get get, std::string &bytes)
{
  for (;;) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0)
      return false;
    bytes.assign(static_cast<size_t>(size), '\0');
    const ssize_t got = get(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) // ERANGE: it grew between the two calls
      return false;
  }
}

bool AttributeNames(int descriptor, std::string &names)
{
  if (GetSized([&](char *list, size_t size) { return flistxattr(descriptor, list, size); }, names))
    return true;
  names.clear();
  return errno == ENOTSUP;
}

bool AttributeValue(int descriptor, const char *name, std::string &value)
{
  return GetSized(
      [&](char *bytes, size_t size) { return fgetxattr(descriptor, name, bytes, size); }, value);
}

std::vector<std::string> SplitNames(const std::string &names)
{
  std::vector<std::string> list;
  for (size_t start = 0; start < names.size();) {
    const size_t end = names.find('\0', start);
    list.push_back(names.substr(start, end - start));
    start = end == std::string::npos ? names.size() : end + 1;
  }
  return list;
}

// Makes the new file's extended attributes those of the old one: the ACL (system.posix_acl_access)
// among them, so that whoever the ACL let write the file still can. An attribute the new file got
// from its folder (a default ACL) that the old lacked is taken off. False when one cannot be
// given or taken off.
bool CopyAttributes(int from, int to)
{
  std::string fromNames, toNames, value, present;
  if (!AttributeNames(from, fromNames) || !AttributeNames(to, toNames))
    return false;
  const std::vector<std::string> wanted = SplitNames(fromNames);
  for (const std::string &name : wanted) {
    if (!AttributeValue(from, name.c_str(), value))
      return false;
    if (AttributeValue(to, name.c_str(), present) && present == value)
      continue;
    if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
      return false;
  }
  for (const std::string &name : SplitNames(toNames))
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
        fremovexattr(to, name.c_str()) != 0)
      return false;
  return true;
}

// Gives the new file the old one's owner, group, mode and extended attributes (a new name gets
// the mode the process would give a file it creates). False when one of them cannot be given.
bool TakeOverIdentity(const Temporary &file, int oldDescriptor, const struct stat *old)
{
  if (!old) {
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(file.Descriptor, 0666 & ~mask) == 0;
  }
  struct stat mine;
  if (fstat(file.Descriptor, &mine) != 0)
    return false;
  if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid) &&
      fchown(file.Descriptor, old->st_uid, old->st_gid) != 0)
    return false;
  // The mode after chown, which clears set-id bits; the ACL after the mode, as it sets the group
  // bits itself.
  return fchmod(file.Descriptor, old->st_mode & 07777) == 0 &&
         CopyAttributes(oldDescriptor, file.Descriptor);
}

// Rewrites the locked file `descriptor` (whose contents are `oldText`) with `text`.
bool RewriteInPlace(const std::string &path, int descriptor, const std::string &text,
                    const std::string &oldText)
{
  std::optional<Temporary> copy(std::in_place, FolderOf(path), CopyPrefix);
  if (!copy->Made()) {
    const char *folder = std::getenv("TMPDIR");
    copy.emplace(folder && *folder ? folder : "/tmp", CopyPrefix);
  }
  if (!copy->Made() || !WriteAndSync(*copy, text) || !copy->Close())
    return false;

  bool ok = true;
  // Reserve the space first: a full disk then fails here, before a byte of the file changed.
  if (text.size() > oldText.size()) {
    const int reserved = fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, off_t(text.size()));
    ok = reserved == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
  }
  if (ok) {
    ok = WriteAll(descriptor, text, 0) && ftruncate(descriptor, off_t(text.size())) == 0 &&
         fsync(descriptor) == 0;
    if (!ok && WriteAll(descriptor, oldText, 0) &&
        ftruncate(descriptor, off_t(oldText.size())) == 0)
      fsync(descriptor);
  }
  return ok; // the copy goes with `copy`
}

// The file at `target` opened for reading and writing and locked, once no other save holds it;
// `info` gets its status as the save before left it. -1 when there is none (errno ENOENT) or it
// cannot be opened, is no regular file or may not be written. A save by rename puts a new file
// under the name while a waiting save holds the old one, so the lock counts only when the name
// still leads to the file locked.
int OpenLocked(const std::string &target, struct stat &info)
{
  for (;;) {
    // A FIFO or a device is refused before it is opened at all; O_NONBLOCK keeps the open of one
    // put there in the meantime from waiting.
    if (stat(target.c_str(), &info) != 0)
      return -1;
    if (!S_ISREG(info.st_mode) || access(target.c_str(), W_OK) != 0) {
      errno = EACCES;
      return -1;
    }
    const int descriptor =
        open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
      if (errno == ENOENT || errno == EINTR)
        continue;
      return -1;
    }
    struct stat named;
    const bool locked = LockExclusive(descriptor) && fstat(descriptor, &info) == 0;
    if (locked && S_ISREG(info.st_mode) && stat(target.c_str(), &named) == 0 &&
        named.st_dev == info.st_dev && named.st_ino == info.st_ino)
      return descriptor;
    close(descriptor);
    if (!locked || !S_ISREG(info.st_mode)) {
      errno = EACCES;
      return -1;
    }
  }
}

// Writes `text` as the new file `target` by rename; `old` and `oldDescriptor` are the locked old
// file (null and -1 for a new one). Nothing when the temporary cannot take the old file's
// place unchanged; otherwise whether the file was replaced.
std::optional<bool> ReplaceByRename(const std::string &target, const std::string &text,
                                    const struct stat *old, int oldDescriptor)
{
  const std::string folder = FolderOf(target);
  Temporary temporary(folder, TemporaryPrefix);
  if (!temporary.Made() || !TakeOverIdentity(temporary, oldDescriptor, old))
    return std::nullopt;
  if (!WriteAndSync(temporary, text) || !temporary.Close() ||
      rename(temporary.Path.c_str(), target.c_str()) != 0)
    return false;
  temporary.Release();
  SyncFolder(folder);
  return true;
}

} // namespace

std::string FolderOf(const std::string &path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string CannotSaveText(const std::string &fileName)
{
  return "Nelze ulo\x9Eit soubor '" + fileName + "'.";
}

READ_STATUS ReadRegularFile(const std::string &path, uint64_t maxSize, std::string &text,
                            struct stat &info, const CANCEL *cancel)
{
  text.clear();
  const int descriptor = OpenRegularFile(path, info);
  if (descriptor < 0)
    return READ_STATUS::CannotOpen;
  READ_STATUS status = LockShared(descriptor, cancel) ? READ_STATUS::Read : READ_STATUS::Cancelled;
  // The size as the save before left it.
  if (status == READ_STATUS::Read && fstat(descriptor, &info) != 0)
    status = READ_STATUS::CannotOpen;
  if (status == READ_STATUS::Read && static_cast<uint64_t>(info.st_size) > maxSize)
    status = READ_STATUS::TooLarge;
  if (status == READ_STATUS::Read) {
    // Room for the whole file at once: growing by doubling would need up to twice its size.
    text.reserve(static_cast<size_t>(info.st_size));
    status = ReadAll(descriptor, maxSize, text, cancel);
  }
  close(descriptor);
  if (status != READ_STATUS::Read)
    std::string().swap(text);
  return status;
}

namespace
{
// ReplaceFile; `mergesOld` says whether `contents` reads the old text, which otherwise is read
// only when the file is rewritten in place (to be written back should that fail).
bool Replace(const std::string &path, uint64_t maxOldSize, bool mergesOld,
             const FILE_CONTENTS &contents)
{
  std::string target;
  if (!FollowLinks(path, target))
    return false;
  ClearStaleTemporaries(FolderOf(target));

  struct stat old;
  const int descriptor = OpenLocked(target, old);
  if (descriptor < 0 && errno != ENOENT)
    return false;
  // The lock goes with the descriptor, once the new text is in place.
  struct Closer {
    int Descriptor;
    ~Closer()
    {
      if (Descriptor >= 0)
        close(Descriptor);
    }
  } closer{descriptor};

  const bool exists = descriptor >= 0;
  std::string oldText, text;
  const auto readOld = [&] {
    return static_cast<uint64_t>(old.st_size) <= maxOldSize &&
           ReadAll(descriptor, maxOldSize, oldText) == READ_STATUS::Read;
  };
  if ((exists && mergesOld && !readOld()) || !contents(exists ? &oldText : nullptr, text))
    return false;

  if (!exists || old.st_nlink == 1) {
    const std::optional<bool> renamed =
        ReplaceByRename(target, text, exists ? &old : nullptr, descriptor);
    if (renamed || !exists)
      return renamed.value_or(false);
  }
  const bool rewritten =
      (mergesOld || readOld()) && RewriteInPlace(target, descriptor, text, oldText);
  // Some file systems report a failed write only when the file is closed.
  closer.Descriptor = -1;
  return close(descriptor) == 0 && rewritten;
}
} // namespace

bool ReplaceFile(const std::string &path, uint64_t maxOldSize, const FILE_CONTENTS &contents)
{
  return Replace(path, maxOldSize, true, contents);
}

bool WriteFileSafely(const std::string &path, const std::string &bytes)
{
  return Replace(path, UINT64_MAX, false, [&](const std::string *, std::string &text) {
    text = bytes;
    return true;
  });
}

bool CanWriteFile(const std::string &path)
{
  std::string target;
  if (!FollowLinks(path, target))
    return false;
  struct stat info;
  if (stat(target.c_str(), &info) == 0)
    return S_ISREG(info.st_mode) && access(target.c_str(), W_OK) == 0;
  const std::string folder = FolderOf(target);
  return errno == ENOENT && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         access(folder.c_str(), W_OK | X_OK) == 0;
}

bool IsSameFile(const std::string &a, const std::string &b)
{
  std::string targets[2];
  struct stat info[2];
  bool exists[2];
  for (int i = 0; i < 2; ++i) {
    if (!FollowLinks(i == 0 ? a : b, targets[i]))
      return false;
    exists[i] = stat(targets[i].c_str(), &info[i]) == 0;
    if (!exists[i]) {
      // A new file: its folder's real path and its name.
      char *folder = realpath(FolderOf(targets[i]).c_str(), nullptr);
      targets[i] = (folder ? std::string(folder) : FolderOf(targets[i])) + "/" + NameOf(targets[i]);
      std::free(folder);
    }
  }
  if (exists[0] != exists[1])
    return false;
  return exists[0] ? info[0].st_dev == info[1].st_dev && info[0].st_ino == info[1].st_ino
                   : targets[0] == targets[1];
}
