// Clocks and statistics shared by the bench programs.
#pragma once

#include <algorithm>
#include <time.h>
#include <vector>

// CPU time of this thread: the machine is shared, and waiting for a core is no cost of ours.
inline double ThreadNanoseconds()
{
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e9 + now.tv_nsec;
}

// The middle value (the upper one of an even count): single runs on a shared machine stray.
inline double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
