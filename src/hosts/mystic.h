#pragma once

#include <string>

#include "hosts/host.h"
#include "hosts/host_record.h"
#include "hosts/host_user.h"
#include "hosts/mystic_layout.h"

// Mystic's users, "users.dat" in its data path: packed little-endian records of its RecUser
// type, user n at (n - 1) x the record's size. Mystic 1.10's layout is built in; a later
// version's comes from the declarations its install ships (docs/records.112, beside the data
// path). Texts are Pascal strings of code page 437; a last call is the board's local clock time,
// DOS-packed. A deleted user, another board's QWK network account and a user the sysop keeps
// out of the caller statistics ("no last call") are no callers; for them only the flags are
// read. A locked-out user still counts.
namespace marvol::survey {

inline constexpr const char* kMysticUsersName = "users.dat";

// The user in a record of layout: into the whole of user.
void read_mystic_record(const char* record, const MysticLayout& layout, HostRecord& user);

// User user as a record of layout: his flags from his status (inactive: kept out of the caller
// statistics), his location and telephone (HomePhone) as Pascal strings in code page 437 cut to
// their fields, downloads in 16 bits as Mystic wraps them, the last call as the clock time in
// UTC, DOS-packed. Only the fields of layout are written: the bytes past a text's length, and
// every other byte, stay as record held them (as in Mystic's own record buffer, where an
// earlier, longer text is left past a shorter one).
void encode_mystic_record(const HostUser& user, const MysticLayout& layout, char* record);

// The layout the Pascal declarations in the file at path give RecUser (mystic_layout_from()).
// Throws a Failure naming the file for one that cannot be read or laid out.
MysticLayout mystic_layout_from_file(const std::string& path);

// What the sysop said of the board's version, where mystic.dat cannot say it.
struct MysticChoice {
  std::string records = {};  // --mystic-records: the declarations to lay the file out by
  std::string version = {};  // --mystic-version: "1.10" for the built-in layout
};

// The layout of the users file in users_directory (configuration line 2, Mystic's data path):
// from choice.records when given; else by the version (choice.version, or the one at the start
// of mystic.dat in the directory above): 1.10's built in, any other from ../docs/records.112.
// Throws a Failure saying where it looked when neither the version nor the declarations are
// there, or the declarations cannot be laid out.
MysticLayout mystic_layout_for(const std::string& users_directory, const MysticChoice& choice);

// Mystic's row of the host table.
extern const Host kMysticHost;

}  // namespace marvol::survey
