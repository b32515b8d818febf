#pragma once

#include <chrono>
#include <string_view>

#include "places/postal_regions.h"
#include "places/region_table.h"

namespace marvol::bulletin {

// What the export files say about the run besides the towns.
struct RunFacts {
  std::chrono::system_clock::time_point time;
  survey::AreaCodeTable area_codes = survey::AreaCodeTable::k1996;  // the table of the survey
};

// The postal codes a tallied region text stands for in the run's table ("Ontario" -> "ON",
// "Nova Scotia/PEI" -> "NS/PE"), so that a row can be matched to a map's tiles; empty for the
// empty region. The table's texts are ASCII, so the tally's code page 437 text compares as it is.
inline std::string_view region_code(const RunFacts& run, std::string_view region) {
  return survey::postal_regions(run.area_codes).postal_code(region);
}

}  // namespace marvol::bulletin
