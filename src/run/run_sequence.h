#pragma once

#include <cstdint>
#include <string>

#include "bulletin/pages.h"
#include "platform/console.h"
#include "survey/survey.h"

namespace marvol::run {

inline constexpr const char* kProgramTitle = "Marvollen v2.0";
inline constexpr const char* kCreditLine = "Caller-town bulletin for bulletin-board hosts";

// One whole run in the current directory, from the start-up screen to the closing message and
// the summary line. The bulletin lists at most row_limit towns; area codes take their regions
// from the table named. A failure anywhere leaves the
// run by throwing marvol::Failure, with the console as the failure found it; show_error_exit()
// then finishes the screen.
void run_all(platform::Console& console, std::uint64_t row_limit = bulletin::kAllRows,
             survey::AreaCodeTable area_codes = survey::AreaCodeTable::k1996);

// The one line that says what a normal run did, e.g. "2000 users read, 1987 counted, 150 towns;
// 150 rows in 10 pages written to TOWNS.BBS".
std::string summary_line(const survey::SurveySummary& survey,
                         const bulletin::BulletinSummary& bulletin,
                         const std::string& bulletin_path);

// The console half of the error exit: an empty line in the current colours, then "Error!" in
// light red.
void show_error_exit(platform::Console& console);

}  // namespace marvol::run
