#include <sched.h>

#include <thread>

#include "platform/cores.h"

namespace marvol::platform {

std::size_t usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  // A mask larger than cpu_set_t holds (over 1024 processors): the count the library knows.
  const unsigned known = std::thread::hardware_concurrency();
  return known > 0 ? known : 1;
}

}  // namespace marvol::platform
