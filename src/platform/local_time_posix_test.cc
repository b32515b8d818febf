#include "platform/local_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <string>

namespace marvol::platform {
namespace {

// The zone set by a POSIX rule, which needs no zone files: US Central time, clocks forward at
// 02:00 on the second Sunday of March and back at 02:00 on the first Sunday of November.
class CentralTime : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = ::getenv("TZ");
    had_zone_ = old != nullptr;
    if (had_zone_) old_zone_ = old;
    ::setenv("TZ", "CST6CDT,M3.2.0,M11.1.0", 1);
    ::tzset();
  }
  void TearDown() override {
    if (had_zone_) {
      ::setenv("TZ", old_zone_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  bool had_zone_ = false;
  std::string old_zone_;
};

// Local clock times given as if UTC: 2026-06-22 18:25:58, 2026-01-10 12:00, and 01:30 and
// 03:30 on 2026-03-08, the day the clocks go forward, each met twice so that the day's cached
// offset must give what a lookup gives.
TEST_F(CentralTime, LocalClockTimesToUtc) {
  constexpr std::int64_t kHour = 3600;
  const struct {
    std::int64_t local;
    std::int64_t utc;
  } cases[] = {
      {1782152758, 1782152758 + 5 * kHour},  // summer: 5 hours behind
      {1768046400, 1768046400 + 6 * kHour},  // winter: 6
      {1772933400, 1772933400 + 6 * kHour},  // 01:30 before the change
      {1772940600, 1772940600 + 5 * kHour},  // 03:30 after it
      {1782152758 + kHour, 1782152758 + 6 * kHour}, {1772933400, 1772933400 + 6 * kHour},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& [local, utc] : cases) EXPECT_EQ(utc_of_local_time(local), utc) << local;
  }
}

}  // namespace
}  // namespace marvol::platform
