#pragma once

#include <span>
#include <string_view>

namespace marvol::tools {

// An area code with the region text marvol gives it: every code of marvol's fixed region
// table, in its order.
struct AreaCode {
  int code;
  std::string_view region;
};

std::span<const AreaCode> area_codes();

// The region text of code, or an empty view for a code in no region.
std::string_view region_of(int code);

}  // namespace marvol::tools
