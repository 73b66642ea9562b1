// A fuzz harness's own assertion: it stops the run where libFuzzer records the input,
// also in the replay build, where assert() could be compiled out.
#pragma once

#define CHECK(condition)                                                                           \
  do {                                                                                             \
    if (!(condition))                                                                              \
      __builtin_trap();                                                                            \
  } while (0)
