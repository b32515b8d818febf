#include "hosts/enigma_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "hosts/enigma_writer.h"
#include "hosts/testing/host_files.h"
#include "platform/failure.h"
#include "platform/stop_signals.h"
#include "platform/thread.h"

namespace marvol::survey {
namespace {

using testing::read_enigma_users;

class Database {
 public:
  explicit Database(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
  }
  ~Database() { sqlite3_close(db_); }
  void run(const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  }

 private:
  sqlite3* db_ = nullptr;
};

constexpr const char* kSchema =
    "CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL UNIQUE);"
    "CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL,"
    " prop_value VARCHAR, UNIQUE(user_id, prop_name));";

std::string property(int id, const std::string& name, const std::string& value) {
  return "INSERT INTO user_property VALUES (" + std::to_string(id) + ", '" + name + "', '" + value +
         "');";
}

class EnigmaUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        std::filesystem::temp_directory_path() /
        ("marvol-enigma-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    path_ = (directory_ / kEnigmaUsersName).string();
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_;
  std::string path_;
};

TEST_F(EnigmaUsers, ReadsEachUserWithHisProperties) {
  {
    Database db(path_);
    db.run(kSchema);
    db.run("INSERT INTO user VALUES (1, 'sysop'), (2, 'zed'), (5, 'new');");
    db.run(property(1, "location",
                    "Montr\xC3\xA9"
                    "al, Qu\xC3\xA9"
                    "bec") +
           property(1, "login_count", "50.0") + property(1, "post_count", "70000") +
           property(1, "ul_total_count", "3") + property(1, "dl_total_count", "1e3") +
           property(1, "last_login_timestamp", "2026-06-22T18:25:58.123-06:00") +
           property(1, "account_status", "2") + property(1, "theme", "luciano_blocktronics") +
           property(2, "account_status", "1"));
  }
  const std::vector<EnigmaUser> users = read_enigma_users(path_);
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].id, 1);
  EXPECT_EQ(users[0].logins, 50);
  EXPECT_EQ(users[0].posts, 70000);
  EXPECT_EQ(users[0].uploads, 3);
  EXPECT_EQ(users[0].downloads, 1000);
  EXPECT_EQ(users[0].account_status, 2);
  std::string cp437;
  const HostRecord sysop = enigma_record(users[0], cp437);
  ASSERT_TRUE(sysop.caller);
  EXPECT_FALSE(sysop.has_level);
  EXPECT_EQ(sysop.location,
            "Montr\x82"
            "al, Qu\x82"
            "bec");
  EXPECT_EQ(sysop.last_call, 1782174358);
  EXPECT_EQ(sysop.messages, 70000);

  EXPECT_FALSE(enigma_record(users[1], cp437).caller);  // inactive
  // A user without properties: counted, never called.
  EXPECT_EQ(users[2].id, 5);
  const HostRecord bare = enigma_record(users[2], cp437);
  EXPECT_TRUE(bare.caller);
  EXPECT_EQ(bare.location, "");
  EXPECT_EQ(bare.last_call, kNeverCalled);
}

TEST_F(EnigmaUsers, WhoCountsByAccountStatus) {
  const std::pair<std::string, bool> cases[] = {
      {"0", false}, {"1", false}, {"2", true}, {"3", true}, {"1.0", false}};
  for (const auto& [status, counts] : cases) {
    EnigmaUser user;
    user.account_status = static_cast<std::int64_t>(std::stod(status));
    std::string cp437;
    EXPECT_EQ(enigma_record(user, cp437).caller, counts) << status;
  }
  EnigmaUser broken;
  broken.last_login = "last Tuesday";
  std::string cp437;
  EXPECT_NE(enigma_record(broken, cp437).failure, nullptr);
}

