#include "platform/cut_short_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/failure.h"

namespace marvol::platform {
namespace {

// What the handler reads. The pointers and the flag are lock-free atomics, written by run() with
// signal fences around them, so the handler sees them as run() left them wherever it strikes.
struct Watch {
  std::atomic<const char*> begin{nullptr};
  std::atomic<const char*> end{nullptr};
  std::atomic<const char*> fault{nullptr};
  std::atomic<bool> armed{false};
  sigjmp_buf jump{};
};
static_assert(std::atomic<const char*>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// Each thread reads under its own watch: the handler runs on the thread whose read faulted. It is
// initialised before the program runs, so that the handler, reading it, runs no initialisation.
constinit thread_local Watch watch;
int guards = 0;               // living guards; the handler is in place while there is one
struct sigaction earlier {};  // the action before the first guard

// A signal sent by a program rather than raised by a fault.
bool was_sent(const siginfo_t* info) { return info->si_code <= 0; }

void pass_on(int signal_number, siginfo_t* info, void* context) {
  const bool handled = (earlier.sa_flags & SA_SIGINFO) != 0 ||
                       (earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN);
  if (handled) {
    // An earlier handler that jumps out of run() must not leave the watch armed, with no frame
    // to come back to; one that returns lets the read go on, watched as before.
    const bool armed = watch.armed.load(std::memory_order_relaxed);
    watch.armed.store(false, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if ((earlier.sa_flags & SA_SIGINFO) != 0) {
      earlier.sa_sigaction(signal_number, info, context);
    } else {
      earlier.sa_handler(signal_number);
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    watch.armed.store(armed, std::memory_order_relaxed);
    return;
  }
  if (earlier.sa_handler == SIG_IGN && was_sent(info)) return;  // it stays ignored
  // The earlier action takes the signal again: a sent one is raised once more, to be delivered
  // when this handler returns; a fault happens again at once, and cannot be ignored.
  ::sigaction(SIGBUS, &earlier, nullptr);
  if (was_sent(info)) ::raise(SIGBUS);
}

void on_bus_error(int signal_number, siginfo_t* info, void* context) {
  const char* address = static_cast<const char*>(info->si_addr);
  if (watch.armed.load(std::memory_order_relaxed) && !was_sent(info) &&
      info->si_code == BUS_ADRERR && address >= watch.begin.load(std::memory_order_relaxed) &&
      address < watch.end.load(std::memory_order_relaxed)) {
    watch.armed.store(false, std::memory_order_relaxed);
    watch.fault.store(address, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    siglongjmp(watch.jump, 1);
  }
  pass_on(signal_number, info, context);
}

}  // namespace

CutShortGuard::CutShortGuard() {
  if (guards++ > 0) return;
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGBUS, &action, &earlier) != 0) {
    const int error = errno;
    --guards;
    throw Failure(std::string("cannot catch a read of a file cut short (SIGBUS): ") +
                  std::strerror(error));
  }
}

CutShortGuard::~CutShortGuard() {
  if (--guards == 0) ::sigaction(SIGBUS, &earlier, nullptr);
}

namespace {

// Ends the watch however run() ends, a throw from the read included.
struct Disarm {
  Disarm() = default;
  Disarm(const Disarm&) = delete;
  Disarm& operator=(const Disarm&) = delete;
  ~Disarm() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    watch.armed.store(false, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
};

}  // namespace

const char* CutShortGuard::run(const char* begin, std::size_t size, Read read,
                               void* context) const {
  watch.begin.store(begin, std::memory_order_relaxed);
  watch.end.store(begin + size, std::memory_order_relaxed);
  const Disarm disarm;  // made before the jump point, so a jump back skips no destructor
  // No mask is saved (that would cost a system call for every run): the handler's own blocking
  // of SIGBUS, which a jump out of it leaves behind, is undone below.
  if (sigsetjmp(watch.jump, 0) != 0) {
    sigset_t bus_error;
    sigemptyset(&bus_error);
    sigaddset(&bus_error, SIGBUS);
    ::pthread_sigmask(SIG_UNBLOCK, &bus_error, nullptr);
    return watch.fault.load(std::memory_order_relaxed);
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  watch.armed.store(true, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  read(context);
  return nullptr;
}

}  // namespace marvol::platform
