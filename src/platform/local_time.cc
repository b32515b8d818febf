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

// One call of mktime() at a time: the C library may read the zone again in each (its own lock is
// not one a thread sanitizer sees), and the survey's threads ask while they read.
std::mutex zone_lock;

// How far the zone is behind UTC at that local time, by mktime(); zone_lock held.
std::int64_t offset_at(std::int64_t local_seconds) {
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
  const std::time_t utc = std::mktime(&fields);
  if (utc == static_cast<std::time_t>(-1)) return 0;
  return static_cast<std::int64_t>(utc) - local_seconds;
}

// A day of local time: its offset from UTC, or that the clocks change in it. A day whose
// midnights have one offset has it all day (no zone changes its clocks twice in a day).
struct Day {
  std::int64_t day = std::numeric_limits<std::int64_t>::min();
  std::int64_t offset = 0;
  bool changes = false;
};
constexpr std::size_t kDays = 2048;  // more than the days of five years

// The day as any thread looked it up, so that mktime() is asked twice a day of last calls in
// all, not on each thread.
Day shared_day(std::int64_t day) {
  static std::array<Day, kDays> days;  // zone_lock held
  const std::lock_guard<std::mutex> lock(zone_lock);
  Day& kept = days[static_cast<std::size_t>(day) % kDays];
  if (kept.day != day) {
    const std::int64_t at_start = offset_at(day * kDay);
    kept = {day, at_start, at_start != offset_at((day + 1) * kDay)};
  }
  return kept;
}

}  // namespace

std::int64_t utc_of_local_time(std::int64_t local_seconds) {
  // The days seen are kept in a table of each thread's own too, since the last calls of a users
  // file come in no order of days; a day of a change is looked up time by time.
  thread_local std::array<Day, kDays> days;
  const std::int64_t day =
      local_seconds / kDay - (local_seconds % kDay < 0 ? 1 : 0);  // rounded down
  Day& kept = days[static_cast<std::size_t>(day) % kDays];
  if (kept.day != day) kept = shared_day(day);
  if (!kept.changes) return local_seconds + kept.offset;
  const std::lock_guard<std::mutex> lock(zone_lock);
  return local_seconds + offset_at(local_seconds);
}

}  // namespace marvol::platform
