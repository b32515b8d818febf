#include "platform/file.h"

#include <cstring>

namespace marvol::platform {

std::string system_error_reason(const std::string& path, const std::string& what, int error) {
  return path + ": " + what + ": " + std::strerror(error);
}

}  // namespace marvol::platform
