// Job files: a sweep as nilofce-train command lines, one per series, that GNU parallel runs as
// they are, a Slurm array runs line by line and nilofce-train --jobs runs on every core; the
// lines read back as the argument lists they are, without a shell; and what the runs leave in
// their results folder read back as series results. Texts are Windows-1250 bytes; file names
// are the file system's.
#pragma once

#include "DataSource.h"
#include "Sweep.h"

#include <string>
#include <vector>

// `word` as a POSIX shell reads it back as that one word: as it is when it holds only letters,
// digits, bytes beyond ASCII and _ @ % + = : , . / -, else in single quotes (a single quote in it
// as '\'').
std::string ShellQuoted(const std::string &word);
// The words of a command line as a POSIX shell would read them, for a line that needs nothing
// of a shell but that: words split by spaces and TABs, quoted by '...', "..." (where a backslash
// keeps only $ ` " \ from their meaning) or a backslash before one character. False for a line
// holding, outside quotes, a character that ShellQuoted would quote (a shell would expand it or
// act on it: $ ` ; & | < > ( ) { } * ? [ ~ # ! and the like), a $ or ` in "...", or a quote that
// does not end.
bool ShellWords(const std::string &line, std::vector<std::string> &words);

// The words of a job line: true when they are nilofce-train (by that name or a path to it) and
// the options of one run, `words` then holding them, the program first; false for any other line
// (a line ShellWords refuses, another program, --jobs).
bool JobLineWords(const std::string &line, std::vector<std::string> &words);
// What the user is told of a job line that JobLineWords refuses (`number` from 1).
std::string NotAJobLineText(const std::string &fileName, int number, const std::string &line);

// The job file of `sweep` on the data `source`: one line per series in the grid's order, the
// program `program` with every setting of the series given (SweepSettings, an empty text left
// out), the source, --cycles, --runs, the start's --seed, and --save and --curve into `folder`
// under the series' number from 1 (ResultName). `commandLineText` turns a Windows-1250 text into
// the command line's (none: the bytes as they are). The empty text, with `text` made; or the
// message why a line cannot hold a text (a line break in it). The names are as the lines give
// them: relative ones count from the folder the lines run in, and the results folder must exist
// by then (nilofce-train checks its outputs before it trains).
std::string JobFileText(const SWEEP &sweep, const DATA_SOURCE &source, const std::string &folder,
                        const std::string &program, const FILE_NAMER &commandLineText,
                        std::string &text);
// The name of series `series` (from 0) of `count` in its results folder, without extension:
// its number from 1, with as many leading zeros as the largest number has digits ("007").
std::string ResultName(int64_t series, int64_t count);
// The extensions of what a job line writes: the network file (--save) and the curve (--curve).
inline constexpr const char *ResultNetworkExtension = ".ini";
inline constexpr const char *ResultCurveExtension = ".curve";

// A learning curve as nilofce-train --curve writes it: a line per run, SampleCount TAB the mean
// normalised error (TAB the test rows' one). False for a text that is not one.
bool CurveOfText(const std::string &text, std::vector<CURVE_POINT> &curve);

// Results read back from nilofce-train's files.
struct RESULTS_READ {
  std::vector<SERIES_RESULT> Results; // in the order of the curves
  std::string Message; // the first file that could not be read (the others are read), or empty
};
// A result per curve file, in the order given (Series its place there): the curve, and, from
// the network file of the same name with ResultNetworkExtension beside it (as a job line
// saves it), the shape, the data source, the settings and the seed; without one they are not
// known (the shape empty). `displayName` turns a file's name into the text that names it in a
// message (none: the bytes as they are).
RESULTS_READ ReadRunResults(const std::vector<std::string> &curveFiles,
                            const FILE_NAMER &displayName = {});
// ReadRunResults on the curve files (ResultCurveExtension) of a results folder, in the order of
// their names: the order of the job file's lines.
RESULTS_READ ReadResultsFolder(const std::string &folder, const FILE_NAMER &displayName = {});
