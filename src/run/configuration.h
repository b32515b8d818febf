#pragma once

#include <string>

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

// Reads the first five lines of the file at path by the line-reading rule; whatever follows
// them is never read.
Configuration read_configuration(const std::string& path = kConfigurationFileName);

}  // namespace marvol::run
