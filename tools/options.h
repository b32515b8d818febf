#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "survey/region_table.h"

namespace marvol::tools {

struct Options {
  std::uint64_t users = 2000;
  std::uint64_t towns = 150;
  std::uint64_t seed = 1;
  std::string output;  // no default: the file to write is always named
  std::int16_t excluded = 0;
  // The table whose codes and regions the towns get.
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
