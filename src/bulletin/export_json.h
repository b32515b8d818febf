#pragma once

#include <string>
#include <string_view>

#include "bulletin/export_facts.h"
#include "bulletin/ranked_towns.h"
#include "bulletin/region_figures.h"

namespace marvol::bulletin {

// Writes every town of the ranked list to path as one JSON object in UTF-8:
//   {"run_time": "2026-12-24T03:00:00Z", "area_code_table": "1996",
//    "totals": {"towns": N, "users": N, "calls": N, "messages": N, "uploads": N, "downloads": N},
//    "towns": [{"rank": 1, "town": "...", "region": "Ontario", "region_code": "ON",
//               "users": N, ...}, ...]}
// with one town a line, in rank order; with regions, then the figures per region as ranked:
//    "regions": [{"rank": 1, "region": "TX", "region_code": "TX", "users": N, ...}, ...],
//    "countries": [{"rank": 1, "country": "United Kingdom", "users": N, ...}, ...],
//    "without_region": {"users": N, "calls": N, ...}
// An earlier file is replaced only once the new one is complete.
void write_json_export(const std::string& path, const RankedTowns& towns, const RunFacts& run,
                       const RegionFigures* regions = nullptr);

// A JSON string of a UTF-8 text: between double quotes, with the double quote, the backslash and
// every control character (U+007F included) escaped.
std::string json_string(std::string_view utf8);

}  // namespace marvol::bulletin
