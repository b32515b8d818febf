#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/console.h"
#include "run/command_line.h"

namespace marvol::run {

inline constexpr const char* kProgramTitle = "Marvollen v2.0";
inline constexpr const char* kCreditLine = "Caller-town bulletin for bulletin-board hosts";

// Takes one warning: something the sysop should hear of that does not stop the run.
using WarningSink = std::function<void(const std::string& warning)>;

// One whole run in the current directory, as options ask (the bulletin lists at most
// options.top towns; area codes take their regions from the table options.area_codes names),
// from the start-up screen to the closing message and the summary line, which starts with the
// local date and time of run_time; returns the summary line without them. Warnings go to warn
// as they arise. A failure
// anywhere leaves the run by throwing marvol::Failure, with the console as the failure found it;
// show_error_exit() then finishes the screen.
std::string run_all(
    platform::Console& console, const Options& options = {},
    const WarningSink& warn = [](const std::string&) {},
    std::chrono::system_clock::time_point run_time = std::chrono::system_clock::now());

// The console half of the error exit: an empty line in the current colours, then "Error!" in
// light red.
void show_error_exit(platform::Console& console);

}  // namespace marvol::run
