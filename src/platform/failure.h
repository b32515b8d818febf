#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/printable.h"

namespace marvol {

// The one thing any part of a run throws: a one-line reason that names the file and, where it
// applies, the record or line. Only main() catches it, to show the error exit and end with its
// exit status: 1, or 128 + the signal's number for a run stopped by a signal. The reason is made
// printable (platform::printable()) as it is made, so a name or text from a file or the
// configuration cannot forge console lines or send control sequences, however it got in.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& reason, int exit_status = 1)
      : std::runtime_error(platform::printable(reason)), exit_status_(exit_status) {}

  int exit_status() const { return exit_status_; }

 private:
  int exit_status_;
};

// "FILE record N: ", the start of a reason about one record of a file.
inline std::string record_reason(std::string_view file_name, std::uint64_t record_number) {
  std::string reason(file_name);
  reason += " record ";
  reason += std::to_string(record_number);
  reason += ": ";
  return reason;
}

}  // namespace marvol
