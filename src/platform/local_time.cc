#include "platform/local_time.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <limits>
#include <mutex>

namespace marvol::platform {
namespace {

constexpr std::int64_t kDay = 86400;

// How far the zone is behind UTC at that local time, by mktime(). One call at a time: the C
// library may read the zone again in each (its own lock is not one a thread sanitizer sees),
// and the survey's threads ask while they read; each asks once a day of last calls.
std::int64_t offset_at(std::int64_t local_seconds) {
  static std::mutex one_at_a_time;
  using namespace std::chrono;
  const sys_seconds time{seconds{local_seconds}};
  const auto day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  std::tm fields{};
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  fields.tm_hour = static_cast<int>(clock.hours().count());
  fields.tm_min = static_cast<int>(clock.minutes().count());
  fields.tm_sec = static_cast<int>(clock.seconds().count());
  fields.tm_isdst = -1;  // as the zone has it then
  std::time_t utc = 0;
  {
    const std::lock_guard<std::mutex> lock(one_at_a_time);
    utc = std::mktime(&fields);
  }
  if (utc == static_cast<std::time_t>(-1)) return 0;
  return static_cast<std::int64_t>(utc) - local_seconds;
}

}  // namespace

std::int64_t utc_of_local_time(std::int64_t local_seconds) {
  // A day whose midnights have one offset has it all day (no zone changes its clocks twice in
  // a day); a day of a change is looked up time by time. The days seen are kept in a table of
  // each thread's own, since the last calls of a users file come in no order of days.
  struct Day {
    std::int64_t day = std::numeric_limits<std::int64_t>::min();
    std::int64_t offset = 0;
    bool changes = false;
  };
  constexpr std::size_t kDays = 2048;  // more than the days of five years
  thread_local std::array<Day, kDays> days;
  const std::int64_t day =
      local_seconds / kDay - (local_seconds % kDay < 0 ? 1 : 0);  // rounded down
  Day& kept = days[static_cast<std::size_t>(day) % kDays];
  if (kept.day != day) {
    const std::int64_t at_start = offset_at(day * kDay);
    kept = {day, at_start, at_start != offset_at((day + 1) * kDay)};
  }
  return local_seconds + (kept.changes ? offset_at(local_seconds) : kept.offset);
}

}  // namespace marvol::platform
