#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/dialect.h"
#include "bulletin/pages.h"
#include "tally/tally_record.h"

namespace marvol::bulletin {

// One row of the figures per region: a region text of the run's table ("TX", "Ontario"), or a
// country in English ("United Kingdom"), with the sums of its towns.
struct RegionRow {
  std::string name;
  survey::TallyCounts counts;
};

// The tally's towns summed by where they lie.
struct RegionFigures {
  // Every region text of the tally, and the countries abroad the town texts without a region
  // name ("London, England", "Sydney, NSW"), each ranked as the towns are: largest first by
  // users, then calls, messages, uploads and downloads, exactly; equal ones in the order first
  // met in the tally.
  std::vector<RegionRow> regions;
  std::vector<RegionRow> countries;
  // The users of every other town: no region and no country named.
  survey::TallyCounts without_region;
};

// text says how the tally file's towns are written.
RegionFigures region_figures(const std::string& tally_path,
                             survey::TallyText text = survey::TallyText::kCp437);

// The name of the row of the users without a region.
inline constexpr std::string_view kWithoutRegionRow = "(no region)";

// Writes the figures per region to path as a bulletin in the given form, in the pages and rows
// of the towns' bulletin under its own title: the regions, then the countries, then the users
// without a region, ranked on from one list to the next.
BulletinSummary write_regions_bulletin(const std::string& path, const RegionFigures& figures,
                                       Dialect dialect, const PageTexts& texts = {});

}  // namespace marvol::bulletin
