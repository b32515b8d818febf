/*
 * Runs the state and country field readers over texts in mixed case, with blanks and with periods,
 * and checks that unknown texts give an empty code or false.
 */
#include "places/region_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace marvol::survey {
namespace {

TEST(RegionFields, AStateFieldIsReadInAnyCaseAndInTheOldCodes) {
  const struct {
    std::string state;
    std::string code;
  } cases[] = {
      {"TX", "TX"},
      {"tx", "TX"},
      {"Tx", "TX"},
      {"mb", "MB"},
      {"or", "OR"},
      {"in", "IN"},
      {"PQ", "QC"},
      {"pq", "QC"},
      {"NF", "NL"},
      {"YU", "YT"},
      {"yk", "YT"},
      {"LB", "NL"},
      {" NY", "NY"},
      {"D.C", "DC"},
      // No region: nothing, a foreign state, a word, a code no region has.
      {"", ""},
      {"  ", ""},
      {"NSW", ""},
      {"UK", ""},
      {"XX", ""},
      {"US", ""},
      {"T", ""},
  };
  // "D.C" passes because NameKey joins single letters in a row into "dc"; "YU" and "LB" are caught
  // by the key comparisons that follow the name lookup.
  for (const auto& c : cases) EXPECT_EQ(region_of_state_field(c.state), c.code) << c.state;
}

TEST(RegionFields, ACountryFieldOfNorthAmericaInAnySpelling) {
  for (const std::string country : {"", " ", "USA", "usa", "Usa", "US", "us", "U.S", "U.S.",
                                    "U.S.A.", "u.s.a", "CAN", "can", "CDN", "cdn"}) {
    EXPECT_TRUE(north_american_country_field(country)) << country;
  }
  // A country must be of kind kHomeCountry to pass, and a key must match whole, so "U" is not
  // taken for "US".
  for (const std::string country : {"AUS", "UK", "GER", "MEX", "XYZ", "U"}) {
    EXPECT_FALSE(north_american_country_field(country)) << country;
  }
}

}  // namespace
}  // namespace marvol::survey
