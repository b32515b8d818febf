#pragma once

// Where a run's time goes, for bench/steps: built with MARVOL_STEP_TIMES, step_done() writes to
// standard error how long after the first call the step named ended, and the peak resident
// memory so far; in every other build it does nothing.
#ifdef MARVOL_STEP_TIMES
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#endif

namespace marvol::platform {

#ifdef MARVOL_STEP_TIMES
inline void step_done(const char* step) {
  static const auto start = std::chrono::steady_clock::now();
  const std::chrono::duration<double, std::milli> since = std::chrono::steady_clock::now() - start;
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "step %.3f ms %ld KiB %s\n", since.count(), usage.ru_maxrss, step);
}
#else
inline void step_done(const char*) {}
#endif

}  // namespace marvol::platform
