// Two runs in one work directory, as when a scheduled run starts before the last one has ended:
// one run at a time does the work, the other ends at once through the error exit naming the
// holder and touches nothing, and neither leaves a file behind. The lock is a file of the run's
// own, "MARVOL.LCK": nothing another account can do to the directory holds it, and nothing
// planted at its name is followed or changed.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockedReasonEnd =
    " (an overlapping scheduled run, or one stopped or hung?); this run touched no file\n";

// Enough users in enough towns that a run takes a while, so two started together overlap.
std::string many_users() {
  std::vector<UserFields> users;
  users.reserve(20000);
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

// The run met the lock; holder_part is what the reason says of the holder.
void expect_locked_out(const RunResult& run, const fs::path& dir,
                       const std::string& holder_part = "") {
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.out, error_console_text());
  const std::string start = "marvol: work directory " + dir.string() + ": another run holds it";
  EXPECT_TRUE(run.err.starts_with(start + holder_part)) << run.err;
  EXPECT_TRUE(run.err.ends_with(kLockedReasonEnd)) << run.err;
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
        EXPECT_EQ(without_run_date(run.out), without_run_date(single.out));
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

// The lock held by another process (here the test itself, which wrote its record as a run
// does): the run names it and how long it has held the lock, and changes nothing at all, not
// even a work file left by an earlier failed run.
TEST(OverlappingRuns, RunThatMeetsTheLockNamesTheHolderAndTouchesNoFile) {
  ScratchDirectory dir;
  set_up(dir);
  write_file(dir / "TOWNS.BBS", "an earlier bulletin\r\n");
  write_file(dir / "CITY.DAT", std::string(128, 'x'));
  const auto since = std::chrono::system_clock::now() - std::chrono::seconds(90);
  const std::string record =
      std::to_string(::getpid()) + " " +
      std::to_string(
          std::chrono::duration_cast<std::chrono::seconds>(since.time_since_epoch()).count()) +
      "\n";
  write_file(dir / "MARVOL.LCK", record);
  const auto before = fs::last_write_time(dir / "CITY.DAT");

  const int held = ::open((dir / "MARVOL.LCK").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const RunResult run = run_marvol(dir.path());
  ::close(held);

  expect_locked_out(run, dir.path(), ": process " + std::to_string(::getpid()) + ", for 1 min 3");
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), "an earlier bulletin\r\n");
  EXPECT_EQ(read_file(dir / "CITY.DAT"), std::string(128, 'x'));
  EXPECT_EQ(read_file(dir / "MARVOL.LCK"), record);
  EXPECT_EQ(fs::last_write_time(dir / "CITY.DAT"), before);
  EXPECT_EQ(
      directory_entries(dir.path()),
      (std::vector<std::string>{"CITY.DAT", "MARVOL.CFG", "MARVOL.LCK", "TOWNS.BBS", "USERS.DAT"}));
}

