#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/host_record.h"

// ENiGMA½'s users, "user.sqlite3": a table of users and one of their properties, one row per
// user and property, every value a text in UTF-8. The database is opened read-only with a busy
// timeout and read in one read transaction, so a running board, which keeps it in write-ahead-
// log mode, is neither blocked nor changed, and every batch sees the same moment. A user whose
// account_status is 0 (disabled) or 1 (inactive) is no caller; active (2) and locked (3) users
// count, and so does a user without the property. ENiGMA½ has no security level, so configuration
// line 4 screens no one.
namespace marvol::survey {

inline constexpr const char* kEnigmaUsersName = "user.sqlite3";
// The longest location the board keeps, in characters: its web API stores up to 64. The new-user
// form's limit (users.locationMax) is the sysop's; a text cut there reads as if typed whole.
inline constexpr std::size_t kEnigmaLocationWidth = 64;

// False when this marvol was built without SQLite: it then cannot read ENiGMA½'s users.
bool enigma_readable();

// One user as the database keeps him, numbers cast from their texts ("50.0" is 50).
struct EnigmaUser {
  std::int64_t id = 0;
  std::string location;  // UTF-8, as typed
  std::int64_t logins = 0;
  std::int64_t posts = 0;
  std::int64_t uploads = 0;    // ul_total_count: files
  std::int64_t downloads = 0;  // dl_total_count: files
  std::string last_login;      // ISO 8601 with an offset; empty for a user who never called
  std::optional<std::int64_t> account_status;
};

// The users of the database at path, opened read-only, held in one read transaction from
// opening to closing, and read in batches by user id, so that the memory needed is a batch's
// and 8 bytes for each 64 users (the ids a batch seeks to). Users are numbered from 1 in the
// order of their ids. A file that cannot be opened or read as such a database is a failure
// naming it and saying what SQLite said; so are tables the board does not make (a view, a table
// without the board's index by user) and anything but a regular file in the place of the
// database or of its -wal or -shm. The database of a board stopped cleanly (no -wal) is read as
// a file that does not change, needing no -wal or -shm; a read after it changed all the same
// (the board started and wrote it) is a failure saying so. A stop request ends any statement and
// any wait for the board's lock as the stop. read() and id_of() may be called on several threads
// at once; they take turns on the one connection.
class EnigmaDatabase {
 public:
  explicit EnigmaDatabase(const std::string& path);
  ~EnigmaDatabase();
  EnigmaDatabase(const EnigmaDatabase&) = delete;
  EnigmaDatabase& operator=(const EnigmaDatabase&) = delete;

  std::uint64_t user_count() const { return user_count_; }
  // Users first to first + count - 1 (within 1..user_count()) into users, which holds exactly
  // them afterwards.
  void read(std::uint64_t first, std::size_t count, std::vector<EnigmaUser>& users) const;
  // The id of user n (within 1..user_count()).
  std::int64_t id_of(std::uint64_t n) const;
  // The ids of the members of the board's group (user_group_member), in order, each once.
  std::vector<std::int64_t> ids_in_group(const std::string& group) const;
  // The ids of the users of these names (user_name, the letters A to Z in either case).
  std::vector<std::int64_t> ids_named(std::span<const std::string> names) const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::uint64_t user_count_ = 0;
};

// What the survey takes of a user. The location is converted to code page 437 into cp437
// (a character without a form there becomes "?"), and the record's location points to it.
HostRecord enigma_record(const EnigmaUser& user, std::string& cp437);

}  // namespace marvol::survey
