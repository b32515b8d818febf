#pragma once

#include <span>
#include <string_view>

namespace marvol::tools {

// A real US or Canadian town with its region text and an area code of that region, as they
// were when the area-code table was drawn up.
struct KnownTown {
  std::string_view name;
  std::string_view region;
  int area_code;
};

std::span<const KnownTown> known_towns();

}  // namespace marvol::tools
