#pragma once

#include <string>

namespace marvol::platform {

enum class PathKind { kMissing, kRegularFile, kDirectory, kOther };

// What stands at path, following symbolic links (a dangling link is missing). A path that
// cannot be examined for another reason (permission, a loop of links) throws marvol::Failure.
PathKind path_kind(const std::string& path);

// The directory part of path ("" when it names a file in the current directory).
std::string directory_of(const std::string& path);

// Whether the two paths name one file: both lead to the same existing file (through a link or
// another spelling of its directory, "./TOWNS.BBS" beside "TOWNS.BBS"), or they put the same
// name in the same directory (as the system compares names: on Windows whatever the case). A
// path that cannot be examined names no file here; writing it reports why.
bool same_file(const std::string& a, const std::string& b);

// Deletes the file; a missing file or any other failure throws marvol::Failure.
void delete_file(const std::string& path);

}  // namespace marvol::platform
