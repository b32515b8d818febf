#include "places/postal_regions.h"

#include <gtest/gtest.h>

#include <string>

#include "places/place_text.h"

namespace marvol::survey {
namespace {

// A region named is that region alone: its part of a row it shares with others.
TEST(PostalRegions, GivesEachCodeTheTextOfItsRowOrItsPartInEachTable) {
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
           {"NS", "Nova Scotia", "Nova Scotia"},
           {"PE", "", "PEI"},
           {"YT", "", "Yukon"},
           {"NT", "", "NT"},
           {"NU", "", "Nunavut"},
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
  EXPECT_EQ(current.postal_code("Nova Scotia"), "NS");
  EXPECT_EQ(current.postal_code("PEI"), "PE");
  EXPECT_EQ(current.postal_code("Yukon"), "YT");
  EXPECT_EQ(current.postal_code("NT"), "NT");
  EXPECT_EQ(current.postal_code("Nunavut"), "NU");
  EXPECT_EQ(current.postal_code("Jamaica"), "");
  EXPECT_EQ(current.postal_code("Br. Virgin Islands"), "");
  EXPECT_EQ(current.postal_code(""), "");
  EXPECT_EQ(current.postal_code("ontario"), "");
  EXPECT_EQ(postal_regions(AreaCodeTable::k1996).postal_code("Nova Scotia"), "NS");
  // A row's text and its part stand for the region; a code is matched whole.
  EXPECT_TRUE(current.stands_for("Nova Scotia/PEI", "PE"));
  EXPECT_TRUE(current.stands_for("Nova Scotia", "NS"));
  EXPECT_TRUE(current.stands_for("TX", "TX"));
  EXPECT_FALSE(current.stands_for("Nova Scotia", "PE"));
  EXPECT_FALSE(current.stands_for("Nova Scotia/PEI", "S/"));
  EXPECT_FALSE(current.stands_for("", ""));
  EXPECT_FALSE(current.stands_for("Yukon/NT/Nunavut", "ON"));
}

// Every US and Canadian row names a region, and its codes lead back to it or to their parts of
// it, texts that a tally record and a list line hold as they hold a row's; the current table has
// a row for every region.
TEST(PostalRegions, EveryRowOfEachTableNamesItsRegions) {
  for (const AreaCodeTable name : {AreaCodeTable::k1996, AreaCodeTable::kCurrent}) {
    const PostalRegions& regions = postal_regions(name);
    for (const RegionRow& row : region_table(name).rows()) {
      const std::string codes(regions.postal_code(row.region));
      EXPECT_EQ(codes.empty(), row.group == RegionGroup::kCaribbean) << row.region;
      for (std::size_t at = 0; at < codes.size(); at += 3) {
        const std::string code = codes.substr(at, 2);
        const std::string_view text = regions.region_text(code);
        EXPECT_EQ(regions.postal_code(text), code) << row.region;
        EXPECT_TRUE(codes.size() == 2 ? text == row.region
                                      : row.region.find(text) != std::string_view::npos)
            << row.region << ": " << text;
        EXPECT_GE(text.size(), kShortestRegion) << text;
        EXPECT_LE(text.size(), kLongestRegion) << text;
      }
    }
  }
  for (const std::string_view code : postal_codes()) {
    EXPECT_NE(postal_regions(AreaCodeTable::kCurrent).region_text(code), "") << code;
  }
}

}  // namespace
}  // namespace marvol::survey
