#include "towns.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "area_codes.h"
#include "known_towns.h"

namespace marvol::tools {
namespace {

TEST(AreaCodesTest, HoldTheFixedRegionTable) {
  const auto codes = area_codes();
  EXPECT_EQ(codes.size(), 153U);
  std::set<int> distinct;
  std::set<std::string_view> regions;
  for (const AreaCode& code : codes) {
    EXPECT_TRUE(distinct.insert(code.code).second) << code.code;
    EXPECT_GE(code.code, 201);
    EXPECT_LE(code.code, 972);
    regions.insert(code.region);
  }
  EXPECT_EQ(regions.size(), 59U);
  EXPECT_EQ(region_of(919), "NC");
  EXPECT_EQ(region_of(604), "British Columbia");
  EXPECT_EQ(region_of(902), "Nova Scotia");
  EXPECT_EQ(region_of(555), "");
}

TEST(KnownTownsTest, AreRealTownsWithACodeOfTheirOwnRegion) {
  const auto towns = known_towns();
  EXPECT_GE(towns.size(), 300U);
  std::set<std::pair<std::string_view, std::string_view>> keys;
  std::set<std::string_view> regions;
  for (const KnownTown& town : towns) {
    EXPECT_TRUE(keys.insert({town.name, town.region}).second) << town.name;
    EXPECT_EQ(region_of(town.area_code), town.region) << town.name;
    EXPECT_LE(town.name.size() + town.region.size(), kTownAndRegionLimit) << town.name;
    EXPECT_LE(town.name.size(), kMadeUpNameLimit) << town.name;
    regions.insert(town.region);
  }
  EXPECT_EQ(regions.size(), 59U) << "every region has towns of its own";
}

TEST(ChooseTownsTest, GivesDistinctFittingTownsBeyondTheBuiltInList) {
  Random random(7);
  const std::vector<Town> towns = choose_towns(20'000, random);
  ASSERT_EQ(towns.size(), 20'000U);
  std::set<std::pair<std::string, std::string_view>> keys;
  std::set<std::string_view> known_names;
  for (const KnownTown& known : known_towns()) known_names.insert(known.name);
  for (std::size_t i = 0; i < towns.size(); ++i) {
    const Town& town = towns[i];
    EXPECT_TRUE(keys.insert({town.name, town.region}).second) << town.name;
    EXPECT_EQ(region_of(town.area_code), town.region) << town.name;
    EXPECT_LE(town.name.size() + town.region.size(), kTownAndRegionLimit) << town.name;
    EXPECT_FALSE(town.name.empty());
    if (i >= known_towns().size()) {
      EXPECT_LE(town.name.size(), kMadeUpNameLimit) << town.name;
      EXPECT_EQ(
          town.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz "),
          std::string::npos)
          << town.name;
      EXPECT_TRUE('A' <= town.name[0] && town.name[0] <= 'Z') << town.name;
    }
  }
  // The built-in towns come first, each once.
  for (std::size_t i = 0; i < known_towns().size(); ++i) {
    EXPECT_TRUE(known_names.contains(towns[i].name)) << towns[i].name;
  }
}

TEST(ChooseTownsTest, IsTheSameForTheSameSeed) {
  Random a(42);
  Random b(42);
  Random c(43);
  const auto first = choose_towns(1000, a);
  const auto second = choose_towns(1000, b);
  const auto other = choose_towns(1000, c);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name, second[i].name);
    EXPECT_EQ(first[i].area_code, second[i].area_code);
  }
  EXPECT_NE(first[0].name + first[1].name + first[2].name,
            other[0].name + other[1].name + other[2].name);
}

}  // namespace
}  // namespace marvol::tools