// The board holds the database open in write-ahead-log mode with a write transaction under
// way: the reader sees what was committed, is not blocked, and changes nothing.
TEST_F(EnigmaUsers, ABoardWritingMeanwhileNeitherBlocksNorIsChanged) {
  Database board(path_);
  board.run("PRAGMA journal_mode=WAL;");
  board.run(kSchema);
  board.run("INSERT INTO user VALUES (1, 'sysop');" + property(1, "location", "Austin, TX"));
  board.run("BEGIN IMMEDIATE;");
  board.run("INSERT INTO user VALUES (2, 'uncommitted');");
  const auto size_of = [](const std::filesystem::path& file) {
    return std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
  };
  const auto database_size = size_of(path_);
  const auto log_size = size_of(path_ + "-wal");

  const std::vector<EnigmaUser> users = read_enigma_users(path_);
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].location, "Austin, TX");
  EXPECT_EQ(size_of(path_), database_size);
  EXPECT_EQ(size_of(path_ + "-wal"), log_size);
  board.run("COMMIT;");  // the board was never in the reader's way
  EXPECT_EQ(read_enigma_users(path_).size(), 2u);
}

// A board's users as the test makes them: ids with gaps, properties added in an order of
// their own, some users without any, and properties of an id that has no user.
struct BoardUser {
  int id;
  std::string location;  // none when empty
  int logins;
};
std::vector<BoardUser> board_users() {
  std::vector<BoardUser> users;
  for (int n = 0; n < 300; ++n) {
    const int id = 1 + n * 3 + n % 2;  // 1, 5, 7, 11, ...
    users.push_back({id, n % 7 == 3 ? "" : "Town " + std::to_string(id) + ", TX", n * 10});
  }
  return users;
}
void write_board(const std::string& path, const std::vector<BoardUser>& users) {
  EnigmaDatabaseWriter board(path);
  std::vector<std::pair<int, std::pair<std::string, std::string>>> properties;
  for (const BoardUser& user : users) {
    board.add({.id = user.id, .user_name = "u" + std::to_string(user.id)});
    if (user.location.empty()) continue;  // a user with no properties at all
    // The later properties of each user before the earlier, and each user's after the next's.
    properties.insert(properties.begin(),
                      {{user.id, {"login_count", std::to_string(user.logins) + ".0"}},
                       {user.id, {"theme", "x"}},
                       {user.id, {"location", user.location}}});
    if (properties.size() > 60) {
      for (const auto& [id, property] : properties) {
        board.add_property(id, property.first, property.second);
      }
      properties.clear();
    }
  }
  for (const auto& [id, property] : properties) {
    board.add_property(id, property.first, property.second);
  }
  board.add_property(3, "location", "no such user");
  board.finish();
}

// Batches of any size and start give each user once, with his own properties: the users on
// both sides of every boundary, of the batches and of the ids the reader keeps to seek to.
TEST_F(EnigmaUsers, BatchesMeetWithEveryUserOnceAndHisOwnProperties) {
  const std::vector<BoardUser> expected = board_users();
  write_board(path_, expected);
  const EnigmaDatabase database(path_);
  ASSERT_EQ(database.user_count(), expected.size());
  const std::size_t sizes[] = {1, 7, 63, 64, 65, 100, 300};
  for (const std::size_t size : sizes) {
    for (const std::uint64_t start : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{64}}) {
      std::vector<EnigmaUser> read;
      std::vector<EnigmaUser> batch;
      for (std::uint64_t first = start; first <= expected.size(); first += size) {
        database.read(first, size, batch);
        ASSERT_EQ(batch.size(), std::min<std::uint64_t>(size, expected.size() - first + 1));
        read.insert(read.end(), batch.begin(), batch.end());
      }
      ASSERT_EQ(read.size(), expected.size() - (start - 1)) << size << " from " << start;
      for (std::size_t i = 0; i < read.size(); ++i) {
        const BoardUser& user = expected[start - 1 + i];
        ASSERT_EQ(read[i].id, user.id) << size << " from " << start;
        EXPECT_EQ(read[i].location, user.location) << user.id;
        EXPECT_EQ(read[i].logins, user.location.empty() ? 0 : user.logins) << user.id;
        EXPECT_EQ(read[i].account_status, std::nullopt) << user.id;
      }
    }
  }
  for (const std::uint64_t n : {1u, 64u, 65u, 128u, 300u}) {
    EXPECT_EQ(database.id_of(n), expected[n - 1].id) << n;
  }
}

