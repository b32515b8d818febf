#pragma once

#include <atomic>
#include <cstdint>

namespace marvol::platform {

// Waiting on a 32-bit word for another thread to change it, as std::atomic's wait() and
// notify_all() do, through the system's own wait on an address (a futex, WaitOnAddress). The
// C++ library of the Windows cross-compiler can miss a wake-up in its own version and leave a
// waiting thread asleep for good.

// Returns once word no longer holds value (at once if it does not); it may also return early,
// so callers check the word again.
void wait_while(const std::atomic<std::uint32_t>& word, std::uint32_t value);

// Wakes every thread waiting on word.
void wake_all(std::atomic<std::uint32_t>& word);

}  // namespace marvol::platform
