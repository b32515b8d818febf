/*
 * Readies the process-wide state: standard descriptors, signal handling and the allocator.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>

#include "platform/process.h"

namespace marvol::platform {

void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDWR);
    // open takes the lowest free number, normally fd itself as lower ones are already filled;
    // closing it then would undo the repair.
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  struct sigaction ignoring {};
  // Ignored, these signals leave the write to fail with EFBIG or EPIPE.
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  ::sigaction(SIGXFSZ, &ignoring, nullptr);
  ::sigaction(SIGPIPE, &ignoring, nullptr);
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

std::uint64_t current_process_id() { return static_cast<std::uint64_t>(::getpid()); }

}  // namespace marvol::platform
