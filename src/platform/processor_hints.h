#pragma once

namespace marvol::platform {

// Hints to the processor that change no result: where a compiler has no such hint, they do
// nothing.

// Asks for the cache line at address to be brought closer, for a read or a write soon.
inline void prefetch_for_read(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0);
#else
  (void)address;
#endif
}

inline void prefetch_for_write(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 1);
#else
  (void)address;
#endif
}

}  // namespace marvol::platform
