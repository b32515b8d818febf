#pragma once

// For the other Windows parts of the platform layer only.

#include <windows.h>

namespace marvol::platform {

// An event set when a stop request comes while a StopSignals lives (reset when the next one is
// made), for waits that a stop request ends.
HANDLE stop_request_event();

}  // namespace marvol::platform
