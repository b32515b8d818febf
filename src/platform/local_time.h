#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/utc_time.h"

namespace marvol::platform {

// The time in the system's local time zone to the second, with its offset from UTC, as
// "YYYY-MM-DDTHH:MM:SS+HH:MM" (ISO 8601).
std::string local_time_text(std::chrono::system_clock::time_point time);

// The UTC time, in seconds since 1970, of a clock time in the system's local time zone given
// as the seconds it would be in UTC (what a host that stores its local time holds). An hour
// that the clocks skip or repeat is taken as the C library's mktime() takes it; a time it
// cannot place is taken as UTC. The zone's offset is looked up once for each day of such times
// (kept for every thread, and in each thread's own table), so a file of a million of them costs
// a few thousand lookups.
std::int64_t utc_of_local_time(std::int64_t local_seconds);

// The text of a local time whose offset from UTC is offset_seconds (east positive).
inline std::string local_time_text(std::chrono::system_clock::time_point time,
                                   long offset_seconds) {
  const auto local =
      std::chrono::floor<std::chrono::seconds>(time) + std::chrono::seconds(offset_seconds);
  const long minutes = (offset_seconds < 0 ? -offset_seconds : offset_seconds) / 60;
  char offset[40];  // room for any long, so no compiler sees the text cut
  std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", offset_seconds < 0 ? '-' : '+',
                minutes / 60, minutes % 60);
  return calendar_time_text(local) + offset;
}

}  // namespace marvol::platform
