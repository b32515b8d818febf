#include <sqlite3.h>

#include <stdexcept>

#include "hosts/testing/host_files.h"

namespace marvol::survey::testing {
namespace {

void run_sql(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(sql + ": " + why);
  }
}

}  // namespace

struct EnigmaWriter::Connection {
  sqlite3* db = nullptr;
};

EnigmaWriter::EnigmaWriter(const std::string& path) : connection_(new Connection) {
  if (sqlite3_open(path.c_str(), &connection_->db) != SQLITE_OK) {
    sqlite3_close(connection_->db);
    delete connection_;
    throw std::runtime_error("cannot open " + path);
  }
}

EnigmaWriter::~EnigmaWriter() {
  sqlite3_close(connection_->db);  // a transaction still open is rolled back
  delete connection_;
}

void EnigmaWriter::begin_write(const std::string& sql) {
  run_sql(connection_->db, "BEGIN IMMEDIATE");
  run_sql(connection_->db, sql);
}

void EnigmaWriter::run(const std::string& sql) { run_sql(connection_->db, sql); }

void write_enigma_database(const std::string& path, const std::vector<EnigmaRow>& users) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot make " + path);
  const auto run = [db](const std::string& sql) { run_sql(db, sql); };
  const auto quoted = [](const std::string& text) {
    std::string sql = "'";
    for (const char c : text) sql += c == '\'' ? std::string("''") : std::string(1, c);
    return sql + "'";
  };
  try {
    run("PRAGMA journal_mode=WAL");
    run("CREATE TABLE user (id INTEGER PRIMARY KEY, user_name VARCHAR NOT NULL UNIQUE)");
    run("CREATE TABLE user_property (user_id INTEGER NOT NULL, prop_name VARCHAR NOT NULL,"
        " prop_value VARCHAR, UNIQUE(user_id, prop_name) ON CONFLICT REPLACE)");
    run("CREATE TABLE user_group_member (group_name VARCHAR NOT NULL, user_id INTEGER NOT NULL)");
    run("BEGIN");
    for (const EnigmaRow& user : users) {
      const std::string id = std::to_string(user.id);
      run("INSERT INTO user VALUES (" + id + ", 'user" + id + "')");
      for (const auto& [name, value] : user.properties) {
        run("INSERT INTO user_property VALUES (" + id + ", " + quoted(name) + ", " + quoted(value) +
            ")");
      }
    }
    run("COMMIT");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
}

}  // namespace marvol::survey::testing
