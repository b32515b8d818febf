#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <vector>

namespace marvol::platform {
namespace {

TEST(Thread, RunsItsBodyAndIsJoinedWhenItGoes) {
  std::atomic<int> result{0};
  {
    Thread thread = Thread::start(64 * 1024, [&result] {
      std::vector<char> bytes(100000, 1);  // the heap from a thread of its own
      result = bytes[99999] + 41;
    });
    ASSERT_TRUE(thread.running());
    Thread moved = std::move(thread);
    EXPECT_FALSE(thread.running());  // NOLINT(bugprone-use-after-move): what a move leaves
    EXPECT_TRUE(moved.running());
  }
  EXPECT_EQ(result.load(), 42);
}

TEST(Thread, ThatCannotStartIsNotRunningAndItsBodyNeverRuns) {
  std::atomic<bool> ran{false};
  // More address space than any system gives one stack.
  Thread thread = Thread::start(std::size_t{1} << 50, [&ran] { ran = true; });
  EXPECT_FALSE(thread.running());
  thread.join();
  EXPECT_FALSE(ran.load());
}

}  // namespace
}  // namespace marvol::platform
