#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace marvol::survey {

// One user as a host's writer takes him (make-users, the tests), before he is written in the
// host's own form: what the hosts' files say of a caller, each host keeping what it has room for.
struct HostUser {
  enum class Status {
    kActive,
    kDeleted,  // Synchronet and WWIV keep the record; ENiGMA½ keeps no row
    kInactive,
    kNetwork,   // Synchronet: another board's network account (restriction Q)
    kDisabled,  // ENiGMA½'s account_status 0
    kLocked,    // ENiGMA½'s account_status 3: still a caller
  };
  std::uint64_t number = 0;  // from 1
  std::string alias = {};
  // Where the caller lives, in UTF-8: a free text for Synchronet and ENiGMA½, and the city,
  // state and country fields WWIV asks for apart.
  std::string location = {};
  std::string city = {};
  std::string state = {};
  std::string country = {};
  std::string telephone = {};  // empty when the caller gave none
  Status status = Status::kActive;
  std::int64_t level = 0;
  std::int64_t calls = 0;
  std::int64_t messages = 0;
  std::int64_t uploads = 0;                    // files
  std::int64_t downloads = 0;                  // files
  std::optional<std::int64_t> last_call = {};  // Unix time; none for a user who never called
};

}  // namespace marvol::survey
