// Reading and replacing the files that the program owns (the network file): special files are
// never opened for good, a file is never left half written, and a replaced file keeps its
// name, links, owner, group and mode.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

// Reads the whole regular file at `path`. Opens without blocking, so a FIFO or a device is
// refused at once. False when the file cannot be opened or read, is not a regular file, or holds
// more than `maxSize` bytes (checked before reading and while reading). `info` gets its status.
bool ReadRegularFile(const std::string &path, uint64_t maxSize, std::string &text,
                     struct stat &info);

// The file that `path` names once every symbolic link of its last component is followed: the
// file to write. False when the links loop or cannot be read.
bool FollowLinks(const std::string &path, std::string &target);

// Replaces the regular file `path` (no symbolic link) by `text`. `old` is the status of the file
// as it was read (null for a new file), `oldText` its contents. False when it could not be done;
// the old file is then as it was.
bool ReplaceFile(const std::string &path, const std::string &text, const struct stat *old,
                 const std::string &oldText);
