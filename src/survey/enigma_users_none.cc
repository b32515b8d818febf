#include "platform/failure.h"
#include "survey/enigma_users.h"

// Built without SQLite: ENiGMA½'s users cannot be read.
namespace marvol::survey {

bool enigma_readable() { return false; }

std::vector<EnigmaUser> read_enigma_users(const std::string& path) {
  throw Failure(path + ": this marvol was built without SQLite, so it cannot read ENiGMA½'s users");
}

}  // namespace marvol::survey
