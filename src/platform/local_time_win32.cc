#include "platform/local_time.h"

#include <time.h>

#include <chrono>
#include <string>

namespace marvol::platform {

std::string local_time_text(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  struct tm local {};
  // No local time to be had: the time in UTC, which its offset then says.
  if (localtime_s(&local, &seconds) != 0) return local_time_text(time, 0);
  // The local calendar time read as if it were UTC, less the real time: the offset.
  const std::time_t as_if_utc = _mkgmtime(&local);
  if (as_if_utc == static_cast<std::time_t>(-1)) return local_time_text(time, 0);
  return local_time_text(time, static_cast<long>(as_if_utc - seconds));
}

}  // namespace marvol::platform
