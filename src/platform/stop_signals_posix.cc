#include "platform/stop_signals.h"

#include <signal.h>
#include <sys/select.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/stop_signals_posix.h"

namespace marvol::platform {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

// The number of the first stop signal that came, 0 while none has.
std::atomic<int> arrived{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction earlier[kStopSignalCount] {};
bool caught[kStopSignalCount]{};

int index_of(int signal_number) {
  for (int i = 0; i < kStopSignalCount; ++i) {
    if (kStopSignals[i] == signal_number) return i;
  }
  return -1;
}

const char* name_of(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a stop signal";
  }
}

void on_stop_signal(int signal_number) {
  int none = 0;
  if (arrived.compare_exchange_strong(none, signal_number)) return;
  // Asked again while the first request is still being dealt with: the earlier action ends the
  // program (by default), as it would have without the handler. It takes the signal once this
  // handler returns, since the signal is blocked until then.
  const int i = index_of(signal_number);
  if (i >= 0) ::sigaction(signal_number, &earlier[i], nullptr);
  ::raise(signal_number);
}

}  // namespace

StopSignals::StopSignals() {
  arrived.store(0);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  // No SA_RESTART: a blocked read of a key or write to the terminal returns, so that the request
  // is seen at once.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kStopSignalCount; ++i) {
    caught[i] = false;
    if (::sigaction(kStopSignals[i], nullptr, &earlier[i]) != 0) continue;
    if (earlier[i].sa_handler == SIG_IGN) continue;
    if (::sigaction(kStopSignals[i], &action, nullptr) != 0) {
      const int error = errno;
      for (int j = 0; j < i; ++j) {
        if (caught[j]) ::sigaction(kStopSignals[j], &earlier[j], nullptr);
      }
      throw Failure(std::string("cannot catch the request to stop (") + name_of(kStopSignals[i]) +
                    "): " + std::strerror(error));
    }
    caught[i] = true;
  }
}

StopSignals::~StopSignals() {
  for (int i = 0; i < kStopSignalCount; ++i) {
    if (caught[i]) ::sigaction(kStopSignals[i], &earlier[i], nullptr);
  }
  arrived.store(0);
}

std::optional<StopRequest> StopSignals::requested() {
  const int signal_number = arrived.load();
  if (signal_number == 0) return std::nullopt;
  return StopRequest{128 + signal_number, name_of(signal_number)};
}

bool wait_readable_unless_stopped(int fd) {
  // The stop signals are blocked from the check of the flag until pselect() lets them in again,
  // so that one coming in between ends the wait instead of being noticed only after the next key.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  for (const int signal_number : kStopSignals) sigaddset(&stop_signals, signal_number);
  sigset_t earlier_mask;
  ::pthread_sigmask(SIG_BLOCK, &stop_signals, &earlier_mask);
  bool readable = false;
  while (!StopSignals::requested()) {
    fd_set read_set;
    FD_ZERO(&read_set);
    FD_SET(fd, &read_set);
    const int ready = ::pselect(fd + 1, &read_set, nullptr, nullptr, nullptr, &earlier_mask);
    if (ready > 0) {
      readable = true;
      break;
    }
    if (ready < 0 && errno != EINTR) {
      readable = true;  // the read that follows meets the error and says so
      break;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &earlier_mask, nullptr);
  return readable;
}

void StopSignals::request_interrupt() {
  int none = 0;
  arrived.compare_exchange_strong(none, SIGINT);
}

}  // namespace marvol::platform
