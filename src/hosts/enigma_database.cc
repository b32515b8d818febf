#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "hosts/enigma_database.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/stop_signals.h"

namespace marvol::survey {
namespace {

// How long a read waits for a board that holds a write lock (a database not in write-ahead-log
// mode, or one being checkpointed), in milliseconds, and in steps of how long, after each of
// which a stop request ends the wait.
constexpr int kBusyTimeout = 10'000;
constexpr int kBusyStep = 10;

// How many of SQLite's steps (virtual machine instructions) it takes between two looks at a
// stop request: a few microseconds' work.
constexpr int kStepsBetweenLooks = 10'000;

// The id of every kSeekUsers-th user is kept when the database is opened, so that a batch
// starts with one seek to its first user's id (at most kSeekUsers - 1 users stepped over): 8
// bytes for each 64 users.
constexpr std::uint64_t kSeekUsers = 64;

// The tables read: real tables, not views (a view may never end, as a recursive one) nor virtual
// tables, the names compared as SQLite compares them.
constexpr const char* kTablesQuery =
    "SELECT lower(name), type, sql LIKE 'CREATE VIRTUAL%' FROM sqlite_master "
    "WHERE lower(name) IN ('user', 'user_property')";
// The users and their properties from an id on, each in the order of the ids; a batch steps
// both side by side. The properties are found through the table's index of (user_id,
// prop_name), and each property row's value is read: asking SQLite to pick the wanted names
// (prop_name IN (...), or the names' values aggregated per user) is slower (docs/performance.md).
constexpr const char* kIdsQuery = "SELECT id FROM user ORDER BY id";
constexpr const char* kUsersQuery = "SELECT id FROM user WHERE id >= ?1 ORDER BY id";
constexpr const char* kPropertiesQuery =
    "SELECT user_id, prop_name, prop_value FROM user_property WHERE user_id >= ?1 "
    "ORDER BY user_id";
// The members of a group (--exclude-group), each id once.
constexpr const char* kGroupQuery =
    "SELECT DISTINCT user_id FROM user_group_member WHERE group_name = ?1 ORDER BY user_id";
// The users of a name (--exclude-user).
constexpr const char* kNameQuery = "SELECT id FROM user WHERE user_name = ?1 COLLATE NOCASE";
// A user's id by his place from an id kept.
constexpr const char* kIdQuery = "SELECT id FROM user WHERE id >= ?1 ORDER BY id LIMIT 1 OFFSET ?2";

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

std::string_view text_of(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text),
          static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// A value as CAST(CAST(value AS REAL) AS INTEGER) gives it ("50.0" is 50, "1e3" is 1000, a
// text that is no number 0): SQLite's own reading of the text as a real, then its rule for a
// real as an integer, which saturates at the ends of 64 bits.
std::int64_t integer_of(sqlite3_stmt* statement, int column) {
  const double real = sqlite3_column_double(statement, column);
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  if (real <= static_cast<double>(kLeast)) return kLeast;
  if (real >= static_cast<double>(kMost)) return kMost;
  if (std::isnan(real)) return kLeast;
  return static_cast<std::int64_t>(real);
}

// The properties read, each into a text or a number of the user, or his account status. A
// property the database holds twice for a user (it keeps one) gives its largest value, as
// MAX() would.
struct PropertyName {
  std::string_view name;
  std::string EnigmaUser::*text = nullptr;
  std::int64_t EnigmaUser::*number = nullptr;  // neither: the account status
};
constexpr PropertyName kProperties[] = {
    {"location", &EnigmaUser::location},
    {"login_count", nullptr, &EnigmaUser::logins},
    {"post_count", nullptr, &EnigmaUser::posts},
    {"ul_total_count", nullptr, &EnigmaUser::uploads},
    {"dl_total_count", nullptr, &EnigmaUser::downloads},
    {"last_login_timestamp", &EnigmaUser::last_login},
    {"account_status"},
};

// Which of them a user had so far in a batch.
using Seen = std::array<bool, std::size(kProperties)>;

// The property on the statement's current row into user. A NULL value is no value.
void take_property(sqlite3_stmt* row, EnigmaUser& user, Seen& seen) {
  if (sqlite3_column_type(row, 2) == SQLITE_NULL) return;
  const std::string_view name = text_of(row, 1);
  for (std::size_t p = 0; p < std::size(kProperties); ++p) {
    const PropertyName& known = kProperties[p];
    if (name != known.name) continue;
    if (known.text != nullptr) {
      std::string& text = user.*known.text;
      const std::string_view value = text_of(row, 2);
      if (!seen[p] || value > text) text.assign(value);
    } else {
      const std::int64_t value = integer_of(row, 2);
      std::optional<std::int64_t>& status = user.account_status;
      std::int64_t& number = known.number != nullptr ? user.*known.number
                             : status                ? *status
                                                     : status.emplace();
      if (!seen[p] || value > number) number = value;
    }
    seen[p] = true;
    return;
  }
}

// SQLite opens the database and the files beside it by name itself: its open is made the one that
// refuses a FIFO or a device in their place (platform::regular_file_open_call()), which SQLite's
// own would wait on for ever, deaf to a stop request. Once, before the first database is opened.
void open_regular_files_only() {
  static std::once_flag once;
  std::call_once(once, [] {
    const platform::OpenCall call = platform::regular_file_open_call();
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    if (call == nullptr || system == nullptr || system->iVersion < 3) return;
    system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(call));
  });
}

// Whether the database is in write-ahead-log mode (its header's read version 2, which is what
// makes SQLite read it through a log, whatever the write version says) with no log beside it:
// no connection has it open, since every connection keeps the log there until the last one,
// closing, folds it into the database. The board is stopped, and the file is as it left it for
// as long as it does not start again. A file cut short after the read version, or otherwise
// damaged, is taken so too: SQLite would make the -wal and -shm to find that out.
bool stopped_cleanly(const platform::File& file, const std::string& path) {
  constexpr std::size_t kReadVersion = 19;
  constexpr char kWriteAheadLog = 2;
  std::array<char, kReadVersion + 1> header{};
  return file.read_at(0, header.data(), header.size()) == header.size() &&
         header[kReadVersion] == kWriteAheadLog &&
         platform::path_kind(path + "-wal") == platform::PathKind::kMissing;
}

// The database at path as a URI that tells SQLite the file does not change while it is read:
// it then opens no -wal or -shm and takes no lock, so it needs no directory it may write.
std::string unchanging_uri(const std::string& path) {
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      constexpr const char* kHex = "0123456789abcdef";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[c & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

int stop_requested(void*) { return platform::StopSignals::requested() ? 1 : 0; }

// SQLite's busy timeout, but ended by a stop request.
int wait_unless_stopped(void*, int waits) {
  if (platform::StopSignals::requested() || waits >= kBusyTimeout / kBusyStep) return 0;
  sqlite3_sleep(kBusyStep);
  return 1;
}

}  // namespace

struct EnigmaDatabase::Connection {
  std::string path;
  platform::File file;  // the database read as unchanging, to tell whether it changes
  // Set where the database is read as a file that does not change: its stamp at opening, which
  // every read checks afterwards.
  std::optional<platform::File::Stamp> unchanging;
  std::unique_ptr<sqlite3, CloseDatabase> database;
  Statement users;
  Statement properties;
  Statement id;
  std::vector<std::int64_t> seek_ids;  // the id of user k * kSeekUsers + 1
  std::mutex turn;                     // one thread at a time on the connection

  // What SQLite said of the last call that failed, with the system's error where one was the
  // cause ("Too many open files"), and what stands in the place of a file SQLite opens beside
  // the database, if it is no regular file. A call that failed once a stop request came (which
  // interrupts a statement, and ends a wait for the board) is the stop.
  Failure failure(const std::string& doing) const {
    platform::stop_if_asked();
    sqlite3* db = database.get();
    if (db == nullptr) return Failure(path + ": " + doing + ": out of memory");
    if (std::string beside = not_regular_beside(); !beside.empty()) return Failure(beside);
    const int code = sqlite3_extended_errcode(db);
    const std::string said =
        std::string(sqlite3_errmsg(db)) + " (SQLite code " + std::to_string(code) + ")";
    const int primary = code & 0xff;
    const int system = sqlite3_system_errno(db);
    if ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) && system != 0) {
      return Failure(platform::system_error_reason(path, doing, system) + "; SQLite: " + said);
    }
    return Failure(path + ": " + doing + ": " + said);
  }
  // The reason a file SQLite opens beside the database is refused, "" when none is.
  std::string not_regular_beside() const {
    const struct {
      const char* suffix;
      const char* what;
    } besides[] = {{"-wal", "write-ahead log"},
                   {"-shm", "shared-memory index"},
                   {"-journal", "rollback journal"}};
    for (const auto& beside : besides) {
      const std::string reason = platform::not_regular_file_reason(path + beside.suffix);
      if (!reason.empty()) return reason + " (the database's " + beside.what + ")";
    }
    return "";
  }
  // A board that started while the database was read as unchanging, and has written it since,
  // may have changed what was read: the read is not of one moment.
  void check_unchanged() const {
    if (unchanging && file.stamp() != *unchanging) {
      throw Failure(path +
                    ": changed while it was read (the board started and wrote it): run marvol "
                    "again");
    }
  }
  void run(const char* sql) const {
    if (sqlite3_exec(database.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw failure(std::string("cannot run ") + sql);
    }
  }
  Failure not_enigma(const std::string& why) const {
    return Failure(path + ": is not an ENiGMA\u00bd user database: " + why);
  }
  // A statement that SQLite cannot prepare over the tables checked lacks a column ENiGMA½ makes.
  Statement prepare(const char* sql) const {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database.get(), sql, -1, &prepared, nullptr) != SQLITE_OK) {
      sqlite3_finalize(prepared);
      if (sqlite3_errcode(database.get()) == SQLITE_ERROR) {
        throw not_enigma(std::string(sqlite3_errmsg(database.get())));
      }
      throw failure("cannot be read");
    }
    return Statement(prepared);
  }
  // Steps a statement: true for a row, false at its end.
  bool step(sqlite3_stmt* statement, const char* doing = "cannot read its users") const {
    const int step = sqlite3_step(statement);
    if (step == SQLITE_ROW) return true;
    if (step == SQLITE_DONE) return false;
    throw failure(doing);
  }
  // Whether SQLite reads sql through an index in the order asked, sorting nothing: a full scan,
  // or a sort, would take each batch time for the whole table, and the run the square of it.
  bool searched_in_order(const char* sql) const {
    const Statement plan = prepare((std::string("EXPLAIN QUERY PLAN ") + sql).c_str());
    bool searched = false;
    while (step(plan.get(), "cannot be read")) {
      const std::string_view detail = text_of(plan.get(), 3);
      if (!detail.starts_with("SEARCH") || detail.find("TEMP B-TREE") != std::string_view::npos) {
        return false;
      }
      searched = true;
    }
    return searched;
  }
  // The tables user and user_property as ENiGMA½ makes them, each a table with the index by
  // user that a batch is read through (the primary key id, UNIQUE(user_id, prop_name)).
  void check_tables() const {
    const Statement tables = prepare(kTablesQuery);
    bool has_users = false;
    bool has_properties = false;
    while (step(tables.get(), "cannot be read")) {
      const std::string name(text_of(tables.get(), 0));
      const std::string_view type = text_of(tables.get(), 1);
      if (type != "table") throw not_enigma(name + " is a " + std::string(type) + ", not a table");
      if (sqlite3_column_int(tables.get(), 2) != 0) {
        throw not_enigma(name + " is a virtual table, not a table");
      }
      (name == "user" ? has_users : has_properties) = true;
    }
    if (!has_users || !has_properties) {
      const char* missing = has_users        ? "user_property"
                            : has_properties ? "user"
                                             : "user or user_property";
      throw not_enigma(std::string("it has no table ") + missing);
    }
    if (!searched_in_order(kUsersQuery)) {
      throw not_enigma("its table user has no index by id (ENiGMA\u00bd's INTEGER PRIMARY KEY)");
    }
    if (!searched_in_order(kPropertiesQuery)) {
      throw not_enigma(
          "its table user_property has no index by user_id (ENiGMA\u00bd's UNIQUE(user_id, "
          "prop_name)), without which reading it takes time growing with the square of its "
          "users");
    }
  }
  // Binds the statement's parameters afresh.
  void start(sqlite3_stmt* statement, std::int64_t from_id, std::int64_t offset = -1) const {
    sqlite3_reset(statement);
    sqlite3_bind_int64(statement, 1, from_id);
    if (offset >= 0) sqlite3_bind_int64(statement, 2, offset);
  }
};

