// Where a data table comes from: the formula box's text with the X range it is swept over, or
// "file=" and the name of a data file of X TAB Y lines. Texts are Windows-1250 bytes.
#pragma once

#include <functional>
#include <string>

struct DATA_SOURCE {
  std::string Formula = {}, From = {}, To = {}, Step = {};

  // Whether the formula names a data file: it begins with "file=" (letter case counts).
  bool NamesFile() const { return Formula.starts_with("file="); }
  // The data file's name: the formula after "file=" (empty when it names none).
  std::string FileName() const { return NamesFile() ? Formula.substr(5) : std::string(); }
  bool operator==(const DATA_SOURCE &) const = default;
};

// Turns the Windows-1250 name of a data file (what the formula names after "file=") into the
// name to open; the front end knows the encoding of the text it took the name from.
using FILE_NAMER = std::function<std::string(const std::string &)>;
