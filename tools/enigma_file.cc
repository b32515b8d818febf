/*
 * Writes generated users into a new SQLite database, as rows of users, of their named properties
 * and of their groups. write_enigma_file clears the way and opens the Database; write_users then
 * takes the users one by one from generate_host_users and puts them through three prepared
 * statements inside one transaction. Database turns the SQLite errors it checks into Failure
 * exceptions, and any exception on the way removes the unfinished file. The statements must be
 * finalized before Database::close, which their scope in write_users sees to.
 */
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "enigma_file.h"
#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::tools {
namespace {

// Apart from the name, what is known of a user is one user_property row per property, held as
// text. Writing the same property twice for a user breaks the UNIQUE rule and ends the run with a
// Failure.
constexpr const char* kSchema = R"(
CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL, UNIQUE(user_name));
CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL,
  prop_value VARCHAR, UNIQUE(user_id, prop_name),
  FOREIGN KEY(user_id) REFERENCES user(id) ON DELETE CASCADE);
CREATE TABLE user_group_member (group_name VARCHAR NOT NULL, user_id INTEGER NOT NULL,
  UNIQUE(group_name, user_id));
)";

// The offsets from UTC of the boards' callers, in minutes.
constexpr int kOffsets[] = {-300, -360, -420, -480, -240, 0, 60};

// After a failure, sqlite3_close_v2 accepts a connection that still has statements and frees it
// once the last one is finalized.
struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// "2026-06-22T18:25:58.123-06:00": the local time of a caller offset minutes from UTC.
std::string iso_8601_text(std::int64_t unix_time, int offset, int milliseconds) {
  using namespace std::chrono;
  // The time is shifted first and then read as if it were UTC: time 0 at offset -300 prints as
  // 1969-12-31T19:00:00 with -05:00. floor picks the earlier day for times before 1970 too, so the
  // clock part is never negative.
  const sys_seconds local{seconds(unix_time + std::int64_t{offset} * 60)};
  const auto day = floor<days>(local);
  const year_month_day date(day);
  const hh_mm_ss clock(local - day);
  // The sign is printed on its own, so hours and minutes must be split from a positive number.
  const int magnitude = offset < 0 ? -offset : offset;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03d%c%02d:%02d",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long>(clock.hours().count()),
                static_cast<long>(clock.minutes().count()),
                static_cast<long>(clock.seconds().count()), milliseconds, offset < 0 ? '-' : '+',
                magnitude / 60, magnitude % 60);
  return text;
}

int account_status(HostUser::Status status) {
  switch (status) {
    case HostUser::Status::kDisabled:
      return 0;
    case HostUser::Status::kInactive:
      return 1;
    case HostUser::Status::kLocked:
      return 3;
    default:
      return 2;
  }
}

class Database {
 public:
  explicit Database(const std::string& path) : path_(path) {
    sqlite3* opened = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    const int opening = sqlite3_open_v2(path.c_str(), &opened, flags, nullptr);
    // SQLite hands back a connection even when most openings fail. Owning it before the check lets
    // failure() read its message and still gets it closed.
    database_.reset(opened);
    if (opening != SQLITE_OK) throw failure("cannot create");
  }

  void run(const char* sql) {
    if (sqlite3_exec(database_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw failure("cannot write");
    }
  }

  Statement prepare(const char* sql) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database_.get(), sql, -1, &prepared, nullptr) != SQLITE_OK) {
      throw failure("cannot write");
    }
    return Statement(prepared);
  }

  // Runs statement with its bound values once and makes it ready for the next.
  void step(const Statement& statement) {
    if (sqlite3_step(statement.get()) != SQLITE_DONE) throw failure("cannot write");
    // A reset keeps the bound values, so callers must bind every parameter again or the last row's
    // value is written once more.
    sqlite3_reset(statement.get());
  }

  void close() {
    // Unlike the deleter's call, sqlite3_close refuses while a statement is alive. The pointer is
    // released only after success; otherwise the destructor still has a connection to close.
    if (sqlite3_close(database_.get()) != SQLITE_OK) throw failure("cannot close");
    static_cast<void>(database_.release());  // closed above
  }

 private:
  Failure failure(const std::string& doing) const {
    const char* why = database_ ? sqlite3_errmsg(database_.get()) : "out of memory";
    return Failure(path_ + ": " + doing + ": " + why);
  }

  std::string path_;
  std::unique_ptr<sqlite3, CloseDatabase> database_;
};

