// Fuzzes the reading of an ENiGMA½ user.sqlite3, whatever its bytes or its schema: the database
// file (the input after the reading rules) is written to a scratch directory, or, with bit 2 of
// the first byte, made there by the SQL text the input holds instead (tables, views, indexes,
// triggers and rows of any shape; nothing that reaches another file), and read through the
// reader as a run reads it. A file that is no such database must be a failure with its reason,
// never anything else. One that opens gives at most the users a batch asks for, each then taken as
// the survey takes him (host_user_checks.h); and where SQLite finds the file intact, the same users
// read in batches of any size, all at once and by id, in the order of their ids. (SQLite reads a
// damaged file as far as it can: rows of one id twice, a table that gives other rows to a scan
// than to a search.) Bits 3 to 7 of the first byte give the batch size less one.
//
// The target changes no directory; its scratch directory is removed at exit.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "host_user_checks.h"
#include "hosts/enigma_database.h"
#include "platform/failure.h"

namespace fs = std::filesystem;

namespace {

using marvol::survey::EnigmaUser;

constexpr const char* kTarget = "enigma_users_fuzz";

// Users in one batch are read again by their ids; past these many a file's users are read but
// not compared, so that one input stays quick.
constexpr std::uint64_t kComparedUsers = 2000;

const fs::path& scratch_directory() {
  static const fs::path directory = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/marvol-fuzz-enigma-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code error;
      fs::remove_all(scratch_directory(), error);
    });
    return fs::path(pattern);
  }();
  return directory;
}

// Whether SQLite finds the database at path intact, asked on a connection of its own.
bool intact(const fs::path& path) {
  sqlite3* database = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(database, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
      const unsigned char* result = sqlite3_column_text(check, 0);
      ok = result != nullptr && std::string_view(reinterpret_cast<const char*>(result)) == "ok" &&
           sqlite3_step(check) == SQLITE_DONE;
    }
    sqlite3_finalize(check);
  }
  sqlite3_close_v2(database);
  return ok;
}

// What the SQL of an input may do: make and fill tables, views, indexes and triggers, gather
// statistics, and read;
// never reach another file (ATTACH, VACUUM INTO) or change how SQLite works (a PRAGMA).
int only_this_database(void*, int action, const char*, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:
    case SQLITE_REINDEX:  // part of making an index
    case SQLITE_ANALYZE:  // statistics that steer SQLite's plans
      return SQLITE_OK;
    default:
      return SQLITE_DENY;
  }
}

// Makes the database at path with sql, as far as its statements go; SQL that would run on for
// ever is stopped.
void make_database(const fs::path& path, std::string_view sql) {
  sqlite3* database = nullptr;
  if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) == SQLITE_OK) {
    // No sync and the rollback journal in memory: the file is made for one read.
    sqlite3_exec(database, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY", nullptr, nullptr,
                 nullptr);
    sqlite3_limit(database, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_set_authorizer(database, only_this_database, nullptr);
    int steps = 0;
    sqlite3_progress_handler(
        database, 1000, [](void* count) { return ++*static_cast<int*>(count) > 1000 ? 1 : 0; },
        &steps);
    const std::string text(sql);  // ends in a NUL
    sqlite3_exec(database, text.c_str(), nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(database);
}

bool same_user(const EnigmaUser& a, const EnigmaUser& b) {
  return a.id == b.id && a.location == b.location && a.logins == b.logins && a.posts == b.posts &&
         a.uploads == b.uploads && a.downloads == b.downloads && a.last_login == b.last_login &&
         a.account_status == b.account_status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const marvol::fuzz::HostInput input = marvol::fuzz::host_input(data, size);
  const fs::path& directory = scratch_directory();
  std::error_code error;
  for (const char* leftover : {"user.sqlite3-wal", "user.sqlite3-shm", "user.sqlite3-journal"}) {
    fs::remove(directory / leftover, error);
  }
  const fs::path path = directory / marvol::survey::kEnigmaUsersName;
  const bool from_sql = (input.choice & 1) != 0;
  if (from_sql) {
    fs::remove(path, error);
    make_database(path, input.bytes);
  } else {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(input.bytes.data(), static_cast<std::streamsize>(input.bytes.size()));
    if (!out) std::abort();
  }
  const bool checked = intact(path);
  const std::size_t batch_size = 1 + (input.choice >> 1);
  std::vector<EnigmaUser> in_batches;
  std::vector<EnigmaUser> at_once;
  std::uint64_t count = 0;
  try {
    const marvol::survey::EnigmaDatabase database(path.string());
    count = database.user_count();
    std::vector<EnigmaUser> batch;
    for (std::uint64_t first = 1; first <= count && first <= kComparedUsers; first += batch_size) {
      database.read(first, batch_size, batch);
      const std::uint64_t expected = std::min<std::uint64_t>(batch_size, count - first + 1);
      if (batch.size() > expected || (checked && batch.size() != expected)) {
        marvol::fuzz::host_check_failed(kTarget, "a batch of another size", input.bytes);
      }
      for (std::size_t i = 0; checked && i < batch.size(); ++i) {
        if (database.id_of(first + i) != batch[i].id) {
          marvol::fuzz::host_check_failed(kTarget, "a user's id is not his number's", input.bytes);
        }
      }
      in_batches.insert(in_batches.end(), batch.begin(), batch.end());
    }
    if (count > 0 && count <= kComparedUsers) database.read(1, count, at_once);
  } catch (const marvol::Failure& failure) {
    if (*failure.what() == '\0') marvol::fuzz::host_check_failed(kTarget, "no reason", input.bytes);
    return 0;
  }
  for (std::size_t i = 1; checked && i < in_batches.size(); ++i) {
    if (in_batches[i - 1].id >= in_batches[i].id) {
      marvol::fuzz::host_check_failed(kTarget, "users not in the order of their ids", input.bytes);
    }
  }
  if (checked && count <= kComparedUsers) {
    if (at_once.size() != in_batches.size()) {
      marvol::fuzz::host_check_failed(kTarget, "all at once, other users than in batches",
                                      input.bytes);
    }
    for (std::size_t i = 0; i < at_once.size(); ++i) {
      if (!same_user(at_once[i], in_batches[i])) {
        marvol::fuzz::host_check_failed(kTarget, "a user read otherwise in batches", input.bytes);
      }
    }
  }
  std::string cp437;
  for (const EnigmaUser& user : in_batches) {
    const marvol::survey::HostRecord record = marvol::survey::enigma_record(user, cp437);
    marvol::fuzz::check_host_user(kTarget, record, cp437, input.bytes, input.rules,
                                  {.location = marvol::survey::kEnigmaLocationWidth});
  }
  return 0;
}
