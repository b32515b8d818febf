#include "platform/run_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/testing/run_lock_failure.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::run_lock_failure;

TEST(RunLock, SecondLockIsRefusedWhileTheFirstIsHeldAndGrantedAfter) {
  testing::ScratchDirectory dir;
  const std::string path = dir.path().string();
  // Held in an optional so that reset() can end the lock midway, while path and dir live on for
  // the second try.
  std::optional<RunLock> first(std::in_place, path);

  const std::string refused = run_lock_failure(path);
  EXPECT_NE(refused.find("work directory " + path + ": another run holds it: process "),
            std::string::npos)
      << refused;

  first.reset();
  EXPECT_EQ(run_lock_failure(path), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the lock left a file behind";
}

TEST(RunLock, MissingDirectoryFailsNamingIt) {
  testing::ScratchDirectory dir;
  const std::string missing = dir / "gone";
  const std::string reason = run_lock_failure(missing);
  EXPECT_NE(reason.find("work directory " + missing + ": cannot open"), std::string::npos)
      << reason;
}

// What a clean-up job does to a name of the run's while it holds its lock, and the reason
// confirm() then gives ("" when it finds nothing wrong). Windows keeps the held lock file from
// being deleted or replaced, and a work file the run has open from being replaced: what the
// system refuses leaves nothing to find.
struct NameMishap {
  const char* name;
  void (*act)(const testing::ScratchDirectory& dir);
  const char* reason;  // the start of what follows the directory and its separator
};

void replace_with_new_file(const std::filesystem::path& path, const std::filesystem::path& spare) {
  testing::write_bytes(spare.string(), "another file\n");
  std::filesystem::rename(spare, path);
}

class RunLockConfirmed : public ::testing::TestWithParam<NameMishap> {};

TEST_P(RunLockConfirmed, WhileTheLockFileAndTheWorkFilesMadeKeepTheirNames) {
  testing::ScratchDirectory dir;
  const RunLock lock(dir.path().string());
  // Made as the run makes its work files, which the lock then watches.
  File tally(dir / "CITY.DAT", OpenMode::kReadWriteEmpty, Links::kRefuse);
  File list(dir / "CITY1.DAT", OpenMode::kWriteEmpty, Links::kRefuse);
  tally.write_at(0, "the tally", 9);
  list.close();
  bool done = true;
  try {
    GetParam().act(dir);
  } catch (const std::filesystem::filesystem_error&) {
    done = false;
  }

  std::string reason;
  try {
    lock.confirm();
    confirm_run_lock();
  } catch (const Failure& failure) {
    reason = failure.what();
  }
  const std::string expected = done ? GetParam().reason : "";
  if (expected.empty()) {
    EXPECT_EQ(reason, "");
  } else {
    EXPECT_TRUE(reason.starts_with(dir.path().string()) &&
                reason.substr(dir.path().string().size() + 1).starts_with(expected))
        << reason;
    EXPECT_NE(reason.find(", so a second run may have started"), std::string::npos) << reason;
  }
#ifdef _WIN32
  EXPECT_EQ(done, !std::string(GetParam().name).starts_with("LockFile")) << "the held lock file";
#else
  EXPECT_TRUE(done);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Mishaps, RunLockConfirmed,
    ::testing::Values(NameMishap{"NothingHappens", [](const testing::ScratchDirectory&) {}, ""},
                      NameMishap{"WorkFileWrittenInPlace",
                                 [](const testing::ScratchDirectory& dir) {
                                   testing::write_bytes(dir / "CITY1.DAT", "written again");
                                 },
                                 ""},
                      NameMishap{"LockFileDeleted",
                                 [](const testing::ScratchDirectory& dir) {
                                   std::filesystem::remove(dir / "MARVOL.LCK");
                                 },
                                 "MARVOL.LCK: was deleted while this run held it as its lock"},
                      NameMishap{"LockFileReplaced",
                                 [](const testing::ScratchDirectory& dir) {
                                   replace_with_new_file(dir / "MARVOL.LCK", dir / "spare");
                                 },
                                 "MARVOL.LCK: was replaced by another file while this run held it"},
                      NameMishap{"WorkFileDeleted",
                                 [](const testing::ScratchDirectory& dir) {
                                   std::filesystem::remove(dir / "CITY1.DAT");
                                 },
                                 "CITY1.DAT: was deleted while this run worked in it"},
                      NameMishap{
                          "ClosedWorkFileReplaced",
                          [](const testing::ScratchDirectory& dir) {
                            replace_with_new_file(dir / "CITY1.DAT", dir / "spare");
                          },
                          "CITY1.DAT: was replaced by another file while this run worked in it"}),
    [](const auto& test) { return std::string(test.param.name); });

// Deleted under the run, the lock file is not deleted again at the end: the name may be another
// run's lock by then.
TEST(RunLock, LockFileOfAnotherRunAtTheNameIsLeftAtTheEnd) {
  testing::ScratchDirectory dir;
  std::optional<RunLock> first(std::in_place, dir.path().string());
  try {
    std::filesystem::remove(dir / "MARVOL.LCK");
  } catch (const std::filesystem::filesystem_error&) {
    GTEST_SKIP() << "the system keeps a held lock file from being deleted";
  }
  {
    const RunLock second(dir.path().string());
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(dir / "MARVOL.LCK"));
    EXPECT_NE(run_lock_failure(dir.path().string()).find("another run holds it"),
              std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace marvol::platform
