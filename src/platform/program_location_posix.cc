/*
 * Finds the program's directory through the /proc/self/exe link.
 */
#include <unistd.h>

#include <array>

#include "platform/program_location.h"

namespace marvol::platform {

std::string program_directory() {
  std::array<char, 4096> target{};
  const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
  // readlink cuts a long target without an error, so a completely filled buffer counts as unknown.
  if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return "";
  std::string path(target.data(), static_cast<std::size_t>(length));
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  path.resize(slash + 1);
  return path;
}

}  // namespace marvol::platform