void bind_text(const Statement& statement, int column, const std::string& text) {
  // SQLite makes its own copy, since the binding outlives the step and the caller's string may be
  // a temporary.
  sqlite3_bind_text(statement.get(), column, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

// A database in write-ahead-log mode has its log and index files beside it while it is open.
void delete_database_files(const std::string& path) {
  // A log or journal left from an earlier database would be taken as belonging to the new one of
  // the same name.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::string file = path + suffix;
    if (platform::path_kind(file) != platform::PathKind::kMissing) platform::delete_file(file);
  }
}

GeneratedSummary write_users(const Options& options, Database& database) {
  // One transaction and no journal while the file is made: nothing reads it meanwhile, and a
  // failure deletes it.
  database.run("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
  // The tables must exist before the statements below are prepared, as SQLite looks them up at
  // that point.
  database.run(kSchema);
  const Statement user_row = database.prepare("INSERT INTO user (id, user_name) VALUES (?, ?)");
  const Statement property = database.prepare(
      "INSERT INTO user_property (user_id, prop_name, prop_value) VALUES (?, ?, ?)");
  const Statement member =
      database.prepare("INSERT INTO user_group_member (group_name, user_id) VALUES (?, ?)");
  const auto put_property = [&](std::int64_t id, const char* name, const std::string& value) {
    sqlite3_bind_int64(property.get(), 1, id);
    sqlite3_bind_text(property.get(), 2, name, -1, SQLITE_STATIC);
    bind_text(property, 3, value);
    database.step(property);
  };
  const auto put_member = [&](const char* group, std::int64_t id) {
    sqlite3_bind_text(member.get(), 1, group, -1, SQLITE_STATIC);
    sqlite3_bind_int64(member.get(), 2, id);
    database.step(member);
  };
  GeneratedSummary summary = generate_host_users(options, [&](const HostUser& user) {
    if (user.status == HostUser::Status::kDeleted) return;  // the board deletes the rows
    const auto id = static_cast<std::int64_t>(user.number);
    sqlite3_bind_int64(user_row.get(), 1, id);
    bind_text(user_row, 2, user.alias);
    database.step(user_row);
    put_property(id, "location", enigma_location(user.location));
    put_property(id, "account_status", std::to_string(account_status(user.status)));
    put_property(id, "login_count", std::to_string(user.calls));
    // Some numbers come back from the board's scripts as floating-point texts.
    put_property(id, "post_count",
                 std::to_string(user.messages) + (user.number % 10 == 0 ? ".0" : ""));
    put_property(id, "ul_total_count", std::to_string(user.uploads));
    put_property(id, "dl_total_count", std::to_string(user.downloads));
    if (user.last_call) {
      // Offset and milliseconds follow from the number alone: user 1234 gets entry 2, -420
      // minutes, and .234 seconds. A user without a last call has no such row at all.
      const int offset = kOffsets[user.number % std::size(kOffsets)];
      put_property(id, "last_login_timestamp",
                   iso_8601_text(*user.last_call, offset, static_cast<int>(user.number % 1000)));
    }
    if (user.number == 1) put_member("sysops", id);
    put_member("users", id);
  });
  // The journal mode cannot change inside a transaction, so COMMIT comes first. Write-ahead
  // logging is recorded in the file and holds for whoever opens it next.
  database.run("COMMIT; PRAGMA journal_mode=WAL;");
  // Deleted users were generated but got no rows, so they move to not_written: 100 users with 4
  // deleted become 96 users and 4 not written.
  summary.users -= summary.kinds->deleted;
  summary.kinds->not_written = summary.kinds->deleted;
  summary.kinds->deleted = 0;
  return summary;
}

}  // namespace

bool enigma_writable() { return true; }

GeneratedSummary write_enigma_file(const Options& options) {
  // This stands outside the try, so a refusal never reaches the clean-up that deletes the output.
  refuse_existing_output(options);
  if (options.force) delete_database_files(options.output);
  try {
    // Being local to the try block, the database is closed before the handler deletes its files.
    Database database(options.output);
    const GeneratedSummary summary = write_users(options, database);
    database.close();
    return summary;
  } catch (...) {
    // A Failure from the clean-up is dropped so that the caller gets the first error, the one that
    // explains what went wrong.
    try {
      delete_database_files(options.output);
    } catch (const Failure&) {
    }
    throw;
  }
}

}  // namespace marvol::tools