EnigmaDatabase::EnigmaDatabase(const std::string& path) : connection_(new Connection) {
  Connection& c = *connection_;
  c.path = path;
  // A regular file, reached through links only where each is the running user's or root's, as
  // every users file; and so are the -wal, -shm and -journal beside it, if there: SQLite never
  // follows a link there, and a FIFO would hold its open for ever.
  {
    platform::File file(path, platform::OpenMode::kRead, platform::Links::kFollowOwn);
    if (const std::string beside = c.not_regular_beside(); !beside.empty()) throw Failure(beside);
    // A board stopped cleanly left no -wal or -shm, and SQLite would make both (as the running
    // account, in the board's directory, which it may not write) to read the database as one
    // that changes. It is read as unchanging instead, each read checking that it did not
    // change, and the file kept open to tell. Otherwise it is closed: SQLite keeps three open.
    if (stopped_cleanly(file, path)) {
      c.unchanging = file.stamp();
      c.file = std::move(file);
    }
  }
  open_regular_files_only();
  sqlite3* opened = nullptr;
  // Read-only, never created, and no link followed at the last step: the host's file is only
  // ever read. The connection takes no lock of its own for each call: the threads take turns
  // on it (Connection::turn), which is faster (docs/performance.md).
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX |
                    (c.unchanging ? SQLITE_OPEN_URI : 0);
  const std::string name = c.unchanging ? unchanging_uri(path) : path;
  const int opening = sqlite3_open_v2(name.c_str(), &opened, flags, nullptr);
  c.database.reset(opened);
  if (opening != SQLITE_OK) throw c.failure("cannot be opened as an ENiGMA\u00bd user database");
  // A stop request ends a wait for the board, and any statement, within milliseconds.
  sqlite3_busy_handler(c.database.get(), wait_unless_stopped, nullptr);
  sqlite3_progress_handler(c.database.get(), kStepsBetweenLooks, stop_requested, nullptr);
  // One read transaction: every user as of one moment, however the board writes meanwhile. It
  // ends when the connection closes.
  c.run("BEGIN");
  c.check_tables();
  const Statement ids = c.prepare(kIdsQuery);
  c.users = c.prepare(kUsersQuery);
  c.properties = c.prepare(kPropertiesQuery);
  c.id = c.prepare(kIdQuery);
  std::int64_t previous_id = 0;
  while (c.step(ids.get())) {
    // ENiGMA½'s ids are its INTEGER PRIMARY KEY: whole numbers, each once. A user table of
    // other ids, which an index by id lets through, would be read short (a NULL id) or with
    // users merged (2.5 and 2.7 both read as 2).
    if (sqlite3_column_type(ids.get(), 0) != SQLITE_INTEGER) {
      throw c.not_enigma(
          "its table user holds an id that is no whole number (ENiGMA\u00bd's INTEGER PRIMARY "
          "KEY)");
    }
    const std::int64_t id = sqlite3_column_int64(ids.get(), 0);
    if (user_count_ > 0 && id == previous_id) {
      throw c.not_enigma("its table user holds the id " + std::to_string(id) +
                         " twice (ENiGMA\u00bd's INTEGER PRIMARY KEY)");
    }
    previous_id = id;
    if (user_count_ % kSeekUsers == 0) c.seek_ids.push_back(id);
    ++user_count_;
  }
  c.check_unchanged();
}

