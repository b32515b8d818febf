#include "bulletin/output_directory.h"

#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::bulletin {

void require_directory_of(const std::string& path) {
  std::string directory = platform::directory_of(path);
  if (directory.empty()) return;
  // Without its trailing slash, a file standing in the directory's place is seen as a file.
  if (directory.size() > 1) directory.pop_back();
  switch (platform::path_kind(directory)) {
    case platform::PathKind::kDirectory:
      return;
    case platform::PathKind::kMissing:
      throw Failure(path + ": cannot create: directory " + directory + " does not exist");
    default:
      throw Failure(path + ": cannot create: " + directory + " is not a directory");
  }
}

}  // namespace marvol::bulletin
