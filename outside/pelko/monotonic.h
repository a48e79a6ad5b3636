// Milliseconds of the monotonic clock, for timeouts that a change of the wall clock must not
// stretch or cut.
#pragma once
#include <time.h>

inline long long monotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
