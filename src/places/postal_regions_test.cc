#include "places/postal_regions.h"

#include <gtest/gtest.h>

#include <string>

namespace marvol::survey {
namespace {

TEST(PostalRegions, GivesEachCodeTheTextOfItsRowInEachTable) {
  struct Case {
    std::string_view code;
    std::string_view in_1996;
    std::string_view current;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"TX", "TX", "TX"},
           {"WY", "WY", "WY"},
           {"ON", "Ontario", "Ontario"},
           {"QC", "Quebec", "Quebec"},
           {"BC", "British Columbia", "British Columbia"},
           {"NL", "Newfoundland", "Newfoundland"},
           {"NS", "Nova Scotia", "Nova Scotia/PEI"},
           {"PE", "", "Nova Scotia/PEI"},
           {"YT", "", "Yukon/NT/Nunavut"},
           {"NT", "", "Yukon/NT/Nunavut"},
           {"NU", "", "Yukon/NT/Nunavut"},
           {"DC", "", "DC"},
           {"PR", "", "PR"},
           {"GU", "", "GU"},
           // Not postal codes of a region.
           {"tx", "", ""},
           {"XX", "", ""},
           {"", "", ""},
           {"Ontario", "", ""},
       }) {
    EXPECT_EQ(postal_regions(AreaCodeTable::k1996).region_text(c.code), c.in_1996) << c.code;
    EXPECT_EQ(postal_regions(AreaCodeTable::kCurrent).region_text(c.code), c.current) << c.code;
  }
}

TEST(PostalRegions, GivesEachRowTextItsCodes) {
  const PostalRegions& current = postal_regions(AreaCodeTable::kCurrent);
  EXPECT_EQ(current.postal_code("FL"), "FL");
  EXPECT_EQ(current.postal_code("Ontario"), "ON");
  EXPECT_EQ(current.postal_code("Nova Scotia/PEI"), "NS/PE");
  EXPECT_EQ(current.postal_code("Yukon/NT/Nunavut"), "YT/NT/NU");
  EXPECT_EQ(current.postal_code("Jamaica"), "");
  EXPECT_EQ(current.postal_code("Br. Virgin Islands"), "");
  EXPECT_EQ(current.postal_code(""), "");
  EXPECT_EQ(current.postal_code("ontario"), "");
  EXPECT_EQ(postal_regions(AreaCodeTable::k1996).postal_code("Nova Scotia"), "NS");
}

// Every US and Canadian row names a region, and its codes lead back to it; the current table
// has a row for every region.
TEST(PostalRegions, EveryRowOfEachTableNamesItsRegions) {
  for (const AreaCodeTable name : {AreaCodeTable::k1996, AreaCodeTable::kCurrent}) {
    const PostalRegions& regions = postal_regions(name);
    for (const RegionRow& row : region_table(name).rows()) {
      const std::string codes(regions.postal_code(row.region));
      EXPECT_EQ(codes.empty(), row.group == RegionGroup::kCaribbean) << row.region;
      for (std::size_t at = 0; at < codes.size(); at += 3) {
        EXPECT_EQ(regions.region_text(codes.substr(at, 2)), row.region) << row.region;
      }
    }
  }
  for (const std::string_view code : postal_codes()) {
    EXPECT_NE(postal_regions(AreaCodeTable::kCurrent).region_text(code), "") << code;
  }
}

}  // namespace
}  // namespace marvol::survey
