/*
 * Fills a new SQLite file through three prepared INSERT statements inside one long transaction.
 * The constructor opens the file, begins the transaction, creates the tables and prepares the
 * statements; add() and add_property() bind values and step them. finish() must come last and
 * once: it drops the statements, commits and closes, so nothing can be added after it. What SQLite
 * refuses in opening, preparing, stepping or closing becomes a Failure built by Connection.
 */
#include "hosts/enigma_writer.h"

#include <sqlite3.h>

#include "platform/failure.h"

namespace marvol::survey {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL, UNIQUE(user_name));
CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL,
  prop_value VARCHAR, UNIQUE(user_id, prop_name),
  FOREIGN KEY(user_id) REFERENCES user(id) ON DELETE CASCADE);
CREATE TABLE user_group_member (group_name VARCHAR NOT NULL, user_id INTEGER NOT NULL,
  UNIQUE(group_name, user_id));
)";

struct CloseDatabase {
  void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// SQLITE_TRANSIENT has SQLite copy the text during the call, so a temporary such as the made-up
// name in add() may be gone before the statement is stepped.
void bind_text(const Statement& statement, int column, std::string_view text) {
  sqlite3_bind_text(statement.get(), column, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

}  // namespace

struct EnigmaDatabaseWriter::Connection {
  std::string path;
  // Declared before the statements and so destroyed after them: they are finalized while their
  // connection is still open.
  std::unique_ptr<sqlite3, CloseDatabase> database;
  Statement user;
  Statement property;
  Statement member;

  Failure failure(const std::string& doing) const {
    // SQLite gives no handle only when it could not allocate one, and then there is no message to
    // ask for.
    const char* why = database ? sqlite3_errmsg(database.get()) : "out of memory";
    return Failure(path + ": " + doing + ": " + why);
  }

  void run(const char* sql) const {
    if (sqlite3_exec(database.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw failure("cannot write");
    }
  }

  Statement prepare(const char* sql) const {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database.get(), sql, -1, &prepared, nullptr) != SQLITE_OK) {
      throw failure("cannot write");
    }
    return Statement(prepared);
  }

  // Runs statement with its bound values once and makes it ready for the next.
  void step(const Statement& statement) const {
    if (sqlite3_step(statement.get()) != SQLITE_DONE) throw failure("cannot write");
    // A reset keeps the bound values, so callers bind every parameter again before each step.
    sqlite3_reset(statement.get());
  }
};

EnigmaDatabaseWriter::EnigmaDatabaseWriter(const std::string& path)
    : connection_(std::make_unique<Connection>()) {
  Connection& c = *connection_;
  c.path = path;
  sqlite3* opened = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  const int opening = sqlite3_open_v2(path.c_str(), &opened, flags, nullptr);
  // Owned before the result is checked: a failed open usually still yields a handle, which holds
  // the message and must be closed.
  c.database.reset(opened);
  if (opening != SQLITE_OK) throw c.failure("cannot create");
  c.run("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;");
  // The tables must exist before the INSERTs are prepared, since preparing looks up their names.
  c.run(kSchema);
  c.user = c.prepare("INSERT INTO user (id, user_name) VALUES (?, ?)");
  c.property =
      c.prepare("INSERT INTO user_property (user_id, prop_name, prop_value) VALUES (?, ?, ?)");
  c.member = c.prepare("INSERT INTO user_group_member (group_name, user_id) VALUES (?, ?)");
}

EnigmaDatabaseWriter::~EnigmaDatabaseWriter() = default;

void EnigmaDatabaseWriter::add(const EnigmaRow& row) {
  const Connection& c = *connection_;
  sqlite3_bind_int64(c.user.get(), 1, row.id);
  // A nameless row with id 7 is stored as "user7"; a name or id already present fails at the step,
  // both being unique.
  bind_text(c.user, 2, row.user_name.empty() ? "user" + std::to_string(row.id) : row.user_name);
  c.step(c.user);
  for (const auto& [name, value] : row.properties) add_property(row.id, name, value);
  for (const std::string& group : row.groups) {
    bind_text(c.member, 1, group);
    sqlite3_bind_int64(c.member.get(), 2, row.id);
    c.step(c.member);
  }
}

void EnigmaDatabaseWriter::add_property(std::int64_t id, std::string_view name,
                                        std::string_view value) {
  const Connection& c = *connection_;
  sqlite3_bind_int64(c.property.get(), 1, id);
  bind_text(c.property, 2, name);
  bind_text(c.property, 3, value);
  c.step(c.property);
}

void EnigmaDatabaseWriter::finish() {
  Connection& c = *connection_;
  // sqlite3_close() refuses a connection that still has statements, so they are finalized first.
  c.user.reset();
  c.property.reset();
  c.member.reset();
  // Write-ahead logging cannot be entered within a transaction, hence COMMIT first.
  c.run("COMMIT; PRAGMA journal_mode=WAL;");
  if (sqlite3_close(c.database.get()) != SQLITE_OK) throw c.failure("cannot close");
  static_cast<void>(c.database.release());  // closed above
}

}  // namespace marvol::survey
