#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "generator.h"
#include "options.h"

namespace marvol::tools {

// One user of a host of today, before it is written in the host's own form.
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
  std::string alias;
  // Where the caller lives, in UTF-8: a free text for Synchronet and ENiGMA½, and the city,
  // state and country fields WWIV asks for apart.
  std::string location;
  std::string city;
  std::string state;
  std::string country;
  std::string telephone;  // empty when the caller gave none
  Status status = Status::kActive;
  std::int64_t level = 0;
  std::int64_t calls = 0;
  std::int64_t messages = 0;
  std::int64_t uploads = 0;               // files
  std::int64_t downloads = 0;             // files
  std::optional<std::int64_t> last_call;  // Unix time; none for a user who never called
};

using HostUserSink = std::function<void(const HostUser&)>;

// Makes options.users users of options.host, deterministic from options.seed and options.now,
// and hands each to sink in file order. The towns and their sizes are chosen as for the native
// host; the location texts, statuses, levels, figures and last calls are the host's: a share
// of deleted, inactive and network accounts, figures up to what the host's fields hold (some
// far past 32767), last calls over the three years before options.now.
GeneratedSummary generate_host_users(const Options& options, const HostUserSink& sink);

}  // namespace marvol::tools
