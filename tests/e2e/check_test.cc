// --check from the built program: it reads what a run reads, says what the run would write and
// gives the run's status, and leaves every byte and every directory entry as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "hosts/enigma_database.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

// Every entry under root: its name, kind, size, modification time and contents' hash.
std::vector<std::string> tree_listing(const fs::path& root) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::path relative = fs::relative(entry.path(), root);
    std::string line = relative.string();
    const auto status = entry.symlink_status();
    line += " type " + std::to_string(static_cast<int>(status.type()));
    line += " mtime " + std::to_string(entry.last_write_time().time_since_epoch().count());
    if (entry.is_regular_file()) {
      const std::string bytes = read_file(entry.path());
      line += " size " + std::to_string(bytes.size()) + " hash " +
              std::to_string(std::hash<std::string>{}(bytes));
    }
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

struct CheckedHost {
  const char* host;
  const char* users_file;
  std::vector<std::string> make;  // make-users' options for it
};

const CheckedHost kHosts[] = {{"native", "USERS.DAT", {}},
                              {"synchronet", "user.tab", {"--host", "synchronet"}},
                              {"wwiv", "user.lst", {"--host", "wwiv"}},
                              {"enigma", "user.sqlite3", {"--host", "enigma"}},
                              {"mystic", "users.dat", {"--host", "mystic"}}};

// A board with an earlier bulletin, map and log, the work files a failed run left, and a
// temporary bulletin of a killed run, all of which a real run would change.
struct CheckedBoard {
  explicit CheckedBoard(const CheckedHost& host) {
    fs::create_directories(dir / "bbs");
    std::vector<std::string> args = host.make;
    for (const std::string& more :
         {std::string("--users"), std::string("300"), std::string("--output"),
          (dir / "bbs" / host.users_file).string()}) {
      args.push_back(more);
    }
    EXPECT_EQ(run_program(make_users_program(), args, dir.path()).exit_status, 0);
    write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "gen/TOWNS", "0"));
    // Mystic says its version in mystic.dat above its data path.
    if (std::string(host.host) == "mystic")
      write_file(dir / "mystic.dat",
                 "\x08"
                 "1.10 A38");
    fs::create_directories(dir / "gen");
    for (const char* name :
         {"gen/TOWNS.BBS", "gen/TOWNS.ANS", "gen/TOWNS.ans", "gen/TOWNS.msg", "gen/TOWNS.asc",
          "gen/MAP.BBS", "marvol.log", "CITY.DAT", "CITY1.DAT"}) {
      write_file(dir / name, std::string("earlier ") + name + "\r\n");
    }
    write_file(dir / "gen/.marvol-abc123", "left by a killed run");
  }
  ScratchDirectory dir;
};

TEST(Check, ChangesNothingAndSaysWhatTheRunWouldWrite) {
  for (const CheckedHost& host : kHosts) {
    if (std::string(host.host) == "enigma" && !survey::enigma_readable()) continue;
    SCOPED_TRACE(host.host);
    const CheckedBoard board(host);
    const std::vector<std::string> options = {"--host",  host.host,    "--map",
                                              "gen/MAP", "--export",   "towns.csv",
                                              "--log",   "marvol.log", "--stamp"};
    std::vector<std::string> check = options;
    check.push_back("--check");
    const std::vector<std::string> before = tree_listing(board.dir.path());
    const RunResult checked = run_program(marvol_program(), check, board.dir.path());
    EXPECT_EQ(checked.exit_status, 0) << checked.err;
    EXPECT_EQ(tree_listing(board.dir.path()), before);
    EXPECT_NE(checked.out.find("Read: bbs/" + std::string(host.users_file)), std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find("Would write: gen/TOWNS."), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("gen/MAP."), std::string::npos);
    EXPECT_NE(checked.out.find("towns.csv (an export), marvol.log (the log)"), std::string::npos)
        << checked.out;
    // The run then does what the check said, to the row and the page.
    const RunResult run = run_program(marvol_program(), options, board.dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::size_t said = checked.out.find(" users read, ");
    const std::size_t would = checked.out.find(" would be written to ");
    ASSERT_NE(would, std::string::npos) << checked.out;
    const std::size_t line_start = checked.out.rfind('\n', said) + 1;
    const std::string checked_summary = checked.out.substr(line_start, would - line_start);
    EXPECT_NE(run.out.find(checked_summary + " written to "), std::string::npos)
        << checked_summary << "\n"
        << run.out;
    EXPECT_EQ(checked.err, run.err) << "the same warnings";
  }
}

// A run that would fail: the check fails alike, and still changes nothing.
TEST(Check, FailsAsTheRunWouldAndChangesNothing) {
  const CheckedBoard board(kHosts[1]);
  struct Failing {
    const char* name;
    std::vector<std::string> options;
    const char* reason;
  };
  const Failing kFailing[] = {
      {"the users file of another host", {"--host", "wwiv"}, "user.lst: the users file"},
      {"no configuration naming the board",
       {"--host", "synchronet", "--board-name", "host"},
       "main.ini: not found"},
      {"an output that is the users file",
       {"--host", "synchronet", "--export", "bbs/user.csv", "--export", "bbs/user.csv"},
       "is given"},
  };
  for (const Failing& failing : kFailing) {
    SCOPED_TRACE(failing.name);
    std::vector<std::string> check = failing.options;
    check.push_back("--check");
    const std::vector<std::string> before = tree_listing(board.dir.path());
    const RunResult checked = run_program(marvol_program(), check, board.dir.path());
    EXPECT_EQ(tree_listing(board.dir.path()), before);
    const RunResult run = run_program(marvol_program(), failing.options, board.dir.path());
    EXPECT_EQ(checked.exit_status, run.exit_status) << checked.err << "\n" << run.err;
    EXPECT_NE(checked.err.find(failing.reason), std::string::npos) << checked.err;
  }
}

// A check shows every warning, in record order, where a run shows ten and counts the rest;
// 5,000 users are three of the survey's chunks, read on several threads.
TEST(Check, ShowsEveryWarningInRecordOrder) {
  ScratchDirectory dir;
  fs::create_directory(dir / "bbs");
  constexpr std::size_t kUsers = 5000;
  std::string users(kUsers * 1024, '\0');
  for (std::size_t n = 0; n < kUsers; ++n) {
    // A city field without its NUL: a warning for each user, who still counts.
    users.replace(n * 1024 + 220, 31, std::string(31, static_cast<char>('A' + n % 26)));
  }
  write_file(dir / "bbs/USERS.DAT", users);
  write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", "1"));
  const RunResult checked = run_program(marvol_program(), {"--check"}, dir.path());
  ASSERT_EQ(checked.exit_status, 0) << checked.err;
  std::size_t at = 0;
  for (std::size_t n = 1; n <= kUsers; ++n) {
    const std::string warning =
        "marvol: warning: bbs/USERS.DAT record " + std::to_string(n) + ": city field has no end";
    const std::size_t found = checked.err.find(warning, at);
    ASSERT_NE(found, std::string::npos) << "record " << n;
    at = found + warning.size();
  }
  EXPECT_EQ(checked.err.find("more warnings"), std::string::npos);
  const RunResult run = run_program(marvol_program(), {}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 11);
  EXPECT_NE(run.err.find("and 4990 more warnings"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace marvol::e2e
