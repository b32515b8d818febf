#include "platform/dos_name.h"

namespace marvol::platform {

// Windows compares file names without regard to case, as DOS does: the system finds the file.
std::string dos_name(const std::string& path) { return path; }

std::vector<std::string> names_in_any_case(const std::string&) { return {}; }

}  // namespace marvol::platform
