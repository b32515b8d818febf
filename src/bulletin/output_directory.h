#pragma once

#include <string>

namespace marvol::bulletin {

// A file the run writes is made beside the one it replaces, so its directory must be there; a
// missing one, or a file in its place, is a failure that names it.
void require_directory_of(const std::string& path);

}  // namespace marvol::bulletin
