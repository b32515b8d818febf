#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "bulletin/page_lines.h"
#include "hosts/host.h"
#include "run/command_line.h"
#include "tally/survey.h"

namespace marvol::run {

// A count with a comma between each group of three digits: "1,931".
std::string grouped(std::uint64_t count);

// The stamp's text: "1,931 callers in 705 towns, 2027-01-03" (the run's local date).
std::string stamp_text(std::uint64_t callers, std::uint64_t towns,
                       std::chrono::system_clock::time_point run_time);

// What the page of a bulletin without rows says: that no caller was counted, and why, one
// line for each reason ("1,799 users left out by --since 30", "the board has no users yet").
std::vector<std::string> nobody_counted_lines(const survey::SurveySummary& survey,
                                              const survey::Host& host,
                                              std::optional<std::uint32_t> since);

}  // namespace marvol::run
