// Files dropped on a window from a file manager.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// From now on `window` takes local files dropped anywhere on it, also on its edits (which would
// otherwise take the file's address as text), and hands the first file's path to `dropped`.
// Folders and other addresses are refused, and so is a file for which `takes` says no now.
void AcceptFileDrops(QWidget *window, std::function<bool(const QString &path)> takes,
                     std::function<void(const QString &path)> dropped);
