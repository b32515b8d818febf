#pragma once

#include <string>
#include <string_view>

#include "random.h"

namespace marvol::tools {

// How callers write a region: its postal code, its name in full, a short form ("Wash.", "Ont.")
// and an old code ("PQ", "NF", "YK"), each empty where it has none.
struct RegionSpellings {
  std::string_view code;
  std::string_view name;
  std::string_view short_form;
  std::string_view old_code;
  bool canadian = false;
};

// The spellings of a region text of an area-code table ("NC", "Ontario", "Nova Scotia/PEI"), or
// nothing for a region no caller names as a state or province (the Caribbean members).
const RegionSpellings* region_spellings(std::string_view region_text);

// A location as a caller of a host that asks for a free text types it, in UTF-8: mostly the town
// and the region in one of the spellings callers use ("Austin, TX", "austin, tx", "Austin TX",
// "Austin Texas", "Toronto, ON, Canada", "Kansas City, MO USA", "Montréal, Québec", "Montreal PQ",
// "Seattle, Wash.", "Charlotte,NC"), sometimes the town alone ("Brooklyn"), a place abroad
// ("London, England") or a joke ("Earth"). The text is not cut to any field.
std::string location_text(Random& random, std::string_view town, std::string_view region_text);

// A place abroad or a joke, for a caller whose location names no North American region; with
// the country code a host that asks for one would keep ("GBR", or empty).
struct ElsewhereLocation {
  std::string_view town;
  std::string_view region;  // the part after the comma, or empty
  std::string_view country;
};
const ElsewhereLocation& elsewhere_location(Random& random);

}  // namespace marvol::tools
