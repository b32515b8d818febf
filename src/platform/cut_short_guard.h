#pragma once

#include <cstddef>

namespace marvol::platform {

// Reading a read-only mapping of a file that another program may shorten meanwhile. A mapped
// page that now lies wholly past the end of the file cannot be read: touching it raises SIGBUS,
// which would end the program on the spot. While a CutShortGuard lives, a read made through
// run() that touches such a page in the bytes it watches stops there instead, and run() says
// where. (Bytes past the new end in the page that holds it read as zeros without a fault; the
// caller finds those through the file length.)
//
// Any other SIGBUS, a fault elsewhere or a signal sent by a program, goes to the action there
// was before the first guard (by default the program ends with it). Guards may be created and
// destroyed in any order, but on one thread; the last one gone puts the earlier action back.
// run() may be called on several threads at once: each thread has its own watch.
class CutShortGuard {
 public:
  CutShortGuard();
  ~CutShortGuard();
  CutShortGuard(const CutShortGuard&) = delete;
  CutShortGuard& operator=(const CutShortGuard&) = delete;

  // What run() runs. It may be left at any load from the watched bytes, so at each one it must
  // hold no object that needs destroying (a lock, memory, a file), and it must touch nothing
  // else of the file. What it stored before a std::atomic_signal_fence is in memory when it is
  // left after the fence. It may throw.
  using Read = void (*)(void* context);

  // Runs read(context), watching the size bytes from begin. Returns nullptr when read ran to its
  // end, otherwise the address in them whose page was gone, where read stopped. Not reentrant.
  const char* run(const char* begin, std::size_t size, Read read, void* context) const;
};

}  // namespace marvol::platform
