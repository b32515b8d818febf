#include "platform/local_time.h"

#include <time.h>

#include <chrono>
#include <string>

namespace marvol::platform {

std::string local_time_text(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  struct tm local {};
  // No local time to be had: the time in UTC, which its offset then says.
  if (::localtime_r(&seconds, &local) == nullptr) return local_time_text(time, 0);
  return local_time_text(time, local.tm_gmtoff);
}

}  // namespace marvol::platform
