// The shared lock a reader takes on a file whose owner locks it exclusively while it writes.
#include "platform/shared_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::ScratchDirectory;
using testing::write_bytes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Another open of the file, as the board's own.
struct BoardOpen {
  explicit BoardOpen(const std::string& path) : fd(::open(path.c_str(), O_RDWR)) {}
  ~BoardOpen() { ::close(fd); }
  bool lock_exclusively() const { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }
  void unlock() const { ::flock(fd, LOCK_UN); }
  int fd;
};

TEST(SharedLock, IsTakenAtOnceBesideOtherReadersAndKeepsTheBoardFromWriting) {
  ScratchDirectory dir;
  write_bytes(dir / "user.lst", "records");
  const File reader(dir / "user.lst", OpenMode::kRead);
  const File other_reader(dir / "user.lst", OpenMode::kRead);
  const auto start = Clock::now();
  EXPECT_TRUE(take_shared_lock(reader, milliseconds(2000)));
  EXPECT_TRUE(take_shared_lock(other_reader, milliseconds(2000)));
  EXPECT_LT(Clock::now() - start, milliseconds(1000));
  const BoardOpen board(dir / "user.lst");
  EXPECT_FALSE(board.lock_exclusively());
}

// While the board holds its exclusive lock the reader waits; it reads as soon as the board lets
// go, and gives up when the board holds it past the wait.
TEST(SharedLock, WaitsForTheBoardUpToItsLimit) {
  ScratchDirectory dir;
  write_bytes(dir / "user.lst", "records");
  const BoardOpen board(dir / "user.lst");
  ASSERT_TRUE(board.lock_exclusively());
  const File held_too_long(dir / "user.lst", OpenMode::kRead);
  auto start = Clock::now();
  EXPECT_FALSE(take_shared_lock(held_too_long, milliseconds(150)));
  EXPECT_GE(Clock::now() - start, milliseconds(150));

  std::thread let_go([&board] {
    std::this_thread::sleep_for(milliseconds(150));
    board.unlock();
  });
  const File reader(dir / "user.lst", OpenMode::kRead);
  start = Clock::now();
  const bool taken = take_shared_lock(reader, milliseconds(5000));
  const auto waited = Clock::now() - start;
  let_go.join();
  EXPECT_TRUE(taken);
  EXPECT_GE(waited, milliseconds(100));
  EXPECT_LT(waited, milliseconds(4000));
}

}  // namespace
}  // namespace marvol::platform