// Whether flock(1) holds the lock on directory (tried without waiting, and let go at once).
bool directory_locked(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

// Any account that may open the work directory could lock it (flock -n DIR sleep 1d) and so
// stop every run, when that was the run lock. As root the holder is the host's usual account.
TEST(OverlappingRuns, AnotherAccountsLockOnTheDirectoryStopsNoRun) {
  ScratchDirectory dir;
  set_up(dir);
  const std::string setpriv = find_on_path("setpriv");
  const std::string shell = find_on_path("sh");
  if (::geteuid() != 0 || setpriv.empty() || shell.empty() || find_on_path("flock").empty()) {
    GTEST_SKIP() << "needs root, setpriv and flock to lock the directory as another account";
  }
  fs::permissions(dir.path(),
                  fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  fs::perm_options::add);
  // One process holds the lock to the end: the shell takes it with flock(1) on its own
  // descriptor, then becomes sleep, which keeps the descriptor.
  RunningProgram holder(setpriv,
                        {"--reuid=65534", "--regid=65534", "--clear-groups", "--", shell, "-c",
                         "exec 9<\"$0\" && flock -n 9 && exec sleep 60", dir.path().string()},
                        dir.path());
  bool held = false;
  for (int wait = 0; wait < 500 && !held; ++wait) {
    held = directory_locked(dir.path());
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(held) << "the other account did not take the lock";

  const RunResult run = run_marvol(dir.path());
  ::kill(holder.pid(), SIGKILL);
  holder.finish();

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(directory_entries(dir.path()), kFilesAfterARun);
}

// The record of the lock file dir/MARVOL.LCK, "" while there is none.
std::string lock_record(const fs::path& dir) {
  const int fd = ::open((dir / "MARVOL.LCK").c_str(), O_RDONLY);
  if (fd < 0) return "";
  char text[64];
  const ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
}

// Waits until process pid has stopped (or is gone).
void wait_until_stopped(int pid) {
  const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
  for (int wait = 0; wait < 1000; ++wait) {
    const std::string stat = fs::exists(stat_path) ? read_file(stat_path) : "";
    const std::size_t end_of_name = stat.rfind(") ");
    if (end_of_name == std::string::npos || end_of_name + 2 >= stat.size()) return;
    const char state = stat[end_of_name + 2];
    if (state == 'T' || state == 't' || state == 'Z') return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Starts a run in dir and stops it (SIGSTOP) while it holds the lock and before its bulletin is
// in place: false when every try finished first.
bool start_and_stop_early(const fs::path& dir, std::optional<RunningProgram>& run) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    run.emplace(marvol_program(), std::vector<std::string>{}, dir);
    const std::string record_start = std::to_string(run->pid()) + " ";
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < deadline;) {
      if (lock_record(dir).starts_with(record_start)) {
        ::kill(run->pid(), SIGSTOP);
        wait_until_stopped(run->pid());
        if (lock_record(dir).starts_with(record_start) && !fs::exists(dir / "TOWNS.BBS")) {
          return true;
        }
        ::kill(run->pid(), SIGCONT);
        break;
      }
      if (fs::exists(dir / "TOWNS.BBS") && !fs::exists(dir / "MARVOL.LCK")) break;
    }
    EXPECT_EQ(run->finish().exit_status, 0);
    fs::remove(dir / "TOWNS.BBS");
  }
  return false;
}

// What a clean-up job, or a sysop who takes the lock file for a stale one, does to it while a run
// goes on; whether the second run started then is still going on when the first goes on (or
// has done its whole run meanwhile); and what the first run's reason then says of the lock file.
struct Mishap {
  const char* name;
  void (*act)(const fs::path& lock_file);
  bool second_run_going_on;
  const char* reason_part;
};

void delete_it(const fs::path& lock_file) { fs::remove(lock_file); }

void replace_it(const fs::path& lock_file) {
  write_file(lock_file.string() + ".new", "999999999 1700000000\n");
  fs::rename(lock_file.string() + ".new", lock_file);
}

class LockFileTakenAway : public ::testing::TestWithParam<Mishap> {};

// The second run finds no lock held and does the work alone; the first, once it goes on, fails
// saying why instead of reporting a tally the second has emptied and filled under it, puts no
// output in place and changes nothing the second works in; neither leaves a lock file.
TEST_P(LockFileTakenAway, FirstRunFailsSayingSoAndTheSecondWritesTheBulletin) {
  ScratchDirectory dir;
  set_up(dir);
  const RunResult single = run_marvol(dir.path());
  ASSERT_EQ(single.exit_status, 0) << single.err;
  const std::string expected = read_file(dir / "TOWNS.BBS");
  fs::remove(dir / "TOWNS.BBS");

  std::optional<RunningProgram> first;
  ASSERT_TRUE(start_and_stop_early(dir.path(), first)) << "no run could be stopped in time";
  GetParam().act(dir / "MARVOL.LCK");
  std::optional<RunningProgram> second;
  std::optional<RunResult> second_run;
  if (GetParam().second_run_going_on) {
    ASSERT_TRUE(start_and_stop_early(dir.path(), second)) << "no second run could be stopped";
  } else {
    second_run = run_marvol(dir.path());
    ASSERT_EQ(read_file(dir / "TOWNS.BBS"), expected);
    fs::remove(dir / "TOWNS.BBS");
  }
  ::kill(first->pid(), SIGCONT);
  const RunResult first_run = first->finish();
  EXPECT_FALSE(fs::exists(dir / "TOWNS.BBS")) << "the first run put its bulletin in place";
  if (second) {
    ::kill(second->pid(), SIGCONT);
    second_run = second->finish();
  }

  EXPECT_EQ(first_run.exit_status, 1) << first_run.out;
  EXPECT_EQ(first_run.out, error_console_text());
  EXPECT_TRUE(first_run.err.starts_with("marvol: " + (dir / "MARVOL.LCK").string() + ": " +
                                        GetParam().reason_part +
                                        " while this run held it as its lock, so a second run "
                                        "may have started"))
      << first_run.err;
  EXPECT_EQ(second_run->exit_status, 0) << second_run->err;
  EXPECT_EQ(without_run_date(second_run->out), without_run_date(single.out));
  if (second) {
    EXPECT_EQ(read_file(dir / "TOWNS.BBS"), expected);
  }
  EXPECT_FALSE(fs::exists(dir / "MARVOL.LCK"));
  // The first run stopped through the error exit, which leaves the work files it made.
  for (const std::string& entry : directory_entries(dir.path())) {
    EXPECT_TRUE(entry == "MARVOL.CFG" || entry == "USERS.DAT" || entry == "TOWNS.BBS" ||
                entry.starts_with("CITY"))
        << entry;
  }
}

INSTANTIATE_TEST_SUITE_P(Mishaps, LockFileTakenAway,
                         ::testing::Values(Mishap{"DeletedAndASecondRunDoneMeanwhile", delete_it,
                                                  false, "was deleted"},
                                           Mishap{"DeletedAndASecondRunGoingOn", delete_it, true,
                                                  "was replaced by another file"},
                                           Mishap{"ReplacedAndASecondRunGoingOn", replace_it, true,
                                                  "was replaced by another file"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The same without stopping either run, round after round, as a clean-up job would strike: the
// lock file deleted as soon as a run has taken it, and a second run started at once. Whatever
// the interleaving, a run that exits 0 printed what a single run prints (not the figures of a
// tally the other emptied or filled under it), one that fails names the lost lock or work file,
// and the bulletin left is a single run's.
TEST(OverlappingRuns, LockFileDeletedWhileRunsOverlapNeverGivesSuccessOnOtherFigures) {
  ScratchDirectory dir;
  set_up(dir);
  const RunResult single = run_marvol(dir.path());
  ASSERT_EQ(single.exit_status, 0) << single.err;
  const std::string expected = read_file(dir / "TOWNS.BBS");

  int stopped = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::optional<RunningProgram> first(std::in_place, marvol_program(), std::vector<std::string>{},
                                        dir.path());
    const std::string record_start = std::to_string(first->pid()) + " ";
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
         std::chrono::steady_clock::now() < deadline &&
         !lock_record(dir.path()).starts_with(record_start);) {
    }
    std::error_code ignored;
    fs::remove(dir / "MARVOL.LCK", ignored);
    std::optional<RunningProgram> second(std::in_place, marvol_program(),
                                         std::vector<std::string>{}, dir.path());
    for (const RunResult& run : {first->finish(), second->finish()}) {
      if (run.exit_status == 0) {
        EXPECT_EQ(without_run_date(run.out), without_run_date(single.out));
        EXPECT_EQ(run.err, "");
        continue;
      }
      ++stopped;
      EXPECT_EQ(run.exit_status, 1) << run.err;
      // The first run's lock, or a work file of either run that the other made anew under it;
      // or, where the first run had not taken the lock yet when the name was deleted (a loaded
      // machine), the plain refusal of an overlapping run, which touched no file.
      const bool lost = run.err.find(
                            ", so a second run may have started and changed the work "
                            "files") != std::string::npos;
      const bool refused = run.err.find("another run holds it") != std::string::npos &&
                           run.err.find("this run touched no file") != std::string::npos;
      EXPECT_TRUE(lost || refused) << run.err;
    }
    EXPECT_EQ(read_file(dir / "TOWNS.BBS"), expected);
    EXPECT_FALSE(fs::exists(dir / "MARVOL.LCK"));
  }
  RecordProperty("runs_stopped", stopped);
}

// A run stopped (SIGSTOP) or hung while it holds the lock: the second run names its process, so
// the sysop knows which one to look at.
TEST(OverlappingRuns, StoppedRunIsNamedByItsProcessId) {
  ScratchDirectory dir;
  set_up(dir);
  // The run takes a few milliseconds; it is stopped as soon as its record shows, and started
  // again if it was done before that.
  for (int attempt = 0; attempt < 20; ++attempt) {
    RunningProgram first(marvol_program(), {}, dir.path());
    const std::string record_start = std::to_string(first.pid()) + " ";
    bool stopped = false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < deadline;) {
      if (lock_record(dir.path()).starts_with(record_start)) {
        ::kill(first.pid(), SIGSTOP);
        // Stopped before it let go of the lock: the file and its record are still there.
        stopped = lock_record(dir.path()).starts_with(record_start);
        if (!stopped) ::kill(first.pid(), SIGCONT);
        break;
      }
      if (fs::exists(dir / "TOWNS.BBS") && !fs::exists(dir / "MARVOL.LCK")) break;
    }
    if (!stopped) {
      ASSERT_EQ(first.finish().exit_status, 0);
      fs::remove(dir / "TOWNS.BBS");
      continue;
    }
    const RunResult second = run_marvol(dir.path());
    ::kill(first.pid(), SIGCONT);
    const RunResult first_run = first.finish();

    expect_locked_out(second, dir.path(), ": process " + std::to_string(first.pid()) + ", for ");
    EXPECT_EQ(first_run.exit_status, 0) << first_run.err;
    EXPECT_EQ(directory_entries(dir.path()), kFilesAfterARun);
    return;
  }
  FAIL() << "no run could be stopped while it held the lock";
}

// Whatever stands at the lock file's name that is not the run's own file is refused, before
// any other file is touched, and left as it is, with what a link points at.
struct Planted {
  const char* name;
  bool needs_root;
  const char* reason_part;
};

class PlantedLockFile : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedLockFile, IsRefusedAndNothingIsTouched) {
  if (GetParam().needs_root && ::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  ScratchDirectory dir;
  set_up(dir);
  write_file(dir / "TOWNS.BBS", "an earlier bulletin\r\n");
  const std::string name = GetParam().name;
  if (name == "LinkToTheBulletin") fs::create_symlink("TOWNS.BBS", dir / "MARVOL.LCK");
  if (name == "LinkToNowhere") fs::create_symlink("made-by-marvol", dir / "MARVOL.LCK");
  if (name == "AnotherAccountsFile") {
    write_file(dir / "MARVOL.LCK", "theirs\n");
    ASSERT_EQ(::chown((dir / "MARVOL.LCK").c_str(), 65534, 65534), 0);
  }
  const auto entries = directory_entries(dir.path());
  const auto bulletin_time = fs::last_write_time(dir / "TOWNS.BBS");

  const RunResult run = run_marvol(dir.path());

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_TRUE(run.err.starts_with("marvol: " + (dir / "MARVOL.LCK").string() + ": " +
                                  GetParam().reason_part))
      << run.err;
  EXPECT_TRUE(run.err.ends_with("; this run touched no file\n")) << run.err;
  EXPECT_EQ(directory_entries(dir.path()), entries);
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), "an earlier bulletin\r\n");
  EXPECT_EQ(fs::last_write_time(dir / "TOWNS.BBS"), bulletin_time);
  if (name == "AnotherAccountsFile") {
    EXPECT_EQ(read_file(dir / "MARVOL.LCK"), "theirs\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlantedLockFile,
    ::testing::Values(Planted{"LinkToTheBulletin", false, "is a symbolic link"},
                      Planted{"LinkToNowhere", false, "is a symbolic link"},
                      Planted{"AnotherAccountsFile", true,
                              "belongs to uid 65534 (nobody), not to uid 0 (root)"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace marvol::e2e
