/*
 * Supplies the class's members for linking, but the constructor always throws, so no object ever
 * exists to call the others on.
 */
#include "hosts/enigma_database.h"
#include "platform/failure.h"

// Built without SQLite: ENiGMA½'s users cannot be read.
namespace marvol::survey {

// Empty yet complete, because unique_ptr's deleter needs a complete type in the constructor and
// destructor below.
struct EnigmaDatabase::Connection {};

EnigmaDatabase::EnigmaDatabase(const std::string& path) {
  throw Failure(path + ": this marvol was built without SQLite, so it cannot read ENiGMA½'s users");
}

EnigmaDatabase::~EnigmaDatabase() = default;

void EnigmaDatabase::read(std::uint64_t, std::size_t, std::vector<EnigmaUser>& users) const {
  users.clear();
}

std::int64_t EnigmaDatabase::id_of(std::uint64_t) const { return 0; }

std::vector<std::int64_t> EnigmaDatabase::ids_in_group(const std::string&) const { return {}; }

std::vector<std::int64_t> EnigmaDatabase::ids_named(std::span<const std::string>) const {
  return {};
}

// Tells a caller beforehand, without catching the constructor's Failure.
bool enigma_readable() { return false; }

}  // namespace marvol::survey
