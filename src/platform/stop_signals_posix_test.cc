/*
 * Raises real stop signals in the test process and checks which request StopSignals keeps and what
 * handling it leaves behind. A raise returns only after the handler has run, so the request can be
 * checked on the next line without waiting. A new StopSignals starts with no request, which lets
 * one process go through several.
 */
#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace marvol::platform {
namespace {

int test_handler_calls = 0;
void count_call(int) { ++test_handler_calls; }

TEST(StopSignals, EachStopSignalIsKeptWithItsExitStatusAndName) {
  const struct {
    int signal_number;
    StopRequest request;
  } cases[] = {
      {SIGINT, {130, "SIGINT"}},
      {SIGTERM, {143, "SIGTERM"}},
      {SIGHUP, {129, "SIGHUP"}},
  };
  for (const auto& c : cases) {
    // A new object for each case: a second stop signal under the same one would get the earlier
    // handling instead of being kept.
    const StopSignals stop_signals;
    EXPECT_FALSE(StopSignals::requested());
    ::raise(c.signal_number);
    ASSERT_TRUE(StopSignals::requested()) << c.request.name;
    EXPECT_EQ(*StopSignals::requested(), c.request);
  }
}

TEST(StopSignals, CtrlCTypedAsAKeyIsTheSameRequestAsItsSignal) {
  {
    const StopSignals stop_signals;
    StopSignals::request_interrupt();
    EXPECT_EQ(StopSignals::requested(), (StopRequest{130, "SIGINT"}));
  }
  const StopSignals stop_signals;
  ::raise(SIGHUP);
  StopSignals::request_interrupt();
  EXPECT_EQ(StopSignals::requested(), (StopRequest{129, "SIGHUP"})) << "the first one counts";
}

TEST(StopSignals, TheFirstRequestIsTheOneKept) {
  const StopSignals stop_signals;
  ::raise(SIGTERM);
  EXPECT_EQ(StopSignals::requested()->name, std::string("SIGTERM"));
}

TEST(StopSignals, ASecondRequestEndsTheProgramAsWithoutTheHandler) {
  // The block runs in a child process. The second raise puts back the earlier action, which takes
  // the signal once the handler returns, so the exit with 0 is not reached.
  EXPECT_EXIT(
      {
        const StopSignals stop_signals;
        ::raise(SIGINT);
        ::raise(SIGINT);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

TEST(StopSignals, AnIgnoredSignalStaysIgnoredAndTheEarlierHandlingComesBack) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction count {};
  count.sa_handler = count_call;
  struct sigaction old_hup {};
  struct sigaction old_int {};
  // Set before the StopSignals is made, since its constructor reads the handling it will respect
  // or put back.
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &old_hup), 0);
  ASSERT_EQ(::sigaction(SIGINT, &count, &old_int), 0);
  {
    const StopSignals stop_signals;
    ::raise(SIGHUP);
    EXPECT_FALSE(StopSignals::requested()) << "an ignored hang-up is no request";
  }
  test_handler_calls = 0;
  ::raise(SIGINT);
  EXPECT_EQ(test_handler_calls, 1) << "the earlier handler is back";
  struct sigaction now {};
  ::sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  ::sigaction(SIGHUP, &old_hup, nullptr);
  ::sigaction(SIGINT, &old_int, nullptr);
}

}  // namespace
}  // namespace marvol::platform
