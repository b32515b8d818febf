#include "platform/win32_support.h"
#include "platform/word_wait.h"

namespace marvol::platform {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

void wait_while(const std::atomic<std::uint32_t>& word, std::uint32_t value) {
  // WaitOnAddress compares the word with value itself before it sleeps, so a change in between
  // is not missed.
  WaitOnAddress(const_cast<std::atomic<std::uint32_t>*>(&word), &value, sizeof value, INFINITE);
}

void wake_all(std::atomic<std::uint32_t>& word) { WakeByAddressAll(&word); }

}  // namespace marvol::platform
