/*
 * Checks the region table both as a list of rows and through find_region(). The first two tests
 * walk the rows, for their shape and for a round trip from code to region; the other two give
 * single values, with stress on how floats near a code round.
 */
#include "survey/region_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace marvol::survey {
namespace {

TEST(RegionTable, HasTheRowsAndCodesAsListed) {
  const auto rows = region_rows();
  // Stops the test on a wrong count, since the fixed indexes up to 58 below would otherwise run
  // past the end.
  ASSERT_EQ(rows.size(), 59u);
  std::size_t codes = 0;
  std::set<int> distinct;
  for (const RegionRow& row : rows) {
    EXPECT_GE(row.region.size(), 2u);
    EXPECT_LE(row.region.size(), 16u);
    EXPECT_GE(row.area_codes.size(), 1u);
    EXPECT_LE(row.area_codes.size(), 13u);
    codes += row.area_codes.size();
    for (const std::int16_t code : row.area_codes) {
      distinct.insert(code);
      EXPECT_GE(code, 201);
      EXPECT_LE(code, 972);
    }
  }
  EXPECT_EQ(codes, 153u);
  // As many distinct codes as codes in all means that none is listed twice, in one row or in two.
  EXPECT_EQ(distinct.size(), 153u);
  EXPECT_EQ(rows[0].region, "AL");
  EXPECT_EQ(rows[4].region, "CA");
  EXPECT_EQ(rows[4].area_codes.size(), 13u);
  EXPECT_EQ(rows[49].region, "WY");
  EXPECT_EQ(rows[50].region, "Alberta");
  EXPECT_EQ(rows[58].region, "Nova Scotia");
}

TEST(RegionTable, EveryCodeGivesItsRow) {
  for (const RegionRow& row : region_rows()) {
    for (const std::int16_t code : row.area_codes) {
      // Whole numbers of this size are exact as floats, so each code must come back to its own
      // row; an empty result equals no region and fails.
      EXPECT_EQ(find_region(static_cast<float>(code)), row.region) << code;
    }
  }
}

TEST(RegionTable, KnownCodes) {
  EXPECT_EQ(find_region(704.f), "NC");
  EXPECT_EQ(find_region(216.f), "OH");
  EXPECT_EQ(find_region(972.f), "TX");
  EXPECT_EQ(find_region(902.f), "Nova Scotia");
  EXPECT_EQ(find_region(604.f), "British Columbia");
  EXPECT_EQ(find_region(403.f), "Alberta");
  EXPECT_EQ(find_region(905.f), "Ontario");
  EXPECT_EQ(find_region(201.f), "NJ");
  // Floats near 704 are about 0.00006 apart, so 704.00001 rounds to 704 itself, while 704.0001 in
  // the next test stays off it.
  EXPECT_EQ(find_region(static_cast<float>(704.00001)), "NC");
}

TEST(RegionTable, OnlyExactWholeCodesMatch) {
  // 202, 800 and 900 lie within the range of the codes but in no row; 200 and 973 lie just outside
  // it. The nextafter values are the closest floats beyond either end.
  const float no_match[] = {0.f,
                            -0.f,
                            704.5f,
                            static_cast<float>(704.0001),
                            -704.f,
                            202.f,
                            800.f,
                            900.f,
                            200.f,
                            973.f,
                            200.99999f,
                            std::nextafter(972.f, 1000.f),
                            std::nextafter(201.f, 0.f),
                            9195550100.f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
  for (const float value : no_match) EXPECT_EQ(find_region(value), std::nullopt) << value;
}

}  // namespace
}  // namespace marvol::survey
