#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "platform/failure.h"
#include "platform/file.h"

namespace marvol::platform {

PathKind path_kind(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // Only a name that is not there is missing. Any other error (no search permission on a
    // directory, a loop of links, an input/output error) leaves it unknown whether the file
    // exists, and taking it as missing would let a run succeed on nothing.
    if (errno == ENOENT || errno == ENOTDIR) return PathKind::kMissing;
    throw Failure(system_error_reason(path, "cannot examine", errno));
  }
  if (S_ISREG(status.st_mode)) return PathKind::kRegularFile;
  if (S_ISDIR(status.st_mode)) return PathKind::kDirectory;
  return PathKind::kOther;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

namespace {

std::optional<std::pair<dev_t, ino_t>> identity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return std::pair{status.st_dev, status.st_ino};
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const auto file_a = identity(a);
  if (file_a && file_a == identity(b)) return true;
  // Neither need exist yet: the same last name in the same directory.
  const std::string directory_a = directory_of(a);
  const std::string directory_b = directory_of(b);
  if (a.substr(directory_a.size()) != b.substr(directory_b.size())) return false;
  const auto place_a = identity(directory_a.empty() ? "." : directory_a);
  return place_a && place_a == identity(directory_b.empty() ? "." : directory_b);
}

void delete_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0) throw Failure(system_error_reason(path, "cannot delete", errno));
}

}  // namespace marvol::platform
