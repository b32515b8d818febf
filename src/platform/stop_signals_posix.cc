#include "platform/stop_signals.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/failure.h"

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

StopRequest StopSignals::interrupt() { return StopRequest{128 + SIGINT, name_of(SIGINT)}; }

}  // namespace marvol::platform
