/*
 * Hands both calls to std::atomic's own wait and notify_all, with the default ordering.
 */
#include "platform/word_wait.h"

namespace marvol::platform {

void wait_while(const std::atomic<std::uint32_t>& word, std::uint32_t value) { word.wait(value); }

void wake_all(std::atomic<std::uint32_t>& word) { word.notify_all(); }

}  // namespace marvol::platform
