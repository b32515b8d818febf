#include <bit>
#include <thread>

#include "platform/cores.h"
#include "platform/win32_support.h"

namespace marvol::platform {

std::size_t usable_cores() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
    const int count = std::popcount(static_cast<std::uint64_t>(process_mask));
    if (count > 0) return static_cast<std::size_t>(count);
  }
  // A process spread over several processor groups has no single mask: the count the library
  // knows.
  const unsigned known = std::thread::hardware_concurrency();
  return known > 0 ? known : 1;
}

}  // namespace marvol::platform
