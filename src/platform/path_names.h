#pragma once

#include <algorithm>
#include <deque>
#include <string>

namespace marvol::platform {

// The names of path between its separators, first to last ("a//b/" gives "a", "b"): what a walk
// along a path, one name at a time, takes in turn.
inline std::deque<std::string> path_names(const std::string& path) {
  std::deque<std::string> names;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace marvol::platform
