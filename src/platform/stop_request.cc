/*
 * Turns a kept stop request into a Failure with its exit status: for SIGINT, 130, the text is
 * "stopped by SIGINT (signal 2)".
 */
#include <string>

#include "platform/failure.h"
#include "platform/process.h"
#include "platform/stop_signals.h"

namespace marvol::platform {

void stop_if_asked() {
  const std::optional<StopRequest> request = StopSignals::requested();
  if (!request) return;
  throw Failure(std::string("stopped by ") + request->name + " (signal " +
                    std::to_string(request->exit_status - 128) + ")",
                request->exit_status);
}

}  // namespace marvol::platform