// Readers on several threads at once, as the survey's, each reading batches of its own, get
// what one reader gets.
TEST_F(EnigmaUsers, ReadersOnSeveralThreadsTakeTurnsOnTheConnection) {
  const std::vector<BoardUser> expected = board_users();
  write_board(path_, expected);
  const EnigmaDatabase database(path_);
  constexpr std::size_t kReaders = 4;
  constexpr std::size_t kBatch = 24;  // not a multiple of the ids kept to seek to
  std::vector<EnigmaUser> read(expected.size());
  std::vector<platform::Thread> readers;
  for (std::size_t r = 0; r < kReaders; ++r) {
    readers.push_back(platform::Thread::start(256 * 1024, [&, r] {
      std::vector<EnigmaUser> batch;
      for (std::size_t first = 1 + r * kBatch; first <= expected.size();
           first += kReaders * kBatch) {
        database.read(first, kBatch, batch);
        std::copy(batch.begin(), batch.end(),
                  read.begin() + static_cast<std::ptrdiff_t>(first - 1));
      }
    }));
    ASSERT_TRUE(readers.back().running());
  }
  readers.clear();  // joins them
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(read[i].id, expected[i].id) << i;
    EXPECT_EQ(read[i].location, expected[i].location) << i;
  }
}

// What the board commits after the database was opened is in no batch: every batch is read in
// the one read transaction, and the board is not held up by it.
TEST_F(EnigmaUsers, EveryBatchSeesTheMomentOfOpening) {
  const std::vector<BoardUser> expected = board_users();
  {
    Database db(path_);
    db.run("PRAGMA journal_mode=WAL;");
  }
  write_board(path_, expected);
  const EnigmaDatabase database(path_);
  std::vector<EnigmaUser> batch;
  database.read(1, 64, batch);
  Database board(path_);
  board.run("INSERT INTO user VALUES (2, 'new');" + property(2, "location", "Late, TX") +
            "UPDATE user_property SET prop_value = 'Moved, TX' WHERE user_id = " +
            std::to_string(expected.back().id) + " AND prop_name = 'location';");
  database.read(1, expected.size(), batch);
  ASSERT_EQ(batch.size(), expected.size());
  EXPECT_EQ(batch[1].id, expected[1].id);
  EXPECT_EQ(batch.back().location, expected.back().location);
  EXPECT_EQ(EnigmaDatabase(path_).user_count(), expected.size() + 1);
}

