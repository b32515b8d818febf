#pragma once

#include <string>

#include "generator.h"
#include "host_users.h"
#include "options.h"

namespace marvol::tools {

// False when make-users was built without SQLite: it then cannot write ENiGMA½'s database.
bool enigma_writable();

// The location of an ENiGMA½ user cut to the characters (not bytes) of UTF-8 the board keeps
// (survey::kEnigmaLocationWidth).
std::string enigma_location(const std::string& utf8);

// Writes ENiGMA½'s user database to options.output: the tables user, user_property (one row per
// user and property, every value a text) and user_group_member (the first user in "sysops",
// every user in "users"), in write-ahead-log mode as a running board keeps it. A deleted user
// has no rows. An existing file is replaced only with options.force; after a failure no file
// is left.
GeneratedSummary write_enigma_file(const Options& options);

}  // namespace marvol::tools
