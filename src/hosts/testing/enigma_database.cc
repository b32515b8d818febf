/*
 * Runs SQL over a SQLite connection that lives as long as its EnigmaWriter, each failed statement
 * thrown as a runtime_error with its text and SQLite's reason.
 */
#include <sqlite3.h>

#include <stdexcept>

#include "hosts/testing/host_files.h"

namespace marvol::survey::testing {
namespace {

void run_sql(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // Copied first, as the next line frees SQLite's buffer.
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
    // A failed open usually still leaves a handle to close, and no destructor runs after a
    // constructor throws.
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

}  // namespace marvol::survey::testing
