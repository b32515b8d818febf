// The lock file's own rules on POSIX: what stands at its name and is not the run's own file is
// refused and left as it is; a file left by a run that died is taken over.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/run_lock.h"
#include "platform/testing/run_lock_failure.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::run_lock_failure;

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScratchDirectory;
using testing::write_bytes;

struct Planted {
  const char* name;
  // Puts something at dir/MARVOL.LCK; "elsewhere" is a file outside holding "precious".
  std::function<void(const ScratchDirectory& dir, const std::string& elsewhere)> plant;
  const char* reason_part;
};

class PlantedLockFile : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedLockFile, IsRefusedAndLeftAsItIs) {
  ScratchDirectory dir;
  ScratchDirectory other;
  const std::string elsewhere = other / "precious";
  write_bytes(elsewhere, "precious");
  GetParam().plant(dir, elsewhere);
  struct stat before {};
  ASSERT_EQ(::stat(elsewhere.c_str(), &before), 0);
  const std::string lock_file = dir / "MARVOL.LCK";
  const auto kind = fs::symlink_status(lock_file).type();

  const std::string reason = run_lock_failure(dir.path().string());
  EXPECT_TRUE(reason.starts_with(lock_file + ": " + GetParam().reason_part)) << reason;
  EXPECT_TRUE(reason.ends_with("; this run touched no file")) << reason;
  EXPECT_EQ(fs::symlink_status(lock_file).type(), kind);
  EXPECT_EQ(read_bytes(elsewhere), "precious");
  struct stat after {};
  ASSERT_EQ(::stat(elsewhere.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_nlink, before.st_nlink);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_FALSE(fs::exists(elsewhere + ".new"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlantedLockFile,
    ::testing::Values(Planted{"LinkToAFile",
                              [](const ScratchDirectory& dir, const std::string& elsewhere) {
                                fs::create_symlink(elsewhere, dir / "MARVOL.LCK");
                              },
                              "is a symbolic link"},
                      Planted{"DanglingLink",
                              [](const ScratchDirectory& dir, const std::string& elsewhere) {
                                fs::create_symlink(elsewhere + ".new", dir / "MARVOL.LCK");
                              },
                              "is a symbolic link"},
                      Planted{"HardLink",
                              [](const ScratchDirectory& dir, const std::string& elsewhere) {
                                fs::create_hard_link(elsewhere, dir / "MARVOL.LCK");
                              },
                              "has other names (2 links)"},
                      Planted{"Fifo",
                              [](const ScratchDirectory& dir, const std::string&) {
                                ASSERT_EQ(::mkfifo((dir / "MARVOL.LCK").c_str(), 0600), 0);
                              },
                              "is not a regular file"},
                      Planted{"Directory",
                              [](const ScratchDirectory& dir, const std::string&) {
                                fs::create_directory(dir / "MARVOL.LCK");
                              },
                              "is not a regular file"}),
    [](const auto& test) { return std::string(test.param.name); });

// Only root can give a file away; as another user this is skipped.
TEST(RunLockFile, AnotherAccountsFileIsRefusedAndLeftAsItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another account";
  ScratchDirectory dir;
  write_bytes(dir / "MARVOL.LCK", "theirs\n");
  ASSERT_EQ(::chown((dir / "MARVOL.LCK").c_str(), 65534, 65534), 0);
  const std::string reason = run_lock_failure(dir.path().string());
  EXPECT_TRUE(reason.starts_with(dir / "MARVOL.LCK" +
                                 ": belongs to uid 65534 (nobody), not to uid 0 (root)"))
      << reason;
  EXPECT_EQ(read_bytes(dir / "MARVOL.LCK"), "theirs\n");
}

// A run that died (its lock gone with it) left its file and record; the next run takes the
// file over, writes its own record, and deletes the file at the end.
TEST(RunLockFile, FileOfARunThatDiedIsTakenOver) {
  ScratchDirectory dir;
  const std::string lock_file = dir / "MARVOL.LCK";
  write_bytes(lock_file, "999999999 1700000000\nand more text of an older record\n");
  ASSERT_EQ(::chmod(lock_file.c_str(), 0644), 0);
  {
    const RunLock lock(dir.path().string());
    EXPECT_EQ(read_bytes(lock_file).substr(0, std::to_string(::getpid()).size() + 1),
              std::to_string(::getpid()) + " ");
    EXPECT_EQ(read_bytes(lock_file).find("older"), std::string::npos);
    EXPECT_EQ(fs::status(lock_file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_FALSE(fs::exists(lock_file));
}

TEST(RunLockFile, NewFileIsTheOwnersAloneWhateverTheUmask) {
  ScratchDirectory dir;
  const mode_t earlier = ::umask(0);
  std::optional<RunLock> lock(std::in_place, dir.path().string());
  ::umask(earlier);
  EXPECT_EQ(fs::status(dir / "MARVOL.LCK").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string reason = run_lock_failure(dir.path().string());
  EXPECT_NE(reason.find(": another run holds it: process " + std::to_string(::getpid()) + ", for "),
            std::string::npos)
      << reason;
}

// The directory lock a former version took is nobody's business now: a process holding it (any
// account that may open the directory could) stops no run.
TEST(RunLockFile, LockOnTheDirectoryItselfStopsNoRun) {
  ScratchDirectory dir;
  const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  EXPECT_EQ(run_lock_failure(dir.path().string()), "");
  ::close(held);
}

}  // namespace
}  // namespace marvol::platform
