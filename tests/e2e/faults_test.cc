// Faults and hostile files, against the built program: a disk that fills, a read-only file
// system, names that are directories, dangling links or FIFOs, and a users file over 4 GiB.
// Every failing run must end in the error exit (status 1, "Error!", one reason line naming the
// file), leave the work files that existed in place, and leave an earlier bulletin byte for byte
// as it was, with no temporary bulletin beside it.
//
// Mounting needs root. Each test runs in a process of its own (CTest runs them one by one), which
// first moves into a mount namespace of its own, so every file system mounted here vanishes with
// the process and is never seen outside it. Without root the mounting tests are skipped.
#include <errno.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlierBulletin = "@X0Fan earlier bulletin, kept whole\r\n";
constexpr int kTimeoutSeconds = 20;

// Why this process cannot mount file systems, or "" when it can.
const std::string& mount_problem() {
  static const std::string problem = []() -> std::string {
    if (::geteuid() != 0) return "mounting a file system needs root";
    if (::unshare(CLONE_NEWNS) != 0) {
      return std::string("cannot make a mount namespace: ") + std::strerror(errno);
    }
    // Mounts made here must not propagate to the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("cannot make mounts private: ") + std::strerror(errno);
    }
    return "";
  }();
  return problem;
}

// A tmpfs of a given size mounted on an existing directory for the life of the object.
class Tmpfs {
 public:
  Tmpfs(const fs::path& where, std::size_t bytes) : where_(where) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      problem_ = "cannot mount a tmpfs: " + std::string(std::strerror(errno));
    }
  }
  ~Tmpfs() {
    if (problem_.empty()) ::umount2(where_.c_str(), MNT_DETACH);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  const std::string& problem() const { return problem_; }

  void make_read_only() {
    ASSERT_EQ(::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  }

 private:
  fs::path where_;
  std::string problem_;
};

#define SKIP_WITHOUT_MOUNTS()                                      \
  do {                                                             \
    if (!mount_problem().empty()) GTEST_SKIP() << mount_problem(); \
  } while (false)

// The files of a run kept apart: host/ holds the users file, work/ is the current directory with
// MARVOL.CFG and the work files, bulletins/ holds the bulletin TOWNS.BBS. Each may become a
// mount point before the files go in.
class Layout {
 public:
  Layout() {
    fs::create_directory(host());
    fs::create_directory(work());
    fs::create_directory(bulletins());
  }

  fs::path host() const { return root_ / "host"; }
  fs::path work() const { return root_ / "work"; }
  fs::path bulletins() const { return root_ / "bulletins"; }
  fs::path users() const { return host() / "USERS.DAT"; }
  fs::path bulletin() const { return bulletins() / "TOWNS.BBS"; }

  void write_configuration() const {
    write_file(work() / "MARVOL.CFG",
               configuration_text(host().string() + "/", (bulletins() / "TOWNS").string(), "0"));
  }
  void write_all(const std::string& users_bytes) const {
    write_configuration();
    write_file(users(), users_bytes);
    write_file(bulletin(), kEarlierBulletin);
  }

  RunResult run(int timeout_seconds = kTimeoutSeconds) const {
    return run_program(marvol_program(), {}, work(), {}, timeout_seconds);
  }

 private:
  ScratchDirectory scratch_;
  fs::path root_ = scratch_.path();
};

std::vector<std::string> work_files_in(const fs::path& directory) {
  std::vector<std::string> found;
  for (const char* name : {"CITY.DAT", "CITY1.DAT", "CITY2.DAT"}) {
    if (fs::exists(directory / name)) found.push_back(name);
  }
  return found;
}

void expect_error_exit(const RunResult& run, const std::string& reason_part) {
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_TRUE(run.err.starts_with("marvol: ")) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one reason line: " << run.err;
  EXPECT_NE(run.err.find(reason_part), std::string::npos) << run.err;
}

// The earlier bulletin is the only entry of its directory and holds its old bytes.
void expect_bulletin_intact(const Layout& layout) {
  EXPECT_EQ(directory_entries(layout.bulletins()), std::vector<std::string>{"TOWNS.BBS"});
  EXPECT_EQ(read_file(layout.bulletin()), kEarlierBulletin);
}

// ---------------------------------------------------------------------------------------------
// The disk fills.

struct DiskFull {
  const char* name;
  bool bulletin_side;       // the small file system holds the bulletin's directory, else work/
  std::size_t tmpfs_bytes;  // its size
  int towns;                // one user per town
  const char* reason_part;  // the file being written when the space ran out
  std::vector<std::string> work_files_left;
};

class DiskFullTest : public testing::TestWithParam<DiskFull> {};

// Sizes in 4 KiB pages: MARVOL.CFG takes 1, and 1000 towns need 32 pages of tally file (written
// when the survey ends) and 16 for each list file. So 16 pages stop the tally file, 48 stop the
// first list file, 56 the second, and the 1000-row bulletin (131 KB) never fits in 4.
TEST_P(DiskFullTest, EndsInTheErrorExitWithTheEarlierBulletinWhole) {
  SKIP_WITHOUT_MOUNTS();
  const DiskFull& fault = GetParam();
  Layout layout;
  Tmpfs small(fault.bulletin_side ? layout.bulletins() : layout.work(), fault.tmpfs_bytes);
  ASSERT_EQ(small.problem(), "");
  layout.write_all(users_of_towns(fault.towns));
  const std::string users_before = read_file(layout.users());

  const RunResult run = layout.run();

  expect_error_exit(run, fault.reason_part);
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  EXPECT_EQ(work_files_in(layout.work()), fault.work_files_left);
  expect_bulletin_intact(layout);
  EXPECT_EQ(read_file(layout.users()), users_before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DiskFullTest,
    testing::Values(
        DiskFull{"WhileTheTallyFileIsWritten", false, 16 * 4096, 1000, "CITY.DAT:", {"CITY.DAT"}},
        DiskFull{"WhileTheFirstListFileIsWritten",
                 false,
                 48 * 4096,
                 1000,
                 "CITY1.DAT:",
                 {"CITY.DAT", "CITY1.DAT"}},
        DiskFull{"WhileTheSecondListFileIsWritten",
                 false,
                 56 * 4096,
                 1000,
                 "CITY2.DAT:",
                 {"CITY.DAT", "CITY1.DAT", "CITY2.DAT"}},
        DiskFull{"WhileTheBulletinIsWritten",
                 true,
                 4 * 4096,
                 1000,
                 "TOWNS.BBS",
                 {"CITY.DAT", "CITY1.DAT", "CITY2.DAT"}}),
    [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// Read-only file systems.

TEST(ReadOnly, WorkDirectoryFailsBeforeAnyWorkFile) {
  SKIP_WITHOUT_MOUNTS();
  Layout layout;
  Tmpfs work(layout.work(), 64 * 1024);
  ASSERT_EQ(work.problem(), "");
  layout.write_all(users_of_towns(3));
  work.make_read_only();

  const RunResult run = layout.run();

  // The run lock is the first file the run makes there.
  expect_error_exit(run, "MARVOL.LCK: cannot open or create the run lock: Read-only file system");
  EXPECT_EQ(work_files_in(layout.work()), std::vector<std::string>{});
  expect_bulletin_intact(layout);
}

TEST(ReadOnly, BulletinDirectoryKeepsTheEarlierBulletinAndTheWorkFiles) {
  SKIP_WITHOUT_MOUNTS();
  Layout layout;
  Tmpfs bulletins(layout.bulletins(), 64 * 1024);
  ASSERT_EQ(bulletins.problem(), "");
  layout.write_all(users_of_towns(3));
  bulletins.make_read_only();

  const RunResult run = layout.run();

  expect_error_exit(run, "TOWNS.BBS");
  EXPECT_NE(run.err.find("Read-only file system"), std::string::npos) << run.err;
  EXPECT_EQ(work_files_in(layout.work()),
            (std::vector<std::string>{"CITY.DAT", "CITY1.DAT", "CITY2.DAT"}));
  expect_bulletin_intact(layout);
}

// The host's files are only read, so a users directory that may not be written is no fault.
TEST(ReadOnly, UsersDirectoryIsReadAsUsual) {
  SKIP_WITHOUT_MOUNTS();
  Layout layout;
  Tmpfs host(layout.host(), 64 * 1024);
  ASSERT_EQ(host.problem(), "");
  layout.write_all(users_of_towns(3));
  host.make_read_only();

  const RunResult run = layout.run();

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(without_run_date(run.out),
            normal_console_text("3 users read, 3 counted, 3 towns; 3 rows in 1 page "
                                "written to " +
                                layout.bulletin().string()));
  EXPECT_EQ(work_files_in(layout.work()), std::vector<std::string>{});
  EXPECT_NE(read_file(layout.bulletin()).find("Town 0, NC"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Names that are not regular files.

enum class Kind { kDirectory, kDanglingLink, kFifo };
enum class Name { kUsersFile, kConfiguration, kBulletin };

struct HostileName {
  const char* name;
  Name which;
  Kind kind;
  const char* reason_part;  // of the failure
};

class HostileNameTest : public testing::TestWithParam<HostileName> {};

fs::path make_hostile(const fs::path& path, Kind kind) {
  fs::path target = path.parent_path() / "nowhere" / "target";
  switch (kind) {
    case Kind::kDirectory:
      fs::create_directory(path);
      break;
    case Kind::kDanglingLink:
      fs::create_directory(path.parent_path() / "nowhere");
      fs::create_symlink(target, path);
      break;
    case Kind::kFifo:
      EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
      break;
  }
  return target;
}

// Whatever stands at the name stays as it was: still a directory (empty), a link to nothing
// (nothing created through it), a FIFO.
void expect_unchanged(const fs::path& path, const fs::path& link_target, Kind kind) {
  const fs::file_status status = fs::symlink_status(path);
  switch (kind) {
    case Kind::kDirectory:
      EXPECT_TRUE(fs::is_directory(status));
      EXPECT_TRUE(fs::is_empty(path));
      break;
    case Kind::kDanglingLink:
      EXPECT_TRUE(fs::is_symlink(status));
      EXPECT_FALSE(fs::exists(link_target)) << "created through the link";
      EXPECT_TRUE(fs::is_empty(link_target.parent_path()));
      break;
    case Kind::kFifo:
      EXPECT_EQ(status.type(), fs::file_type::fifo);
      break;
  }
}

TEST_P(HostileNameTest, NeverHangsAndChangesNothingAtTheName) {
  const HostileName& hostile = GetParam();
  Layout layout;
  layout.write_configuration();
  write_file(layout.users(), users_of_towns(3));
  write_file(layout.bulletin(), kEarlierBulletin);
  fs::path path;
  switch (hostile.which) {
    case Name::kUsersFile:
      path = layout.users();
      break;
    case Name::kConfiguration:
      path = layout.work() / "MARVOL.CFG";
      break;
    case Name::kBulletin:
      path = layout.bulletin();
      break;
  }
  fs::remove(path);
  const fs::path link_target = make_hostile(path, hostile.kind);

  const RunResult run = layout.run();

  ASSERT_NE(run.exit_status, 128 + 9) << "killed after " << kTimeoutSeconds << " s: it hung";
  expect_unchanged(path, link_target, hostile.kind);
  expect_error_exit(run, hostile.reason_part);
  // Refused before any file is touched: no work file, the bulletin (where it is not the hostile
  // name itself) untouched, no temporary file beside it.
  EXPECT_EQ(work_files_in(layout.work()), std::vector<std::string>{});
  if (hostile.which == Name::kBulletin) {
    std::vector<std::string> entries = directory_entries(layout.bulletins());
    std::erase(entries, "nowhere");
    EXPECT_EQ(entries, std::vector<std::string>{"TOWNS.BBS"}) << "a temporary file was left";
  } else {
    expect_bulletin_intact(layout);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HostileNameTest,
    testing::Values(
        HostileName{"UsersFileIsADirectory", Name::kUsersFile, Kind::kDirectory,
                    "USERS.DAT: is a directory"},
        HostileName{"UsersFileIsADanglingLink", Name::kUsersFile, Kind::kDanglingLink,
                    "USERS.DAT: the users file is not there, so no user can be read; no file was "
                    "touched and the bulletin stays as it was; it is a symbolic link to nothing"},
        HostileName{"UsersFileIsAFifo", Name::kUsersFile, Kind::kFifo, "USERS.DAT: is a FIFO"},
        HostileName{"ConfigurationIsADirectory", Name::kConfiguration, Kind::kDirectory,
                    "MARVOL.CFG: is a directory"},
        HostileName{"ConfigurationIsADanglingLink", Name::kConfiguration, Kind::kDanglingLink,
                    "MARVOL.CFG: cannot open: it is a symbolic link to nothing"},
        HostileName{"ConfigurationIsAFifo", Name::kConfiguration, Kind::kFifo,
                    "MARVOL.CFG: is a FIFO"},
        HostileName{"BulletinIsADirectory", Name::kBulletin, Kind::kDirectory,
                    "TOWNS.BBS): is a directory, not a regular file"},
        HostileName{"BulletinIsADanglingLink", Name::kBulletin, Kind::kDanglingLink,
                    "TOWNS.BBS: cannot open for writing"},
        HostileName{"BulletinIsAFifo", Name::kBulletin, Kind::kFifo,
                    "TOWNS.BBS): is not a regular file"}),
    [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// Something else in place of a work file: the work files are the program's own.

enum class Stand { kLinkToAFile, kDanglingLink, kHardLink };

struct WorkFileInPlace {
  const char* name;
  const char* work_file;
  Stand stand;
  const char* reason_part;
};

class WorkFileInPlaceTest : public testing::TestWithParam<WorkFileInPlace> {};

TEST_P(WorkFileInPlaceTest, IsRefusedAndWhatItLeadsToIsUntouched) {
  const WorkFileInPlace& c = GetParam();
  Layout layout;
  layout.write_all(users_of_towns(3));
  const fs::path work_file = layout.work() / c.work_file;
  const fs::path target = layout.host() / "precious";
  switch (c.stand) {
    case Stand::kLinkToAFile:
      write_file(target, "precious");
      fs::create_symlink(target, work_file);
      break;
    case Stand::kDanglingLink:
      fs::create_symlink(target, work_file);
      break;
    case Stand::kHardLink:
      write_file(target, "precious");
      fs::create_hard_link(target, work_file);
      break;
  }

  const RunResult run = layout.run();

  expect_error_exit(run, std::string(c.work_file) + c.reason_part);
  if (c.stand == Stand::kDanglingLink) {
    EXPECT_FALSE(fs::exists(target)) << "created through the link";
  } else {
    EXPECT_EQ(read_file(target), "precious");
  }
  if (c.stand != Stand::kHardLink) {
    EXPECT_TRUE(fs::is_symlink(work_file));
  }
  expect_bulletin_intact(layout);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WorkFileInPlaceTest,
    testing::Values(
        WorkFileInPlace{"TallyFileLinkToAFile", "CITY.DAT", Stand::kLinkToAFile,
                        ": is a symbolic link"},
        WorkFileInPlace{"TallyFileDanglingLink", "CITY.DAT", Stand::kDanglingLink,
                        ": is a symbolic link"},
        WorkFileInPlace{"TallyFileHardLink", "CITY.DAT", Stand::kHardLink, ": has other names"},
        WorkFileInPlace{"FirstListLinkToAFile", "CITY1.DAT", Stand::kLinkToAFile,
                        ": is a symbolic link"},
        WorkFileInPlace{"FirstListDanglingLink", "CITY1.DAT", Stand::kDanglingLink,
                        ": is a symbolic link"},
        WorkFileInPlace{"SecondListLinkToAFile", "CITY2.DAT", Stand::kLinkToAFile,
                        ": is a symbolic link"},
        WorkFileInPlace{"SecondListDanglingLink", "CITY2.DAT", Stand::kDanglingLink,
                        ": is a symbolic link"},
        WorkFileInPlace{"SecondListHardLink", "CITY2.DAT", Stand::kHardLink, ": has other names"}),
    [](const auto& test) { return std::string(test.param.name); });

// The host's users file kept as one of the work files, reached through a link: the run would
// empty it.
TEST(Faults, UsersFileThatIsAWorkFileIsRefusedAndKept) {
  for (const char* work_file : {"CITY.DAT", "CITY1.DAT", "CITY2.DAT"}) {
    SCOPED_TRACE(work_file);
    Layout layout;
    layout.write_all(users_of_towns(3));
    const std::string users = read_file(layout.users());
    fs::rename(layout.users(), layout.work() / work_file);
    fs::create_symlink(layout.work() / work_file, layout.users());

    const RunResult run = layout.run();

    expect_error_exit(run, "USERS.DAT: is the work file " + std::string(work_file) +
                               " (through a link); the users file is only read");
    EXPECT_EQ(read_file(layout.work() / work_file), users);
    EXPECT_EQ(work_files_in(layout.work()), std::vector<std::string>{work_file});
    expect_bulletin_intact(layout);
  }
}

// ---------------------------------------------------------------------------------------------
// Names from the configuration in a reason: always one printable line of readable length.

TEST(HostileConfiguration, NamesInTheReasonAreEscapedAndCut) {
  const struct {
    const char* name;
    std::string users_directory;
    std::string bulletin_base_name;
    std::string reason_part;
  } cases[] = {
      {"ControlBytesInTheBulletinName", "", "gone\x1b]0;owned\x07/TOWNS\nmarvol: forged",
       "gone\\x1b]0;owned\\x07/TOWNS\\nmarvol: forged.BBS: cannot create"},
      {"SixtyKilobyteUsersDirectory", std::string(60'000, 'D') + "/", "TOWNS",
       "File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout;
    write_file(layout.work() / "MARVOL.CFG",
               configuration_text(c.users_directory, c.bulletin_base_name, "0"));
    write_file(layout.work() / "USERS.DAT", users_of_towns(1));

    const RunResult run = layout.run();

    expect_error_exit(run, c.reason_part);
    EXPECT_LT(run.err.size(), 600u);
    for (const char byte : run.err.substr(0, run.err.size() - 1)) {
      EXPECT_TRUE(byte >= 32 && byte < 127) << "byte " << int(byte) << " in " << run.err;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A users file over 4 GiB.

// Record 4194305 starts at byte 4 GiB exactly: an offset kept in 32 bits would read record 1.
TEST(LargeUsersFile, RecordsPastFourGibibytesAreNumberedAndTallied) {
  Layout layout;
  layout.write_configuration();
  write_file(layout.bulletin(), kEarlierBulletin);
  {
    std::fstream users(layout.users(), std::ios::binary | std::ios::out | std::ios::trunc);
    const std::string start = user_record({.city = "Start", .telephone = "919-555-0100"});
    users.write(start.data(), static_cast<std::streamsize>(start.size()));
    users.seekp(static_cast<std::streamoff>(4194304) * 1024);
    const std::string beyond = user_record({.city = "Beyond", .telephone = "303-555-0100"}) +
                               user_record({.city = std::string(31, 'X'), .telephone = "303"});
    users.write(beyond.data(), static_cast<std::streamsize>(beyond.size()));
    ASSERT_TRUE(users.good()) << "cannot write a sparse file of 4 GiB here";
  }
  ASSERT_EQ(fs::file_size(layout.users()), std::uintmax_t{4194306} * 1024);

  const auto started = std::chrono::steady_clock::now();
  // A few seconds in a release build; the sanitizer build takes several times as long.
  const RunResult run = layout.run(180);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  RecordProperty("walk_seconds", std::to_string(seconds));
  std::cout << "walked 4 GiB of users file in " << seconds << " s\n";

  // The warning names the last record by its number; the users of record 1 and record 4194305
  // are tallied under their own regions, and the record past them under its first 30 bytes.
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.err.find("USERS.DAT record 4194306: city field has no end"), std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("4194306 users read, 3 counted, 3 towns;"), std::string::npos) << run.out;
  const std::string bulletin = read_file(layout.bulletin());
  for (const char* row : {"Start, NC", "Beyond, CO", "XXXXXXXXXXXXXXXXXXXXXX"}) {
    EXPECT_NE(bulletin.find(row), std::string::npos) << row;
  }
}

// ---------------------------------------------------------------------------------------------
// Files changed under the run by another program.

// Waits until the run has opened the users file and started the survey (CITY.DAT is created
// then), at most a minute.
void wait_for_the_survey(const Layout& layout) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!fs::exists(layout.work() / "CITY.DAT") && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The host shortens its users file while the run walks it (16 GiB, all but its first record a
// hole, so the walk takes a while): the records that are gone must end the run through the
// error exit naming the first of them, not kill it.
TEST(ChangedUnderTheRun, UsersFileThatShrinksEndsInTheErrorExit) {
  Layout layout;
  layout.write_configuration();
  write_file(layout.bulletin(), kEarlierBulletin);
  write_file(layout.users(), user_record({.city = "Start", .telephone = "919-555-0100"}));
  fs::resize_file(layout.users(), std::uintmax_t{16} << 30);

  std::thread host([&] {
    wait_for_the_survey(layout);
    fs::resize_file(layout.users(), 4096);
  });
  const RunResult run = layout.run(180);
  host.join();

  ASSERT_LT(run.exit_status, 128) << "killed by signal " << run.exit_status - 128;
  if (run.exit_status == 0) GTEST_SKIP() << "the run ended before the file was shortened";
  expect_error_exit(run, "USERS.DAT record ");
  EXPECT_NE(run.err.find("cut short (the file shrank while being read)"), std::string::npos)
      << run.err;
  // The file still holds records 1 to 4 whole.
  EXPECT_EQ(run.err.find("USERS.DAT record 1:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("USERS.DAT record 4:"), std::string::npos) << run.err;
  expect_bulletin_intact(layout);
}

// Another program empties CITY.DAT again and again while the run works: the run may end in the
// error exit or even succeed on what it finds, but is never killed.
TEST(ChangedUnderTheRun, TallyFileEmptiedByAnotherProgramNeverKillsTheRun) {
  Layout layout;
  layout.write_configuration();
  write_file(layout.bulletin(), kEarlierBulletin);
  std::string users;
  for (int i = 0; i < 2000; ++i) {
    users += user_record({.city = "Town " + std::to_string(i), .telephone = "919-555-0100"});
  }
  write_file(layout.users(), users);
  fs::resize_file(layout.users(), std::uintmax_t{1} << 30);

  std::atomic<bool> done{false};
  std::thread other([&] {
    wait_for_the_survey(layout);
    while (!done.load()) {
      std::error_code ignored;
      fs::resize_file(layout.work() / "CITY.DAT", 0, ignored);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  const RunResult run = layout.run(180);
  done.store(true);
  other.join();

  ASSERT_LT(run.exit_status, 128) << "killed by signal " << run.exit_status - 128;
  if (run.exit_status != 0) expect_error_exit(run, "CITY.DAT");
}

// A caller's town is shown, never obeyed: bytes that would split or cut the list files, reach
// other callers' terminals or put display codes into the bulletin come out as "?", and the run
// goes on. The bulletin is exactly that of the same towns typed with "?" in their place.
TEST(HostileUsersFile, TownTextIsShownWithQuestionMarksAndTheRunGoesOn) {
  const std::vector<std::pair<std::string, std::string>> towns = {
      {"Car\rriage", "Car?riage"},
      {"Line\nfeed", "Line?feed"},
      {"Mark\x1a"
       "er",
       "Mark?er"},
      {"\x1b[2J\x1b[5;31mRed", "?[2J?[5;31mRed"},
      {"\x1b]0;title\x07"
       "Bell",
       "?]0;title?Bell"},
      {"Del\x7f", "Del?"},
      {"@CLS@@X8Cblink", "?CLS??X8Cblink"},
      {"@X0FTown", "?X0FTown"},
  };
  const auto run_with = [](const std::vector<std::string>& names) {
    std::vector<UserFields> users;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Different counts, so the ranking is the same however the towns compare.
      for (std::size_t n = 0; n <= i; ++n) users.push_back({.city = names[i], .telephone = "919"});
    }
    Layout layout;
    layout.write_all(users_file(users));
    const RunResult run = layout.run();
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(work_files_in(layout.work()), std::vector<std::string>{});
    return read_file(layout.bulletin());
  };
  std::vector<std::string> typed;
  std::vector<std::string> shown;
  for (const auto& [as_typed, as_shown] : towns) {
    typed.push_back(as_typed);
    shown.push_back(as_shown);
  }

  const std::string bulletin = run_with(typed);

  EXPECT_EQ(bulletin, run_with(shown));
  for (const std::string& town : shown) {
    EXPECT_NE(bulletin.find(town + ", NC"), std::string::npos) << town;
  }
  EXPECT_EQ(bulletin.find('\x1b'), std::string::npos);
  EXPECT_EQ(bulletin.find("@CLS@@X8C"), std::string::npos);
}

}  // namespace
}  // namespace marvol::e2e
