#pragma once

#include <optional>
#include <string_view>

namespace marvol::platform {

// A request from outside to stop: Ctrl-C, the terminal hanging up, or a request to terminate.
struct StopRequest {
  int exit_status = 0;    // what the program exits with to report it (130 for Ctrl-C)
  const char* name = "";  // the signal's name, "SIGINT"
  // By the name's text: the same literal may stand at different addresses in different files.
  friend bool operator==(const StopRequest& a, const StopRequest& b) {
    return a.exit_status == b.exit_status && std::string_view(a.name) == b.name;
  }
};

// While a StopSignals lives, a request to stop (SIGINT, SIGTERM, SIGHUP) no longer ends the
// program where it stands: the first one is kept, and the program asks for it where it can stop
// cleanly, with the terminal put back and no file half written. A wait for a key (KeyReader)
// and a write to standard output (write_standard_output) end early when one comes. A second
// request while the first is kept ends the program the way it would have ended without this.
// A signal that was ignored when the first StopSignals was made stays ignored (a program
// started with nohup keeps running when the terminal hangs up). Destroyed, it puts the earlier
// handling back. One lives at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first request that came since the living one was made, if any; none when none lives.
  static std::optional<StopRequest> requested();

  // Records the request Ctrl-C stands for (unless one came before), where the terminal gives
  // Ctrl-C to the program as a key instead of as a signal.
  static void request_interrupt();
};

}  // namespace marvol::platform
