#pragma once

#include <string_view>
#include <vector>

#include "places/region_table.h"

namespace marvol::tools {

// An area code with the region text a table gives it.
struct AreaCode {
  int code;
  std::string_view region;
};

// Every code of table, row after row, each row's codes in its order.
std::vector<AreaCode> area_codes(const survey::RegionTable& table);

}  // namespace marvol::tools
