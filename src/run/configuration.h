#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/file.h"

namespace marvol::run {

inline constexpr const char* kConfigurationFileName = "MARVOL.CFG";

// The five positional lines of the configuration file, each exactly as read.
struct Configuration {
  std::string reserved_first;
  std::string users_directory;     // put directly in front of "USERS.DAT"
  std::string bulletin_base_name;  // ".BBS" is appended to it
  std::string excluded_value;      // read by the leading-number rule when the survey starts
  std::string reserved_last;
};

// Line 4 taken by the leading-number rule: its value, or the reason it has none, naming the
// file and the line. The survey looks at it only when there is a user to screen.
struct ExcludedValue {
  double value = 0.0;
  std::string failure;  // empty: the value holds
};
ExcludedValue excluded_value(const Configuration& configuration);

// No byte of the configuration past this is read: a file or line of any size must not hold the
// run (and its lock) or its memory.
inline constexpr std::uint64_t kMostConfigurationBytes = 64 * 1024;

// Called with the configuration file as opened, before any byte of it is read; a check that
// throws marvol::Failure refuses the file.
using OpenedCheck = std::function<void(const platform::File& opened)>;

// Reads the first five lines of the file at path by the line-reading rule; whatever follows
// them is never read. Five lines that do not end within kMostConfigurationBytes are a failure.
// A link is followed only where each link on the way belongs to the running user or root.
Configuration read_configuration(const std::string& path = kConfigurationFileName,
                                 const OpenedCheck& check_opened = {});

// The work directory, where marvol runs, for reasons and messages: the current directory's
// path, or "." where it cannot be told.
std::string current_directory();

}  // namespace marvol::run
