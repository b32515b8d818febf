#include "platform/shared_lock.h"

#include <thread>

#include "platform/process.h"

namespace marvol::platform {

bool take_shared_lock(const File& file, std::chrono::milliseconds wait) {
  constexpr std::chrono::milliseconds kStep{20};
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (shared_lock_detail::try_shared_lock(file) != shared_lock_detail::Try::kBusy) return true;
    stop_if_asked();
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kStep);
  }
}

}  // namespace marvol::platform
