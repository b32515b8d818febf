#pragma once

#include <string>
#include <vector>

namespace marvol::platform {

// The file a DOS program would open for path, on a system whose file names are case-sensitive:
// path itself when anything stands at that name (a dangling symbolic link too); otherwise the
// one entry of its directory whose name equals path's last part without regard to the case of
// the letters A to Z ("users.dat" for "USERS.DAT"). Two or more such entries throw
// marvol::Failure naming them all; with none, or when the directory does not exist, path comes
// back unchanged, so opening it goes on as it would have. A directory that cannot be read throws
// marvol::Failure: whether the file is there cannot be told.
std::string dos_name(const std::string& path);

// The names of the entries of path's directory (no directory part, sorted) that equal its last
// part without regard to the case of the letters A to Z, its own name among them if it is there;
// none when the directory does not exist, a failure when it cannot be read. Windows tells no such
// names apart, so there it gives none.
std::vector<std::string> names_in_any_case(const std::string& path);

}  // namespace marvol::platform
