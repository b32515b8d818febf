#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hosts/host.h"
#include "places/region_table.h"

namespace marvol::tools {

// Whose users file to write: the native host's USERS.DAT, or the file of a host of today.
using survey::HostKind;

// The older file --user-dat asks for instead of the host's first (Synchronet's of 3.19).
inline constexpr const char* kUserDatName = "user.dat";

// The time last calls lie before unless --now says otherwise: 2026-12-01T00:00:00Z, so that
// the same options give the same file on any day.
inline constexpr std::int64_t kDefaultNow = 1'796'083'200;

struct Options {
  std::uint64_t users = 2000;
  std::uint64_t towns = 150;
  std::uint64_t seed = 1;
  std::string output;  // no default: the file to write is always named
  std::int16_t excluded = 0;
  HostKind host = HostKind::kNative;
  bool user_dat = false;  // Synchronet's user.dat of 3.19 and earlier instead of user.tab
  // With --host mystic: the Pascal declarations users.dat is laid out by instead of 1.10's.
  std::string mystic_records;
  std::int64_t now = kDefaultNow;  // Unix time; the hosts' last calls lie before it
  // The table whose codes and regions the towns get: 1996 for the native host, current for the
  // others, unless --area-codes says otherwise.
  survey::AreaCodeTable area_codes = survey::AreaCodeTable::k1996;
  bool force = false;  // replace an existing output file
  bool help = false;
  bool version = false;
};

inline constexpr std::uint64_t kMaxUsers = 100'000'000;
inline constexpr std::uint64_t kMaxTowns = 1'000'000;

// Bad command-line use; the message says what was wrong in one line.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// Parses the arguments after the program name. Accepts "--name VALUE" and "--name=VALUE".
// --output is needed unless help or the version is asked for.
Options parse_options(std::span<const std::string_view> arguments);

std::string usage_text();

}  // namespace marvol::tools
