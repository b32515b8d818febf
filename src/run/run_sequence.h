#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "bulletin/dialect.h"
#include "hosts/host.h"
#include "platform/console.h"
#include "run/command_line.h"
#include "run/kept_apart.h"
#include "run/run_log.h"

namespace marvol::run {

inline constexpr const char* kProgramTitle = "Marvollen v2.0";
inline constexpr const char* kCreditLine = "Caller-town bulletin for bulletin-board hosts";

// Takes one warning: something the sysop should hear of that does not stop the run.
using WarningSink = std::function<void(const std::string& warning)>;

// What main() keeps of a run: the run's files, which run_all() adds as it finds them, and the log
// of --log, which run_all() opens once it knows them all and has kept the log apart from them.
// After a failure that came before, main() can still put the reason in the log where that is
// safe (RunLog::open_after_failure()).
struct RunFiles {
  KeptApart kept_apart;
  RunLog log;
};

// One whole run in the current directory, as options ask (the bulletin lists at most
// options.top towns; area codes take their regions from the table options.area_codes names),
// from the start-up screen to the closing message and the summary line, which starts with the
// local date and time of run_time; returns the summary line without them. Warnings go to warn
// as they arise. The run's files and its log are kept in *files where given. A failure
// anywhere leaves the run by throwing marvol::Failure, with the console as the failure found it;
// show_error_exit() then finishes the screen.
std::string run_all(
    platform::Console& console, const Options& options = {},
    const WarningSink& warn = [](const std::string&) {},
    std::chrono::system_clock::time_point run_time = std::chrono::system_clock::now(),
    RunFiles* files = nullptr);

// The form host shows a text file in: the bulletin's and the map's unless --dialect says
// otherwise.
bulletin::Dialect form_of(const survey::Host& host);

// The console half of the error exit: an empty line in the current colours, then "Error!" in
// light red.
void show_error_exit(platform::Console& console);

}  // namespace marvol::run
