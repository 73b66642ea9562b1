// Times nilofce-train as a user runs it (a child process: start-up, data, training, evaluation,
// printing) on the default data against the engine alone in this process: the same network
// built and seeded, the same table's normalised columns, the same Learn calls, nothing else.
// Both are timed by the wall clock and by CPU time (the child's from wait4, ours per thread);
// a run of the program with no cycles shows its own cost apart from the learning.
#include "EngineTraining.h"
#include "Generation.h"
#include "Nilo.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{
const char *const Shape = "1-64-64-1";
constexpr int Cycles = 1000;
constexpr int Seed = 1;
constexpr int Runs = 9; // alternated; the fastest of each is the least disturbed by other work

struct TIMES {
  double Wall, Cpu; // seconds
};

double Seconds(clockid_t clock)
{
  timespec now;
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

TIMES RunProgram(int cycleCount)
{
  const std::string cycles = std::to_string(cycleCount), seed = std::to_string(Seed);
  const char *arguments[] = {NILOFCE_TRAIN, "--shape",    Shape,     "--cycles", cycles.c_str(),
                             "--seed",      seed.c_str(), "--quiet", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const double start = Seconds(CLOCK_MONOTONIC);
  pid_t child;
  if (posix_spawn(&child, NILOFCE_TRAIN, &actions, nullptr, const_cast<char **>(arguments),
                  environ) != 0) {
    std::perror("train_bench: " NILOFCE_TRAIN);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double wall = Seconds(CLOCK_MONOTONIC) - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "train_bench: nilofce-train failed\n");
    std::exit(1);
  }
  const auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// The learning steps of the run alone.
TIMES RunEngine(double &checksum)
{
  NILO_NETWORK net;
  net.Build(Shape);
  SeedRandomWeights(Seed);
  net.RandomizeWeights();
  DATA_TABLE grid;
  GenerateData(grid, {"y=sin(x)", "0", "6.3", "0.1"});
  NormalizeTable(grid);

  const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
  EngineTraining(net, grid, Cycles);
  const TIMES times{Seconds(CLOCK_MONOTONIC) - wall, Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu};
  checksum += net.Layers[net.LayerCount - 1].Neurons[0].Output;
  return times;
}

double Fastest(const std::vector<double> &values)
{
  return *std::min_element(values.begin(), values.end());
}
} // namespace

int main()
{
  std::vector<double> programWall, programCpu, engineWall, engineCpu, fixedWall, fixedCpu;
  double checksum = 0;
  for (int run = 0; run < Runs; ++run) {
    const TIMES program = RunProgram(Cycles);
    const TIMES fixed = RunProgram(0);
    const TIMES engine = RunEngine(checksum);
    programWall.push_back(program.Wall);
    programCpu.push_back(program.Cpu);
    engineWall.push_back(engine.Wall);
    engineCpu.push_back(engine.Cpu);
    fixedWall.push_back(fixed.Wall);
    fixedCpu.push_back(fixed.Cpu);
  }
  const double pw = Fastest(programWall), pc = Fastest(programCpu);
  const double ew = Fastest(engineWall), ec = Fastest(engineCpu);
  std::printf("nilofce-train %s, %d cycles on the default data (64 rows), fastest of %d:\n"
              "  wall: program %.3f s, engine alone %.3f s, ratio %.3f\n"
              "  CPU:  program %.3f s, engine alone %.3f s, ratio %.3f   (checksum %.6f)\n"
              "  the program's own cost (0 cycles: start-up, data, evaluation): wall %.4f s, "
              "CPU %.4f s\n",
              Shape, Cycles, Runs, pw, ew, pw / ew, pc, ec, pc / ec, checksum, Fastest(fixedWall),
              Fastest(fixedCpu));
  return 0;
}
