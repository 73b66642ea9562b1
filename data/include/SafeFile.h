// Reading and writing the files the program owns (the network file, the exported table and chart,
// the batch program's outputs): special files are never opened for good, a file is never left
// half written, two saves of one file never mix, and a replaced file keeps its name, links,
// owner, group, mode, ACL and extended attributes.
#pragma once

#include "Cancel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>

// What ReadRegularFile found.
enum class READ_STATUS {
  Read,
  CannotOpen, // missing, unreadable, no regular file, or a read error
  TooLarge,   // more than the most that was asked for
  Cancelled,
};
// Reads the whole regular file at `path`. Opens without blocking, so a FIFO or a device is
// refused at once. Holds the file's lock shared while reading, the lock that every save through
// ReplaceFile holds exclusively: a save that rewrites the file in place is waited for (reading
// `cancel` meanwhile), so that the text is the whole of one version. TooLarge for more than
// `maxSize` bytes (checked before reading and while reading). Unless Read, `text` is empty.
// `info` gets the file's status.
READ_STATUS ReadRegularFile(const std::string &path, uint64_t maxSize, std::string &text,
                            struct stat &info, const CANCEL *cancel = nullptr);

// Makes a file's new contents `text` from its old ones (`old` is null for a new file). False
// when they cannot be made; the file is then left alone.
using FILE_CONTENTS = std::function<bool(const std::string *old, std::string &text)>;

// Replaces the file that `path` names (symbolic links followed to the real file; a new file when
// there is none) by what `contents` makes of it, the careful way that SafeFile.cpp describes.
// Every save through here locks the file while it reads and writes it, so two processes saving
// one file end with the whole of one of the two. False when it could not be done: no regular
// file (a FIFO or a device is never opened for writing), a file the user may not write, an old
// file over `maxOldSize` bytes, or an open, write, sync, close or rename that failed. The old
// file is then as it was.
bool ReplaceFile(const std::string &path, uint64_t maxOldSize, const FILE_CONTENTS &contents);

// ReplaceFile with `bytes` as the whole new contents.
bool WriteFileSafely(const std::string &path, const std::string &bytes);

// Whether WriteFileSafely could write `path` now: an existing file must be a regular file the
// user may write; a new file needs a folder the user may create files in. For checking outputs
// before long work.
bool CanWriteFile(const std::string &path);

// What the user is told when a file could not be saved (Windows-1250, naming `fileName`).
std::string CannotSaveText(const std::string &fileName);

// The folder part of `path`: "." for a bare name, "/" for a name in the root folder.
std::string FolderOf(const std::string &path);

// Whether the two names reach one file: the same file once symbolic links are followed, or, for
// files not there yet, the same name in the same folder.
bool IsSameFile(const std::string &a, const std::string &b);
