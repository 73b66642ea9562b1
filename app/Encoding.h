// The window's edge between Qt's Unicode texts and the Windows-1250 bytes that the rest of the
// program speaks, and between Qt's file paths and the names handed to the file functions.
#pragma once

#include <QString>
#include <string>

// Windows-1250 bytes as a Qt text.
QString ToQt(const std::string &text);
// A Qt text as Windows-1250 bytes; a character the code page lacks becomes byte 26 (SUB).
std::string FromQt(const QString &text);

// A path as the file functions take it (the file system's encoding), and back.
std::string ToFileSystem(const QString &path);
QString FromFileSystem(const std::string &name);
// The name to open for a Windows-1250 file name (the data generation's converter).
std::string FileSystemName(const std::string &name);
