/*
 * Finds a board's name in its host's own configuration file. The host's board_name entry supplies
 * the path, the parser and the wording for failures, so it must be set before either function is
 * called.
 */
#include "hosts/board_name.h"

#include <algorithm>
#include <vector>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/printable.h"

namespace marvol::survey {

std::string board_name_path(const Host& host, const std::string& users_directory) {
  // Joined as they stand, with no separator added.
  return users_directory + host.board_name->path;
}

std::string read_board_name(const Host& host, const std::string& users_directory) {
  const std::string path = board_name_path(host, users_directory);
  const std::string asked = " (--board-name host reads " + std::string(host.board_name->where) +
                            " from the " + std::string(host.name) + " configuration)";
  if (platform::path_kind(path) == platform::PathKind::kMissing) {
    throw Failure(platform::printable(path) + ": not found" + asked);
  }
  platform::File file(path, platform::OpenMode::kRead, platform::Links::kFollowOwn);
  // Caps what is read of a large file; the parser sees only those first bytes.
  std::vector<char> bytes(
      static_cast<std::size_t>(std::min<std::uint64_t>(file.length(), kMostBoardNameFileBytes)));
  // Shrinks the buffer to what was really read, so no unread zero bytes reach the parser.
  bytes.resize(file.read_at(0, bytes.data(), bytes.size()));
  file.close();
  const std::optional<std::string> name =
      host.board_name->read(std::string_view(bytes.data(), bytes.size()));
  if (!name) throw Failure(platform::printable(path) + ": names no board" + asked);
  return *name;
}

}  // namespace marvol::survey
