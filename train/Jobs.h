// nilofce-train --jobs: the lines of a job file (JobFile.h) run as nilofce-train runs, as many at
// once as the program may use cores (CoreCount).
#pragma once

#include "DataSource.h"

#include <functional>
#include <string>

// Runs every line of the job file `fileName` as this program with the line's arguments (no shell
// reads it), each run in a process of its own and so with the outputs it gives when run alone.
// Each line's standard output and error are passed on whole, in the order of the lines. Every
// line is checked before any runs: a line that is not one run of nilofce-train (JobLineArguments)
// is refused by `fail` (which takes a Windows-1250 message) and nothing runs. SIGINT and SIGTERM
// are passed on to the runs in progress, which end as a stopped nilofce-train does, and no other
// starts. The exit status: 0 when every run ended 0; 1 when the file cannot be read or is
// refused, or a run did not end 0; 130 or 143 after a stop. `toWindows1250` turns the file's
// texts (the command line's encoding) into Windows-1250, for the messages.
int RunJobFile(const std::string &fileName, const FILE_NAMER &toWindows1250,
               const std::function<void(const std::string &)> &fail);
