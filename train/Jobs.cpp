#include "Jobs.h"

#include "JobFile.h"
#include "LineReader.h"
#include "NetFile.h"
#include "SafeFile.h"
#include "Sweep.h"
#include "Texts.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{
// The largest job file read.
constexpr uint64_t MaxJobFileSize = uint64_t(1) << 30;

// The last SIGINT or SIGTERM, and how many came: each is passed on to the runs, so that a
// second one ends them at once, as it ends a run of its own.
volatile std::sig_atomic_t StopSignal = 0, StopSignals = 0;

extern "C" void RequestJobsStop(int signal)
{
  StopSignal = signal;
  StopSignals = StopSignals + 1;
}

// A job line: its words, the program as the line names it first, and its number in the file.
struct JOB {
  std::vector<std::string> Words;
  int Number = 0;
};

// A run in progress, its standard output and error going to files in memory.
struct RUNNING {
  pid_t Process;
  size_t Job;
  int Output, Error;
};

// What a run left: its exit status and what it wrote.
struct ENDED {
  int Status = 0;
  std::string Output, Error;
};

// The whole contents of a file in memory, which is then closed.
std::string ContentsOf(int descriptor)
{
  std::string text;
  char buffer[4096];
  lseek(descriptor, 0, SEEK_SET);
  for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;)
    text.append(buffer, size_t(got));
  close(descriptor);
  return text;
}

// This program's file, so that every line runs the same program as the one reading the file.
std::string ThisProgram()
{
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 && size_t(length) < sizeof path ? std::string(path, size_t(length))
                                                    : std::string("/proc/self/exe");
}

// Starts `job` as a child in a process group of its own, so that a stop reaches it once, from
// this program; none when it could not be started.
std::optional<RUNNING> Start(const std::string &program, const JOB &job, size_t index)
{
  RUNNING running{0, index, memfd_create("nilofce-train-output", MFD_CLOEXEC),
                  memfd_create("nilofce-train-error", MFD_CLOEXEC)};
  std::vector<char *> argv;
  for (const std::string &word : job.Words)
    argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, running.Output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, running.Error, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const bool started = running.Output >= 0 && running.Error >= 0 &&
                       posix_spawn(&running.Process, program.c_str(), &actions, &attributes,
                                   argv.data(), environ) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (started)
    return running;
  for (int descriptor : {running.Output, running.Error})
    if (descriptor >= 0)
      close(descriptor);
  return std::nullopt;
}

std::string CannotStartText(const std::string &fileName, int number)
{
  return "Nelze spustit \xF8\xE1"
         "dek " +
         std::to_string(number) + " souboru \xFAloh '" + fileName + "'.";
}

bool WriteAll(std::FILE *stream, const std::string &text)
{
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}
} // namespace

int RunJobFile(const std::string &fileName, const FILE_NAMER &toWindows1250,
               const std::function<void(const std::string &)> &fail)
{
  std::string text;
  struct stat info;
  if (ReadRegularFile(fileName, MaxJobFileSize, text, info) != READ_STATUS::Read) {
    fail(LoadFailureText(LOAD_STATUS::CannotOpen, toWindows1250(fileName)));
    return 1;
  }
  std::vector<JOB> jobs;
  BufferedFile file;
  file.OpenBytes(std::move(text));
  std::string line;
  for (int number = 1; ReadLine(file, line) >= 0; ++number) {
    if (Trim(line).empty())
      continue;
    JOB job;
    if (!JobLineWords(line, job.Words)) {
      fail(NotAJobLineText(toWindows1250(fileName), number, toWindows1250(line)));
      return 1;
    }
    job.Number = number;
    jobs.push_back(std::move(job));
  }

  struct sigaction action {
  };
  action.sa_handler = RequestJobsStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  const std::string program = ThisProgram();
  const size_t cores = size_t(CoreCount());
  std::vector<RUNNING> running;
  std::vector<std::optional<ENDED>> ended(jobs.size());
  size_t next = 0, shown = 0;
  bool allEndedZero = true, written = true;
  const auto show = [&](const ENDED &end) {
    written = WriteAll(stdout, end.Output) && written;
    WriteAll(stderr, end.Error);
  };
  std::sig_atomic_t forwarded = 0;
  while ((!StopSignal && next < jobs.size()) || !running.empty()) {
    while (!StopSignal && running.size() < cores && next < jobs.size()) {
      if (std::optional<RUNNING> started = Start(program, jobs[next], next)) {
        running.push_back(*started);
      } else {
        ended[next] = ENDED{.Status = 127, .Output = {}, .Error = {}};
        fail(CannotStartText(toWindows1250(fileName), jobs[next].Number));
        allEndedZero = false;
      }
      ++next;
    }
    if (const std::sig_atomic_t signals = StopSignals; signals != forwarded) {
      for (const RUNNING &run : running)
        kill(run.Process, StopSignal);
      forwarded = signals;
    }
    // Polled, so that a signal that comes at any moment is passed on within a few milliseconds.
    int status = 0;
    const pid_t process = waitpid(-1, &status, WNOHANG);
    if (process <= 0) {
      const timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
      continue;
    }
    const auto run = std::find_if(running.begin(), running.end(),
                                  [&](const RUNNING &r) { return r.Process == process; });
    if (run == running.end())
      continue;
    ENDED &end = ended[run->Job].emplace();
    end.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    end.Output = ContentsOf(run->Output);
    end.Error = ContentsOf(run->Error);
    allEndedZero = allEndedZero && end.Status == 0;
    running.erase(run);
    for (; shown < jobs.size() && ended[shown]; ++shown)
      show(*ended[shown]);
  }
  // After a stop, what the runs that ended wrote, those that never began left out.
  for (; shown < jobs.size(); ++shown)
    if (ended[shown])
      show(*ended[shown]);
  if (StopSignal)
    return 128 + StopSignal;
  return allEndedZero && written ? 0 : 1;
}
