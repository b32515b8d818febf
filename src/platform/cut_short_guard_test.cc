#include "platform/cut_short_guard.h"

#include <gtest/gtest.h>
#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/file.h"
#include "platform/shared_mapping.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::ScratchDirectory;
using testing::write_bytes;

constexpr std::size_t kStep = SharedMapping::kAlignment;  // a whole number of pages

// Three steps of 'a' mapped, then the file cut to the first step and 10 bytes: the page of the
// new end reads as 'a' up to it and zeros after, the pages after it are gone.
class CutFile : public ::testing::Test {
 protected:
  CutFile()
      : file_(written(dir_ / "f"), OpenMode::kReadWriteKeep),
        mapping_(file_, 0, 3 * kStep, SharedMapping::Access::kRead, SharedMapping::Fill::kNow) {
    file_.truncate(kStep + 10);
  }

  const char* at(std::size_t offset) const { return mapping_.data() + offset; }

  static std::string written(const std::string& path) {
    write_bytes(path, std::string(3 * kStep, 'a'));
    return path;
  }

  ScratchDirectory dir_;
  File file_;
  SharedMapping mapping_;
};

// A read of one byte, after a store that a stop must not lose.
struct Touch {
  const char* address;
  int stored = 0;
  char seen = '?';
};

void touch(void* context) {
  auto& touch = *static_cast<Touch*>(context);
  touch.stored = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  touch.seen = *static_cast<const volatile char*>(touch.address);
}

void raise_bus_error(void*) { ::raise(SIGBUS); }

void throw_failure(void*) { throw std::runtime_error("read failed"); }

TEST_F(CutFile, ReadOfAPageGoneStopsThereAndSaysWhere) {
  struct Case {
    std::size_t offset;
    bool stops;
    char seen;  // when it does not stop
  };
  const Case cases[] = {
      {0, false, 'a'},
      {kStep + 9, false, 'a'},
      {kStep + 10, false, '\0'},  // past the new end, in its page
      {2 * kStep, true, '?'},
      {3 * kStep - 1, true, '?'},
      {kStep + 100, false, '\0'},  // reading goes on normally after a stop
  };
  const CutShortGuard guard;
  for (const Case& one : cases) {
    Touch reading{at(one.offset)};
    const char* const stop = guard.run(at(0), 3 * kStep, touch, &reading);
    EXPECT_EQ(stop, one.stops ? at(one.offset) : nullptr) << one.offset;
    EXPECT_EQ(reading.seen, one.seen) << one.offset;
    EXPECT_EQ(reading.stored, 1) << one.offset;
  }
}

TEST_F(CutFile, ThreadsReadUnderWatchesOfTheirOwn) {
  const CutShortGuard guard;
  constexpr int kRounds = 2000;
  const auto stops_where_it_touches = [&](std::size_t offset, int& wrong) {
    for (int round = 0; round < kRounds; ++round) {
      Touch reading{at(offset)};
      if (guard.run(at(0), 3 * kStep, touch, &reading) != at(offset)) ++wrong;
    }
  };
  int wrong_first = 0;
  int wrong_second = 0;
  {
    std::jthread first(stops_where_it_touches, 2 * kStep, std::ref(wrong_first));
    std::jthread second(stops_where_it_touches, 3 * kStep - 1, std::ref(wrong_second));
  }
  EXPECT_EQ(wrong_first, 0);
  EXPECT_EQ(wrong_second, 0);
}

// The default action is set in the child first, so that the result does not depend on what the
// test program (or a sanitizer) has put there.
TEST_F(CutFile, OtherBusErrorsKeepTheirAction) {
  const char* const gone = at(2 * kStep);
  EXPECT_EXIT(
      {
        ::signal(SIGBUS, SIG_DFL);
        const CutShortGuard guard;
        Touch reading{gone};
        guard.run(at(0), kStep, touch, &reading);  // a fault outside the watched bytes
      },
      ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(
      {
        ::signal(SIGBUS, SIG_DFL);
        const CutShortGuard guard;
        guard.run(at(0), 3 * kStep, raise_bus_error, nullptr);  // sent, not a fault
      },
      ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(
      {
        ::signal(SIGBUS, SIG_DFL);
        const CutShortGuard guard;
        Touch reading{gone};
        touch(&reading);  // a fault outside run()
      },
      ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(
      {
        ::signal(SIGBUS, SIG_DFL);
        const CutShortGuard guard;
        try {
          guard.run(at(0), 3 * kStep, throw_failure, nullptr);
        } catch (const std::runtime_error&) {
        }
        Touch reading{gone};
        touch(&reading);  // in the bytes watched by a run that a throw has ended
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

sigjmp_buf earlier_jump;
std::atomic<int> earlier_calls{0};
std::atomic<const char*> earlier_saw{nullptr};

// A handler of its own, there before the guards, that jumps out of the signal.
void earlier_handler(int, siginfo_t* info, void*) {
  ++earlier_calls;
  earlier_saw.store(info->si_code > 0 ? static_cast<const char*>(info->si_addr) : nullptr);
  siglongjmp(earlier_jump, 1);
}

TEST_F(CutFile, EarlierHandlerTakesOtherBusErrorsAndIsBackAfterTheLastGuard) {
  struct sigaction handler {};
  handler.sa_sigaction = earlier_handler;
  handler.sa_flags = SA_SIGINFO;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGBUS, &handler, &before), 0);
  Touch reading{at(2 * kStep)};
  {
    const CutShortGuard outer;
    std::optional<CutShortGuard> inner;
    inner.emplace();
    if (sigsetjmp(earlier_jump, 1) == 0) {
      inner->run(at(0), 3 * kStep, raise_bus_error, nullptr);
      ADD_FAILURE() << "the sent signal was not passed on";
    }
    EXPECT_EQ(earlier_calls.load(), 1);
    inner.reset();  // the outer guard keeps the handler in place
    // The earlier handler jumped out of run(), which watches those bytes no longer: a fault in
    // them now goes to it too.
    if (sigsetjmp(earlier_jump, 1) == 0) {
      touch(&reading);
      ADD_FAILURE() << "the fault was not passed on";
    }
    EXPECT_EQ(earlier_calls.load(), 2);
    EXPECT_EQ(earlier_saw.load(), at(2 * kStep));
    EXPECT_EQ(outer.run(at(0), 3 * kStep, touch, &reading), at(2 * kStep));
  }
  struct sigaction after {};
  ::sigaction(SIGBUS, &before, &after);
  EXPECT_EQ(after.sa_sigaction, earlier_handler);
}

}  // namespace
}  // namespace marvol::platform