// A board stopped cleanly is read as a file that does not change, making no -wal or -shm. One
// that starts meanwhile and writes the database (folding its log in as it closes) makes the next
// read a failure saying so, never a read of two moments.
TEST_F(EnigmaUsers, AStoppedBoardThatWritesWhileItIsReadFailsTheNextRead) {
  const std::vector<BoardUser> expected = board_users();
  {
    Database db(path_);
    db.run("PRAGMA journal_mode=WAL;");
  }
  write_board(path_, expected);
  ASSERT_FALSE(std::filesystem::exists(path_ + "-wal"));
  const EnigmaDatabase database(path_);
  std::vector<EnigmaUser> batch;
  database.read(1, 64, batch);
  EXPECT_EQ(batch.size(), 64u);
  EXPECT_FALSE(std::filesystem::exists(path_ + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(path_ + "-shm"));
  {
    Database board(path_);
    // Pages more than the database had, so that it changes whatever the clock's steps.
    board.run("INSERT INTO user VALUES (2, 'new');" +
              property(2, "location", std::string(100'000, 'x')));
  }
  try {
    database.read(65, 64, batch);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              path_ +
                  ": changed while it was read (the board started and wrote it): run "
                  "marvol again");
  }
}

// The database of a stopped board is opened by a URI: a path holding what a URI gives a meaning
// to ("%", "?", "#") still names it.
TEST_F(EnigmaUsers, AStoppedBoardsDatabaseIsReadWhateverItsPathHolds) {
  const std::filesystem::path odd = directory_ / "50%3f?#x";
  std::filesystem::create_directory(odd);
  const std::string path = (odd / kEnigmaUsersName).string();
  {
    Database db(path);
    db.run("PRAGMA journal_mode=WAL;");
  }
  write_board(path, board_users());
  EXPECT_EQ(read_enigma_users(path).size(), board_users().size());
  EXPECT_EQ(read_enigma_users(std::filesystem::relative(path).string()).size(),
            board_users().size());
  // Nothing made beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(odd),
                          std::filesystem::directory_iterator()),
            1);
}

std::string failure_of(const std::string& path) {
  try {
    read_enigma_users(path);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "no failure";
}

// A file whose header says write-ahead-log mode but that is cut short or damaged, with no log
// beside it: SQLite would make the -wal and -shm in the board's directory to read it as one that
// changes. It is refused with SQLite's reason, and nothing is made beside it.
TEST_F(EnigmaUsers, ADamagedFileInWriteAheadLogModeIsRefusedWithNothingMadeBesideIt) {
  {
    Database db(path_);
    db.run("PRAGMA journal_mode=WAL;");
    db.run(kSchema);
  }
  std::ifstream in(path_, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 100u);
  ASSERT_EQ(whole[19], 2);  // the read version of a database in write-ahead-log mode
  std::string other_write_version = whole.substr(0, 512);
  other_write_version[18] = 1;
  for (const std::string& damaged :
       {whole.substr(0, 20), whole.substr(0, 93), whole.substr(0, 512), other_write_version}) {
    SCOPED_TRACE(damaged.size());
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_NE(failure_of(path_), "no failure");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_),
                            std::filesystem::directory_iterator()),
              1);
    for (const char* beside : {"-wal", "-shm"}) std::filesystem::remove(path_ + beside);
  }
}

