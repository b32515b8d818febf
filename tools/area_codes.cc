/*
 * Flattens a region table into pairs of code and region, the region a view, not a copy.
 */
#include "area_codes.h"

namespace marvol::tools {

std::vector<AreaCode> area_codes(const survey::RegionTable& table) {
  std::vector<AreaCode> codes;
  for (const survey::RegionRow& row : table.rows()) {
    for (const std::int16_t code : row.area_codes) codes.push_back({code, row.region});
  }
  return codes;
}

}  // namespace marvol::tools
