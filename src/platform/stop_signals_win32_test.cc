#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

// The test process is given a console of its own, so the events it sends reach it alone.
class StopSignalsWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeConsole();
    if (!AllocConsole()) GTEST_SKIP() << "no console to send events on";
  }
  void TearDown() override { FreeConsole(); }

  // The request the event gives, once the system's handler thread has delivered it.
  static std::optional<StopRequest> request_after(DWORD event) {
    if (!GenerateConsoleCtrlEvent(event, 0)) {
      ADD_FAILURE() << "cannot send console event " << event << ": error " << GetLastError();
      return std::nullopt;
    }
    for (int waited = 0; waited < 500 && !StopSignals::requested(); ++waited) Sleep(10);
    return StopSignals::requested();
  }
};

// Ctrl-Break and the console closing reach the same handler; Wine sends neither of them. Each
// StopSignals starts with no request, so Ctrl-C is asked for twice.
TEST_F(StopSignalsWindows, CtrlCEndsTheRunAsSigintDoes) {
  for (int round = 1; round <= 2; ++round) {
    const StopSignals stop_signals;
    EXPECT_FALSE(StopSignals::requested()) << round;
    const std::optional<StopRequest> request = request_after(CTRL_C_EVENT);
    ASSERT_TRUE(request) << round;
    EXPECT_EQ(*request, (StopRequest{130, "Ctrl-C"}));
    try {
      stop_if_asked();
      ADD_FAILURE() << "no failure after Ctrl-C";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.exit_status(), 130);
      EXPECT_EQ(std::string(failure.what()).find("stopped by Ctrl-C"), 0u) << failure.what();
    }
  }
  EXPECT_FALSE(StopSignals::requested()) << "none lives: no request";
}

}  // namespace
}  // namespace marvol::platform
