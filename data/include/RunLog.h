// The log of runs ("Pokusy"): one line per series of training runs, with its settings, its
// results and its learning curve, and the file that keeps a session's log whole so that it can be
// loaded again. Texts are Windows-1250 bytes.
#pragma once

#include "DataSource.h"
#include "Experiment.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A point of a learning curve: how far the series had come (its learning steps, "Celkem vzorů",
// its cycles and seconds of training since its start-over) and the mean normalised errors of the
// training, test and validation rows after them (NaN without such rows).
struct CURVE_POINT {
  double Samples = 0, Error = NAN, TestError = NAN, ValidationError = NAN;
  double Cycles = 0, Seconds = 0;
};

struct RUN_LOG_LINE {
  std::string Shape;  // "1-8-1"
  DATA_SOURCE Source; // the formula and range boxes' texts
  double Rate = 0, Momentum = 0, TestShare = 0, ValidationShare = 0;
  EXPERIMENT_TEXTS Learning;    // the learning choices and Adam's batch by name (ChoiceText)
  std::optional<uint32_t> Seed; // of its start-over; none for a series without one
  bool Continued = false;       // it goes on from the steps of another series
  double Samples = 0, Error = NAN, TestError = NAN; // after its last run; NaN for none
  double Seconds = NAN; // the time its runs took; NaN when not known (nilofce-train's files)
  std::vector<CURVE_POINT> Curve;
};

// The log file: a header line of column names, then each log line as TAB-separated fields
// followed by its curve, one line per point: an empty first field, then the point's six
// numbers (samples, the three errors, cycles, seconds). Numbers are written in the shortest text
// that reads back as exactly their value (SettingText), NaN as an empty field; a backslash, TAB,
// line break or NUL in a text is written as \\, \t, \n, \r or \0, so that every text comes back as
// it was.
std::string RunLogText(const std::vector<RUN_LOG_LINE> &lines);
// Reads RunLogText's text: the columns are found by their names (one the text lacks keeps its
// default); empty lines are skipped. False, with the number (from 1) of the first line that is
// not as RunLogText writes it in `badLine`, and `lines` unchanged.
bool ReadRunLogText(const std::string &text, std::vector<RUN_LOG_LINE> &lines, int &badLine);

// The number that a whole field spells, as the log file and nilofce-train's curves write numbers
// ("0.1", "1e-300", "inf", "nan"): NaN for the empty field; false for any other text.
bool NumberOfField(const std::string &field, double &value);

// Writes the log file with WriteFileSafely: the empty text, or the message to show (naming the
// file by `displayName`).
std::string SaveRunLog(const std::string &fileName, const std::string &displayName,
                       const std::vector<RUN_LOG_LINE> &lines);
// Reads a log file: the empty text with `lines` replaced, or the message to show with `lines`
// unchanged.
std::string LoadRunLog(const std::string &fileName, const std::string &displayName,
                       std::vector<RUN_LOG_LINE> &lines);
