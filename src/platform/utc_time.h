#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace marvol::platform {

// A time of the proleptic Gregorian calendar to the second, as "YYYY-MM-DDTHH:MM:SS".
inline std::string calendar_time_text(std::chrono::sys_seconds time) {
  using namespace std::chrono;
  const auto day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

// The time in UTC to the second, as "YYYY-MM-DDTHH:MM:SSZ".
inline std::string utc_time_text(std::chrono::system_clock::time_point time) {
  return calendar_time_text(std::chrono::floor<std::chrono::seconds>(time)) + "Z";
}

}  // namespace marvol::platform