// A file that cannot be read as ENiGMA½'s users is a failure naming it and saying why: the
// system's error, what SQLite said of it, or what its tables lack. Tables through which the
// read would never end (a recursive view) or take the square of the users' time (no index by
// user) are refused before any user is read; the board's own tables, with or without the
// index it makes beside its UNIQUE one, are read.
TEST_F(EnigmaUsers, AFileThatCannotBeReadAsTheBoardsUsersIsAFailureSayingWhy) {
  const std::string user_table = "CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR);";
  const std::string columns = "user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL, prop_value";
  const std::string board_index =
      "CREATE INDEX user_property_id_and_name_index0 ON user_property (user_id, prop_name);";
  const struct {
    std::string sql;     // the database made; none for another file
    std::string reason;  // after the path; none when the users are read
  } cases[] = {
      {"", ": cannot be read: file is not a database (SQLite code 26)"},
      {"CREATE TABLE message (id INTEGER PRIMARY KEY);",
       ": is not an ENiGMA\u00bd user database: it has no table user or user_property"},
      {user_table, ": is not an ENiGMA\u00bd user database: it has no table user_property"},
      {"CREATE VIEW user AS WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n) "
       "SELECT id, 'x' AS user_name FROM n; CREATE TABLE user_property (" +
           columns + ");",
       ": is not an ENiGMA\u00bd user database: user is a view, not a table"},
      {user_table +
           "CREATE VIRTUAL TABLE user_property USING fts4(user_id, prop_name, prop_value);",
       ": is not an ENiGMA\u00bd user database: user_property is a virtual table, not a table"},
      {"CREATE TABLE user (id INTEGER, user_name VARCHAR); CREATE TABLE user_property (" + columns +
           ", UNIQUE(user_id, prop_name));",
       ": is not an ENiGMA\u00bd user database: its table user has no index by id (ENiGMA\u00bd's "
       "INTEGER PRIMARY KEY)"},
      {user_table + "CREATE TABLE user_property (" + columns + ");",
       ": is not an ENiGMA\u00bd user database: its table user_property has no index by user_id "
       "(ENiGMA\u00bd's UNIQUE(user_id, prop_name)), without which reading it takes time growing "
       "with the square of its users"},
      {"CREATE TABLE user (id UNIQUE, user_name VARCHAR); CREATE TABLE user_property (" + columns +
           ", UNIQUE(user_id, prop_name)); INSERT INTO user VALUES (1, 'a'), (2.5, 'b');",
       ": is not an ENiGMA\u00bd user database: its table user holds an id that is no whole number "
       "(ENiGMA\u00bd's INTEGER PRIMARY KEY)"},
      {"CREATE TABLE user (id UNIQUE, user_name VARCHAR); CREATE TABLE user_property (" + columns +
           ", UNIQUE(user_id, prop_name)); INSERT INTO user VALUES (NULL, 'a');",
       ": is not an ENiGMA\u00bd user database: its table user holds an id that is no whole number "
       "(ENiGMA\u00bd's INTEGER PRIMARY KEY)"},
      {"CREATE TABLE user (id INTEGER, user_name VARCHAR); CREATE INDEX by_id ON user (id);"
       "CREATE TABLE user_property (" +
           columns + ", UNIQUE(user_id, prop_name)); INSERT INTO user VALUES (1, 'a'), (1, 'b');",
       ": is not an ENiGMA\u00bd user database: its table user holds the id 1 twice "
       "(ENiGMA\u00bd's "
       "INTEGER PRIMARY KEY)"},
      {user_table +
           "CREATE TABLE user_property (user_id INTEGER, name VARCHAR, UNIQUE(user_id, name));",
       ": is not an ENiGMA\u00bd user database: no such column: prop_name"},
      {user_table + "CREATE TABLE USER_PROPERTY (" + columns + ", UNIQUE(user_id, prop_name));" +
           board_index,
       ""},
      {user_table + "CREATE TABLE user_property (" + columns + ");" + board_index, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::filesystem::remove(path_);
    if (c.sql.empty()) {
      std::ofstream(path_) << std::string(4096, 'x');
    } else {
      Database db(path_);
      db.run(c.sql);
      if (c.reason.empty()) db.run("INSERT INTO user VALUES (1, 'sysop');");
    }
    if (c.reason.empty()) {
      EXPECT_EQ(read_enigma_users(path_).size(), 1u);
    } else {
      EXPECT_EQ(failure_of(path_), path_ + c.reason);
    }
  }
  // Not there: the reason the system gives, and no file made.
  std::filesystem::remove(path_);
  EXPECT_EQ(failure_of(path_), path_ + ": cannot open: No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// A stop request that comes while SQLite works, or waits for the board's lock, ends the read
// at once as the stop, with its exit status, however long the statement or the wait would be.
TEST_F(EnigmaUsers, AStopRequestInterruptsSQLite) {
  {
    Database db(path_);
    db.run(kSchema);
    db.run(
        "WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < 20000) "
        "INSERT INTO user SELECT id, 'u' || id FROM n;");
  }
  const auto stop_of = [&] {
    const platform::StopSignals stop_signals;
    std::raise(SIGTERM);
    try {
      const EnigmaDatabase database(path_);
      return std::string("no failure");
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.exit_status(), 128 + SIGTERM);
      return std::string(failure.what());
    }
  };
  EXPECT_EQ(stop_of(), "stopped by SIGTERM (signal " + std::to_string(SIGTERM) + ")");
  // The board in the middle of a write, in the rollback journal it kept before write-ahead logs.
  Database board(path_);
  board.run("PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; DELETE FROM user WHERE id = 1;");
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(stop_of(), "stopped by SIGTERM (signal " + std::to_string(SIGTERM) + ")");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
}

}  // namespace
}  // namespace marvol::survey
