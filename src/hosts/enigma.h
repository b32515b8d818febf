#pragma once

#include <optional>
#include <string>

#include "hosts/enigma_database.h"
#include "hosts/enigma_writer.h"
#include "hosts/host.h"

namespace marvol::survey {

// ENiGMA½'s row of the host table: its database, read where this marvol has SQLite.
extern const Host kEnigmaHost;

// The location of an ENiGMA½ user cut to the characters (not bytes) of UTF-8 the board keeps
// (kEnigmaLocationWidth).
std::string enigma_location(const std::string& utf8);

// The rows the board keeps of user (his location, account status, figures and last login, every
// value a text; the first user a sysop, every user in "users"), or none for a deleted user,
// whose rows the board deletes.
std::optional<EnigmaRow> enigma_row(const HostUser& user);

}  // namespace marvol::survey
