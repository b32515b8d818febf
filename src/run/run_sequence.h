#pragma once

#include "platform/console.h"

namespace marvol::run {

inline constexpr const char* kProgramTitle = "Marvollen v2.0";
inline constexpr const char* kCreditLine = "Caller-town bulletin for bulletin-board hosts";

// One whole run in the current directory, from the start-up screen to the closing message.
// A failure anywhere leaves the run by throwing marvol::Failure, with the console as the failure
// found it; show_error_exit() then finishes the screen.
void run_all(platform::Console& console);

// The console half of the error exit: an empty line in the current colours, then "Error!" in
// light red.
void show_error_exit(platform::Console& console);

}  // namespace marvol::run
