/*
 * Writes ENiGMA½ databases into scratch directories and reads them back two ways: with plain SQL
 * for the tables and journal mode, and with the host's own reader for the users. The first test
 * checks the contents against the shares that generate_host_users() draws. The second checks what
 * happens to a file already there and to a path that cannot be created.
 */
#include "host_files.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "hosts/enigma_database.h"
#include "hosts/testing/host_files.h"
#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::tools {
namespace {

using platform::testing::ScratchDirectory;

// The first column of the first row sql gives, as text.
std::string query(const std::string& path, const char* sql) {
  // Read-only, so that SQLite cannot create a missing file and hide a failed write. No row, or a
  // NULL in it, gives an empty string. The text is copied before the finalize, which ends the life
  // of SQLite's pointer.
  sqlite3* database = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(database, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
  std::string value;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    if (text != nullptr) value = reinterpret_cast<const char*>(text);
  }
  sqlite3_finalize(statement);
  sqlite3_close(database);
  return value;
}

Options enigma_options(const ScratchDirectory& dir) {
  Options options;
  // Enough towns for the built-in ones of Quebec, whose callers type accents.
  options.users = 20000;
  options.towns = 600;
  options.host = HostKind::kEnigma;
  options.area_codes = survey::AreaCodeTable::kCurrent;
  options.output = dir / "user.sqlite3";
  return options;
}

TEST(EnigmaFile, TablesInWriteAheadLogModeReadBackByTheHostsReader) {
  ScratchDirectory dir;
  const Options options = enigma_options(dir);
  write_enigma_file(options);
  EXPECT_EQ(query(options.output, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(query(options.output,
                  "SELECT group_concat(name) FROM (SELECT name FROM "
                  "sqlite_master WHERE type = 'table' ORDER BY name)"),
            "user,user_group_member,user_property");
  EXPECT_EQ(query(options.output,
                  "SELECT group_concat(group_name) FROM user_group_member "
                  "WHERE user_id = 1"),
            "sysops,users");
  // Deleted users have no rows; numbers and dates are texts.
  const int users = std::stoi(query(options.output, "SELECT count(*) FROM user"));
  // About 3 percent are drawn as deleted: 20,000 - 600 leaves some 19,400 rows.
  EXPECT_GT(users, 19000);
  EXPECT_LT(users, 20000);
  EXPECT_EQ(query(options.output, "SELECT DISTINCT typeof(prop_value) FROM user_property"), "text");
  EXPECT_EQ(query(options.output,
                  "SELECT count(*) FROM user_property WHERE prop_name = 'location' AND "
                  "length(prop_value) > 64"),
            "0");

  const std::vector<survey::EnigmaUser> read = survey::testing::read_enigma_users(options.output);
  ASSERT_EQ(read.size(), static_cast<std::size_t>(users));
  int disabled_or_inactive = 0, large = 0, accented = 0, never = 0;
  for (const survey::EnigmaUser& user : read) {
    ASSERT_TRUE(user.account_status.has_value());
    if (*user.account_status < 2) ++disabled_or_inactive;
    // 32767 is the most a signed 16-bit field holds; the heavy callers of host_figures() can go
    // past it.
    if (user.logins > 32767) ++large;
    if (user.location.find("\u00e9") != std::string::npos) ++accented;
    if (user.last_login.empty()) ++never;
  }
  EXPECT_GT(disabled_or_inactive, 0);
  EXPECT_GT(large, 0);
  EXPECT_GT(accented, 0);
  EXPECT_GT(never, 0);
}

TEST(EnigmaFile, AnExistingFileIsKeptWithoutForceAndAFailureLeavesNoFile) {
  ScratchDirectory dir;
  Options options = enigma_options(dir);
  platform::testing::write_bytes(options.output, "the board's users");
  // The refusal comes before the writer's try block, so the clean-up after a failure cannot delete
  // the file that was there.
  EXPECT_THROW(write_enigma_file(options), Failure);
  EXPECT_EQ(platform::testing::read_bytes(options.output), "the board's users");
  // The old bytes are no database, so this passes only because force deletes the file before
  // SQLite opens the path.
  options.force = true;
  write_enigma_file(options);
  EXPECT_EQ(query(options.output, "PRAGMA journal_mode"), "wal");

  // The parent directory is missing: the writer must fail, and neither it nor its clean-up may
  // create the directory.
  options.output = dir / "gone/user.sqlite3";
  EXPECT_THROW(write_enigma_file(options), Failure);
  EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

}  // namespace
}  // namespace marvol::tools
