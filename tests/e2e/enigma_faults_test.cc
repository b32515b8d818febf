// ENiGMA½'s database as someone who may write the board's directory, or a limit, may leave it: a
// FIFO or a link in the place of the database or the files SQLite keeps beside it, tables that
// would make the read endless or quadratic, a board that holds it locked while a stop request
// comes, and too few descriptors or too small a file size. Each run ends at once through the
// error exit with a reason that says what stands there or what SQLite said, and the earlier
// bulletin stays. Every run is bounded in time, so a run that would hang fails instead.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "hosts/enigma_database.h"
#include "hosts/testing/host_files.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;
namespace host_files = survey::testing;

constexpr const char* kOldBulletin = "an earlier bulletin\r\n";
// Long enough for any run here on a loaded machine; a hang is killed at it and fails the test.
constexpr int kTimeoutSeconds = 20;

// A board's directory bbs/ with its database of users users, beside MARVOL.CFG and an earlier
// bulletin.
class EnigmaBoard {
 public:
  explicit EnigmaBoard(int users = 3) {
    if (!survey::enigma_readable()) return;
    fs::create_directory(dir_ / "bbs");
    std::vector<host_files::EnigmaRow> rows;
    for (int id = 1; id <= users; ++id) {
      rows.push_back({.id = id, .properties = {{"location", "Austin, TX"}}});
    }
    host_files::write_enigma_database(database().string(), rows);
    write_file(dir_ / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", "0"));
    write_file(dir_ / "TOWNS.ANS", kOldBulletin);
  }
  fs::path database() const { return dir_ / "bbs" / survey::kEnigmaUsersName; }
  // The board stopped without folding its log into the database, and its shared-memory index
  // is gone (a copy of its directory without it): reading needs a new -shm, made by the run.
  void leave_its_log_alone() const {
    const fs::path log = database().string() + "-wal";
    const fs::path kept = dir_ / "kept";
    {
      host_files::EnigmaWriter board(database().string());
      board.run("PRAGMA wal_autocheckpoint=0; INSERT INTO user VALUES (99, 'late')");
      fs::create_directory(kept);
      fs::copy_file(database(), kept / "database");
      fs::copy_file(log, kept / "log");
    }
    fs::copy_file(kept / "database", database(), fs::copy_options::overwrite_existing);
    fs::copy_file(kept / "log", log);
    fs::remove_all(kept);
  }
  const fs::path& dir() const { return dir_.path(); }
  std::string bulletin() const { return read_file(dir_ / "TOWNS.ANS"); }

  RunResult run(const StartOptions& options = {}) const {
    return RunningProgram(marvol_program(), {"--host", "enigma"}, dir_.path(), options)
        .finish(kTimeoutSeconds);
  }

 private:
  ScratchDirectory dir_;
};

// What the failed run must show: the error exit with the reason, the bulletin as it was.
void expect_refused(const EnigmaBoard& board, const RunResult& run, const std::string& reason) {
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  EXPECT_EQ(board.bulletin(), kOldBulletin);
}

// A FIFO in the place of the database would hold SQLite's open for ever, deaf to SIGTERM, with
// the run lock kept; one in the place of its write-ahead log, shared-memory index or rollback
// journal too, and a link there is not SQLite's to follow.
TEST(EnigmaDatabase, AnythingButARegularFileInItsPlaceIsRefused) {
  if (!survey::enigma_readable()) GTEST_SKIP() << "built without SQLite";
  const struct {
    const char* name;  // beside MARVOL.CFG
    bool link;         // a link to the database itself, else a FIFO
    const char* reason;
  } cases[] = {
      {"bbs/user.sqlite3", false, "bbs/user.sqlite3: is a FIFO, not a regular file"},
      {"bbs/user.sqlite3-wal", false,
       "bbs/user.sqlite3-wal: is a FIFO, not a regular file (the database's write-ahead log)"},
      {"bbs/user.sqlite3-shm", false, "bbs/user.sqlite3-shm: is a FIFO, not a regular file"},
      {"bbs/user.sqlite3-journal", false,
       "bbs/user.sqlite3-journal: is a FIFO, not a regular file (the database's rollback journal)"},
      {"bbs/user.sqlite3-wal", true,
       "bbs/user.sqlite3-wal: is a symbolic link, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const EnigmaBoard board;
    const fs::path name = board.dir() / c.name;
    fs::remove(name);
    if (c.link) {
      fs::create_symlink(survey::kEnigmaUsersName, name);
    } else {
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    }
    expect_refused(board, board.run(), c.reason);
  }
}

// A user table that is an endless recursive view never ends; a user_property without the
// board's index makes every batch read the whole table again. Both are refused before any read.
TEST(EnigmaDatabase, TablesThatWouldMakeTheReadEndlessOrQuadraticAreRefused) {
  if (!survey::enigma_readable()) GTEST_SKIP() << "built without SQLite";
  const struct {
    const char* sql;
    const char* reason;
  } cases[] = {
      {"DROP TABLE user; CREATE VIEW user AS WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL "
       "SELECT id + 1 FROM n) SELECT id, 'x' AS user_name FROM n",
       "bbs/user.sqlite3: is not an ENiGMA\u00bd user database: user is a view, not a table"},
      {"CREATE TABLE plain AS SELECT * FROM user_property; DROP TABLE user_property; "
       "ALTER TABLE plain RENAME TO user_property",
       "bbs/user.sqlite3: is not an ENiGMA\u00bd user database: its table user_property has no "
       "index by user_id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const EnigmaBoard board(2000);
    host_files::EnigmaWriter(board.database().string()).run(c.sql);
    expect_refused(board, board.run(), c.reason);
  }
}

// A board of before its write-ahead-log days holds its database locked while it writes; a stop
// request ends marvol's wait for it at once, through the stop's own exit, not after the wait.
TEST(EnigmaDatabase, AStopRequestEndsTheWaitForTheBoardsLock) {
  if (!survey::enigma_readable()) GTEST_SKIP() << "built without SQLite";
  const EnigmaBoard board;
  host_files::EnigmaWriter writer(board.database().string());
  writer.run("PRAGMA journal_mode=DELETE");
  writer.run("BEGIN EXCLUSIVE; INSERT INTO user VALUES (99, 'halfway')");
  RunningProgram running(marvol_program(), {"--host", "enigma"}, board.dir());
  // Once the run holds the database open it waits for the lock, its stop signals long caught.
  const fs::path descriptors = "/proc/" + std::to_string(running.pid()) + "/fd";
  const fs::path database = fs::canonical(board.database());
  const auto holds_the_database = [&] {
    std::error_code error;
    for (fs::directory_iterator it(descriptors, error), end; !error && it != end;
         it.increment(error)) {
      if (fs::read_symlink(it->path(), error) == database) return true;
    }
    return false;
  };
  for (int wait = 0; wait < 2000 && !holds_the_database(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto stopped = std::chrono::steady_clock::now();
  ::kill(running.pid(), SIGTERM);
  const RunResult run = running.finish(kTimeoutSeconds);
  const auto took = std::chrono::steady_clock::now() - stopped;
  EXPECT_EQ(run.exit_status, 128 + SIGTERM) << run.err;
  EXPECT_NE(run.err.find("stopped by SIGTERM"), std::string::npos) << run.err;
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(board.bulletin(), kOldBulletin);
}

// Too few descriptors for SQLite's files, or a file size too small for the shared-memory index it
// makes beside a log the board left: the reason gives the system's error and SQLite's, not that
// the file is no user database.
TEST(EnigmaDatabase, ALimitGivesWhatTheSystemAndSQLiteSaid) {
  if (!survey::enigma_readable()) GTEST_SKIP() << "built without SQLite";
  const struct {
    int resource;
    long limit;
    const char* reason;
  } cases[] = {
#ifndef MARVOL_SANITIZED
      // Standard input, output and error, the run lock, the database and its log: no -shm.
      {RLIMIT_NOFILE, 6, "bbs/user.sqlite3: cannot be read: Too many open files; SQLite: "},
#endif
      {RLIMIT_FSIZE, 8 * 1024, "bbs/user.sqlite3: cannot be read: File too large; SQLite: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const EnigmaBoard board;
    board.leave_its_log_alone();
    StartOptions options;
    options.limits = {{c.resource, c.limit}};
    expect_refused(board, board.run(options), c.reason);
  }
}

}  // namespace
}  // namespace marvol::e2e