EnigmaDatabase::~EnigmaDatabase() {
  if (connection_->database) {
    // Statements first, then the read transaction ends: nothing was written.
    connection_->users.reset();
    connection_->properties.reset();
    connection_->id.reset();
    sqlite3_exec(connection_->database.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

std::vector<std::int64_t> EnigmaDatabase::ids_in_group(const std::string& group) const {
  Connection& c = *connection_;
  const std::lock_guard<std::mutex> lock(c.turn);
  const Statement members = c.prepare(kGroupQuery);
  sqlite3_bind_text(members.get(), 1, group.data(), static_cast<int>(group.size()),
                    SQLITE_TRANSIENT);
  std::vector<std::int64_t> ids;
  while (c.step(members.get(), "cannot read its groups")) {
    ids.push_back(sqlite3_column_int64(members.get(), 0));
  }
  return ids;
}

std::vector<std::int64_t> EnigmaDatabase::ids_named(std::span<const std::string> names) const {
  Connection& c = *connection_;
  const std::lock_guard<std::mutex> lock(c.turn);
  const Statement named = c.prepare(kNameQuery);
  std::vector<std::int64_t> ids;
  for (const std::string& name : names) {
    sqlite3_reset(named.get());
    sqlite3_bind_text(named.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    while (c.step(named.get(), "cannot read its users' names")) {
      ids.push_back(sqlite3_column_int64(named.get(), 0));
    }
  }
  return ids;
}

void EnigmaDatabase::read(std::uint64_t first, std::size_t count,
                          std::vector<EnigmaUser>& users) const {
  users.clear();
  if (count == 0 || first < 1 || first > user_count_) return;
  Connection& c = *connection_;
  const std::lock_guard<std::mutex> lock(c.turn);
  const std::int64_t from_id = c.seek_ids[(first - 1) / kSeekUsers];
  std::uint64_t skip = (first - 1) % kSeekUsers;
  c.start(c.users.get(), from_id);
  c.start(c.properties.get(), from_id);
  bool property = c.step(c.properties.get());
  while (users.size() < count && c.step(c.users.get())) {
    const std::int64_t id = sqlite3_column_int64(c.users.get(), 0);
    // The properties of ids without a user, and of users stepped over, are passed.
    while (property && sqlite3_column_int64(c.properties.get(), 0) < id) {
      property = c.step(c.properties.get());
    }
    const bool taken = skip == 0;
    if (!taken) --skip;
    EnigmaUser* user = nullptr;
    if (taken) {
      user = &users.emplace_back();
      user->id = id;
    }
    Seen seen{};
    for (; property && sqlite3_column_int64(c.properties.get(), 0) == id;
         property = c.step(c.properties.get())) {
      if (user != nullptr) take_property(c.properties.get(), *user, seen);
    }
  }
  sqlite3_reset(c.users.get());
  sqlite3_reset(c.properties.get());
  c.check_unchanged();
}

std::int64_t EnigmaDatabase::id_of(std::uint64_t n) const {
  if (n < 1 || n > user_count_) return 0;
  Connection& c = *connection_;
  const std::lock_guard<std::mutex> lock(c.turn);
  c.start(c.id.get(), c.seek_ids[(n - 1) / kSeekUsers],
          static_cast<std::int64_t>((n - 1) % kSeekUsers));
  const std::int64_t id = c.step(c.id.get()) ? sqlite3_column_int64(c.id.get(), 0) : 0;
  sqlite3_reset(c.id.get());
  return id;
}

bool enigma_readable() { return true; }

}  // namespace marvol::survey
