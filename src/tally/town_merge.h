#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "places/region_table.h"
#include "tally/tally_record.h"

namespace marvol::survey {

// What is done to a finished tally before it is ranked.
struct TownMergeRules {
  // One record for every spelling of a town in a region: the texts town_key() folds together,
  // and a town that names its own region ("Austin Texas" under TX) as that town.
  bool merge_spellings = false;
  // A town typed without a region takes the one that every other caller of the board who typed
  // that town with a region gave, where at least two did and none gave another; never a caller's
  // whose text names a place abroad.
  bool region_from_board = false;
  // The towns are texts as typed (a city field), not the town the location rule read from a
  // text: such a town may still name its own region ("Gulfport, MS" under MS) or a place
  // abroad, which then counts as said above. A town the location rule read has its region
  // taken off already, and a caller abroad is marked (kNamedNoRegion).
  bool towns_as_typed = true;
  AreaCodeTable area_codes = AreaCodeTable::k1996;  // whose region texts the tally holds
  CountWidth count_width = CountWidth::kSixteenBits;
  TallyText text = TallyText::kCp437;  // how the tally's towns are written
};

struct TownMergeSummary {
  std::uint64_t towns = 0;               // tally records after the merge
  std::uint64_t users_given_region = 0;  // users who took a region from the board's callers
  // The towns whose spellings stay apart because their sums would leave a count's range.
  std::vector<std::string> warnings;
};

// Rewrites the tally file at tally_path by rules, the region kNamedNoRegion as the empty one
// (see places/place_text.h), even where rules ask for nothing else: the records that become one
// give one record, at the place of the first of them, with their counts summed and the town text of
// the spelling most of their users typed (of equal ones, the first met). The order of the records
// is otherwise kept, so the ranking stays as reproducible as the tally's. The spellings of a town
// whose sums would leave the range of a count (kCountRange for 16-bit records, 64 bits for wide
// ones) stay as they were, each with a warning.
TownMergeSummary merge_towns(const std::string& tally_path, const TownMergeRules& rules);

}  // namespace marvol::survey
