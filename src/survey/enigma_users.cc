/*
 * Reads the users of an ENiGMA½ board from its SQLite database into a vector, one entry per user
 * in ascending id order. The file is opened read-only, and a single query turns the property rows
 * into columns, which the read loop copies out by position, so the SELECT list and the column
 * numbers in the loop must change together. Problems leave as a thrown Failure, so a caller gets
 * the whole list or none of it.
 */
#include <sqlite3.h>

#include <memory>

#include "platform/failure.h"
#include "survey/enigma_users.h"

namespace marvol::survey {
namespace {

// How long a read waits for a board that holds a write lock (a database not in write-ahead-log
// mode, or one being checkpointed), in milliseconds.
constexpr int kBusyTimeout = 10'000;

// Each user with the properties read, one row per user even without properties.
constexpr const char* kUsersQuery = R"(
SELECT u.id,
  MAX(CASE p.prop_name WHEN 'location' THEN p.prop_value END),
  MAX(CASE p.prop_name WHEN 'login_count' THEN CAST(CAST(p.prop_value AS REAL) AS INTEGER) END),
  MAX(CASE p.prop_name WHEN 'post_count' THEN CAST(CAST(p.prop_value AS REAL) AS INTEGER) END),
  MAX(CASE p.prop_name WHEN 'ul_total_count' THEN CAST(CAST(p.prop_value AS REAL) AS INTEGER) END),
  MAX(CASE p.prop_name WHEN 'dl_total_count' THEN CAST(CAST(p.prop_value AS REAL) AS INTEGER) END),
  MAX(CASE p.prop_name WHEN 'last_login_timestamp' THEN p.prop_value END),
  MAX(CASE p.prop_name WHEN 'account_status' THEN CAST(CAST(p.prop_value AS REAL) AS INTEGER) END)
FROM user AS u LEFT JOIN user_property AS p ON p.user_id = u.id
  AND p.prop_name IN ('location', 'login_count', 'post_count', 'ul_total_count',
                      'dl_total_count', 'last_login_timestamp', 'account_status')
GROUP BY u.id ORDER BY u.id)";

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// NULL becomes an empty string. The text is fetched before its byte count because that call may
// convert the value, and the count must describe the converted form.
std::string text_of(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

// A constant answer that tries no file; a given path can still fail in read_enigma_users().
bool enigma_readable() { return true; }

std::vector<EnigmaUser> read_enigma_users(const std::string& path) {
  sqlite3* opened = nullptr;
  // Read-only, never created, and no link followed at the last step: the host's file is only
  // ever read.
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW;
  const int opening = sqlite3_open_v2(path.c_str(), &opened, flags, nullptr);
  // Owned before the result is checked, since SQLite usually hands back a handle even when opening
  // fails, and it must be closed.
  std::unique_ptr<sqlite3, CloseDatabase> database(opened);
  // Copies SQLite's message into the Failure while the connection is still open, as unwinding
  // closes it.
  const auto fail = [&](const std::string& doing) -> Failure {
    const char* why = database ? sqlite3_errmsg(database.get()) : "out of memory";
    return Failure(path + ": " + doing + ": " + why);
  };
  if (opening != SQLITE_OK) throw fail("cannot be opened as an ENiGMA½ user database");
  sqlite3_busy_timeout(database.get(), kBusyTimeout);
  const auto run = [&](const char* sql) {
    if (sqlite3_exec(database.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw fail(std::string("cannot run ") + sql);
    }
  };
  // One read transaction: every user as of one moment, however the board writes meanwhile.
  run("BEGIN");
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(database.get(), kUsersQuery, -1, &prepared, nullptr) != SQLITE_OK) {
    throw fail("is not an ENiGMA½ user database (tables user and user_property)");
  }
  // Declared after database, so a throw finalizes the statement before the connection closes.
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(prepared);
  std::vector<EnigmaUser> users;
  for (;;) {
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) throw fail("cannot read its users");
    EnigmaUser& user = users.emplace_back();
    user.id = sqlite3_column_int64(statement.get(), 0);
    user.location = text_of(statement.get(), 1);
    // A missing property is NULL and reads as 0. Counts pass through REAL in the query, so a
    // stored "1e3" gives 1000, not 1.
    user.logins = sqlite3_column_int64(statement.get(), 2);
    user.posts = sqlite3_column_int64(statement.get(), 3);
    user.uploads = sqlite3_column_int64(statement.get(), 4);
    user.downloads = sqlite3_column_int64(statement.get(), 5);
    user.last_login = text_of(statement.get(), 6);
    // Here NULL must stay distinct from a stored 0, so a user without the property keeps the
    // field's initial value.
    if (sqlite3_column_type(statement.get(), 7) != SQLITE_NULL) {
      user.account_status = sqlite3_column_int64(statement.get(), 7);
    }
  }
  // Finalized first, so no read is still open when COMMIT ends the transaction.
  statement.reset();
  run("COMMIT");
  return users;
}

}  // namespace marvol::survey
