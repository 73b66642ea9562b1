// Careful file replacement, the way careful editors save.
//
// A new file, or a file with one link whose owner and group the program can give to a new file,
// is replaced by rename: the text goes into a temporary file beside it (mode, owner and group
// set first), is synced, and the temporary is renamed over the old name; then the folder is
// synced. What a crash leaves:
//   - before the rename: the old file untouched, and a temporary ".NiloFce~XXXXXX" beside it,
//     which the next save into that folder removes;
//   - after the rename: the new file, complete (its data was synced before the rename); only
//     until the folder is synced may a power loss bring the old file back, never a mix.
// A file that a rename would change (more than one hard link, a folder the program cannot
// create files in, an owner the program cannot give) is rewritten in place instead, from a
// copy: the text first goes into a synced copy ".NiloFce-copy~XXXXXX" beside it (or in the
// system's temporary folder when the folder is read-only), then over the file, which is synced;
// then the copy is removed. What a crash leaves:
//   - before the file is touched: the old file, and the copy with the new network;
//   - while the file is rewritten: a file that may be part new and part old, and the copy with
//     the whole new network, from which the user can restore it (such copies are never removed
//     by the program);
//   - after the file is synced: the new file, and perhaps the redundant copy.
// A rewrite that fails without a crash (a disk error) writes the old text back.
// Space is reserved before the file is touched, so a full disk fails the save without harm.
#include "SafeFile.h"

#include "LineReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// Temporaries of a save by rename; an unlocked one is left over from a save that died.
const char *const TemporaryPrefix = ".NiloFce~";
// Copies of a rewrite in place; kept after a crash, as they may hold the only whole network.
const char *const CopyPrefix = ".NiloFce-copy~";

std::string FolderOf(const std::string &path)
{
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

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

void SyncFolder(const std::string &folder)
{
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    fsync(descriptor);
    close(descriptor);
  }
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
    flock(Descriptor, LOCK_EX);
  }
  ~Temporary()
  {
    if (Descriptor >= 0)
      close(Descriptor);
    if (!Path.empty())
      unlink(Path.c_str());
  }
  Temporary(const Temporary &) = delete;
  Temporary &operator=(const Temporary &) = delete;

  bool Made() const { return Descriptor >= 0; }
  void Release() { Path.clear(); }

  int Descriptor = -1;
  std::string Path;
};

// A left-over temporary of this program beside a file called `name`: one of a save by rename,
// or one of the old saves that numbered them (`name`.~0 to `name`.~99).
bool IsOwnTemporary(const std::string &entry, const std::string &name)
{
  if (entry.starts_with(TemporaryPrefix))
    return true;
  const std::string old = name + ".~";
  return entry.size() > old.size() && entry.size() <= old.size() + 2 && entry.starts_with(old) &&
         entry.find_first_not_of("0123456789", old.size()) == std::string::npos;
}

// Removes what died saves left beside the file; a temporary that a running save holds is locked.
void ClearStaleTemporaries(const std::string &folder, const std::string &name)
{
  DIR *listing = opendir(folder.c_str());
  if (!listing)
    return;
  while (const dirent *entry = readdir(listing)) {
    if (!IsOwnTemporary(entry->d_name, name))
      continue;
    const int descriptor = openat(dirfd(listing), entry->d_name,
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
      continue;
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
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

// Gives the new file the old one's owner, group and mode (a new name gets what the process
// would give a file it creates). False when the owner or group cannot be given.
bool TakeOverIdentity(const Temporary &file, const struct stat *old)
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
  return fchmod(file.Descriptor, old->st_mode & 07777) == 0; // after chown, which clears set-id
}

bool RewriteInPlace(const std::string &path, const std::string &text, const struct stat &old,
                    const std::string &oldText)
{
  std::optional<Temporary> copy(std::in_place, FolderOf(path), CopyPrefix);
  if (!copy->Made()) {
    const char *folder = std::getenv("TMPDIR");
    copy.emplace(folder && *folder ? folder : "/tmp", CopyPrefix);
  }
  if (!copy->Made() || !WriteAndSync(*copy, text))
    return false;

  const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0)
    return false;
  struct stat now;
  bool ok = fstat(descriptor, &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == old.st_dev &&
            now.st_ino == old.st_ino;
  // Reserve the space first: a full disk then fails here, before a byte of the file changed.
  if (ok && text.size() > oldText.size()) {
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
  ok = close(descriptor) == 0 && ok;
  return ok; // the copy goes with `copy`
}

} // namespace

bool ReadRegularFile(const std::string &path, uint64_t maxSize, std::string &text,
                     struct stat &info)
{
  text.clear();
  const int descriptor = OpenRegularFile(path, info);
  if (descriptor < 0)
    return false;
  bool ok = static_cast<uint64_t>(info.st_size) <= maxSize;
  if (ok)
    text.reserve(static_cast<size_t>(info.st_size));
  char buffer[64 * 1024];
  while (ok) {
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    ok = text.size() + static_cast<size_t>(count) <= maxSize; // the file grew while read
    text.append(buffer, static_cast<size_t>(count));
  }
  close(descriptor);
  if (!ok)
    text.clear();
  return ok;
}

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

bool ReplaceFile(const std::string &path, const std::string &text, const struct stat *old,
                 const std::string &oldText)
{
  const std::string folder = FolderOf(path);
  ClearStaleTemporaries(folder, NameOf(path));
  if (!old || old->st_nlink == 1) {
    Temporary temporary(folder, TemporaryPrefix);
    if (temporary.Made() && TakeOverIdentity(temporary, old)) {
      if (!WriteAndSync(temporary, text) || rename(temporary.Path.c_str(), path.c_str()) != 0)
        return false;
      temporary.Release();
      SyncFolder(folder);
      return true;
    }
    if (!old)
      return false;
  }
  return RewriteInPlace(path, text, *old, oldText);
}
