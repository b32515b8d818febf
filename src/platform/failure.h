#pragma once

#include <stdexcept>
#include <string>

namespace marvol {

// The one thing any part of a run throws: a one-line reason that names the file and, where it
// applies, the record or line. Only main() catches it, to show the error exit.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& reason) : std::runtime_error(reason) {}
};

}  // namespace marvol
