#include <atomic>
#include <string>

#include "platform/failure.h"
#include "platform/stop_signals.h"
#include "platform/stop_signals_win32.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

// Windows has no signals: a console program hears Ctrl-C, Ctrl-Break and the closing of its
// console window (or the end of the session) from a handler the system calls on a thread of its
// own. Each ends the run the way SIGINT does elsewhere: through the error exit, status 130.
constexpr int kInterruptStatus = 130;

// The console event of the first request that came plus one, 0 while none has.
std::atomic<DWORD> arrived{0};
static_assert(std::atomic<DWORD>::is_always_lock_free);
HANDLE stopped = nullptr;   // set when a request comes
HANDLE finished = nullptr;  // set when the StopSignals is destroyed
bool handling = false;

const char* name_of(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the console window closing";
    case CTRL_LOGOFF_EVENT:
      return "the user logging off";
    case CTRL_SHUTDOWN_EVENT:
      return "the system shutting down";
    default:
      return "a request to stop";
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  DWORD none = 0;
  // Asked again while the first request is still being dealt with: the system's own handling
  // ends the program, as it would have without this handler.
  if (!arrived.compare_exchange_strong(none, event + 1)) return FALSE;
  SetEvent(stopped);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process as soon as this returns (and after a few seconds in any case):
    // the run is given that time to reach its next safe point and end through the error exit.
    WaitForSingleObject(finished, 4500);
  }
  return TRUE;
}

}  // namespace

HANDLE stop_request_event() { return stopped; }

StopSignals::StopSignals() {
  arrived.store(0);
  if (stopped == nullptr) stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (finished == nullptr) finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stopped == nullptr || finished == nullptr) {
    throw Failure(
        windows_error_reason("console", "cannot catch the request to stop", GetLastError()));
  }
  ResetEvent(stopped);
  ResetEvent(finished);
  // A program started with Ctrl-C ignored (a detached scheduled job) keeps ignoring it: the
  // system does not call the handler for it then.
  if (!SetConsoleCtrlHandler(on_console_event, TRUE)) {
    throw Failure(
        windows_error_reason("console", "cannot catch the request to stop", GetLastError()));
  }
  handling = true;
}

StopSignals::~StopSignals() {
  if (handling) SetConsoleCtrlHandler(on_console_event, FALSE);
  handling = false;
  SetEvent(finished);
  arrived.store(0);
}

std::optional<StopRequest> StopSignals::requested() {
  const DWORD event = arrived.load();
  if (event == 0) return std::nullopt;
  return StopRequest{kInterruptStatus, name_of(event - 1)};
}

void StopSignals::request_interrupt() {
  DWORD none = 0;
  if (arrived.compare_exchange_strong(none, CTRL_C_EVENT + 1) && stopped != nullptr) {
    SetEvent(stopped);
  }
}

}  // namespace marvol::platform
