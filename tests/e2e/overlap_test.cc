// Two runs in one work directory, as when a scheduled run starts before the last one has ended:
// one run at a time does the work, the other ends at once through the error exit and touches
// nothing, and neither leaves a file behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockedReasonPart = ": another run holds it";

// Enough users in enough towns that a run takes a while, so two started together overlap.
std::string many_users() {
  std::vector<UserFields> users;
  for (int i = 0; i < 20000; ++i) {
    users.push_back({.city = "Town " + std::to_string(i % 2000),
                     .telephone = i % 3 == 0 ? "919-555-0100" : "303-555-0100",
                     .calls = static_cast<std::int16_t>(i % 7)});
  }
  return users_file(users);
}

void set_up(const ScratchDirectory& dir) {
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "USERS.DAT", many_users());
}

const std::vector<std::string> kFilesAfterARun = {"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"};

void expect_locked_out(const RunResult& run, const fs::path& dir) {
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_EQ(run.err, "marvol: work directory " + dir.string() + kLockedReasonPart +
                         " (an overlapping scheduled run?); this run touched no file\n");
}

TEST(OverlappingRuns, EachRunEitherWritesTheSameBulletinOrMeetsTheLock) {
  ScratchDirectory dir;
  set_up(dir);
  const RunResult single = run_marvol(dir.path());
  ASSERT_EQ(single.exit_status, 0) << single.err;
  const std::string expected = read_file(dir / "TOWNS.BBS");

  int locked_out = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::optional<RunningProgram> first(std::in_place, marvol_program(), std::vector<std::string>{},
                                        dir.path());
    std::optional<RunningProgram> second(std::in_place, marvol_program(),
                                         std::vector<std::string>{}, dir.path());
    for (const RunResult& run : {first->finish(), second->finish()}) {
      if (run.exit_status == 0) {
        EXPECT_EQ(run.out, single.out);
        EXPECT_EQ(run.err, "");
      } else {
        expect_locked_out(run, dir.path());
        ++locked_out;
      }
    }
    EXPECT_EQ(read_file(dir / "TOWNS.BBS"), expected);
    EXPECT_EQ(directory_entries(dir.path()), kFilesAfterARun);
  }
  RecordProperty("rounds_locked_out", locked_out);
}

// The lock held by another process (here the test itself): the run changes nothing at all,
// not even a work file left by an earlier failed run.
TEST(OverlappingRuns, RunThatMeetsTheLockTouchesNoFile) {
  ScratchDirectory dir;
  set_up(dir);
  write_file(dir / "TOWNS.BBS", "an earlier bulletin\r\n");
  write_file(dir / "CITY.DAT", std::string(128, 'x'));
  const auto before = fs::last_write_time(dir / "CITY.DAT");

  const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const RunResult run = run_marvol(dir.path());
  ::close(held);

  expect_locked_out(run, dir.path());
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), "an earlier bulletin\r\n");
  EXPECT_EQ(read_file(dir / "CITY.DAT"), std::string(128, 'x'));
  EXPECT_EQ(fs::last_write_time(dir / "CITY.DAT"), before);
  EXPECT_EQ(directory_entries(dir.path()),
            (std::vector<std::string>{"CITY.DAT", "MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
}

}  // namespace
}  // namespace marvol::e2e
