#pragma once

// Between the postal codes a location text gives ("TX", "ON", "PE") and the region texts of an
// area-code table ("TX", "Ontario", "Nova Scotia/PEI"), worked out once per table.

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "places/location_text.h"
#include "places/region_table.h"

namespace marvol::survey {

class PostalRegions {
 public:
  // A row of a US or Canadian group gives each region its text names, by code or name, alone or
  // as a part between "/" ("Yukon/NT/Nunavut"); rows of other groups give none.
  explicit PostalRegions(const RegionTable& table);

  // The region text of a region a caller named ("ON" -> "Ontario"): the text of the table's row
  // that names it, or of its part of a row it shares with others ("NS" -> "Nova Scotia" where
  // the row is "Nova Scotia/PEI", "YT" -> "Yukon"), so that he is counted in that region alone;
  // empty for a code no row names (DC or Prince Edward Island in the 1996 table) or that is no
  // postal code. A region found from an area code keeps the row's whole text.
  std::string_view region_text(std::string_view postal_code) const;

  // The postal codes a region text stands for, joined by "/" in the row's order ("Ontario" ->
  // "ON", "Nova Scotia/PEI" -> "NS/PE", "PEI" -> "PE"); empty for any other text.
  std::string_view postal_code(std::string_view region_text) const;

  // Whether region_text stands for the region of postal_code, alone or with others ("Nova
  // Scotia/PEI" and "Nova Scotia" for "NS").
  bool stands_for(std::string_view region_text, std::string_view postal_code) const;

 private:
  std::array<std::string_view, kPostalCodeCount> text_of_code_{};
  std::vector<std::pair<std::string_view, std::string>> codes_of_text_;
};

// For the tables by their names, made on first use.
const PostalRegions& postal_regions(AreaCodeTable table);

}  // namespace marvol::survey
