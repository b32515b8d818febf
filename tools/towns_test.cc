/*
 * Checks the area code list, the built-in towns and choose_towns() against both region tables, the
 * 1996 one and the current one. The first two suites establish what the third builds on: codes
 * that resolve to their region, and built-in towns that fit the length limits. The tests of
 * choose_towns() seed their own Random, so a failure repeats on the next run.
 */
#include "towns.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "area_codes.h"
#include "known_towns.h"

namespace marvol::tools {
namespace {

TEST(AreaCodesTest, FollowTheRowsOfTheTable) {
  // make-users draws codes by their place in this list, so its order is that of the rows: the
  // same seed keeps giving the same file.
  const std::vector<AreaCode> codes = area_codes(survey::region_table_1996());
  // Stops the test on a wrong size, since codes[152] below would read past the end of a shorter
  // list.
  ASSERT_EQ(codes.size(), 153U);
  EXPECT_EQ(codes[0].code, 205);
  EXPECT_EQ(codes[1].code, 334);
  EXPECT_EQ(codes[2].code, 907);
  EXPECT_EQ(codes[2].region, "AK");
  EXPECT_EQ(codes[152].code, 902);
  EXPECT_EQ(codes[152].region, "Nova Scotia");
  for (const survey::RegionTable* table :
       {&survey::region_table_1996(), &survey::current_region_table()}) {
    for (const AreaCode& code : area_codes(*table)) {
      // find() gives nullopt for a code the table lacks, which equals no region, so this fails on
      // missing codes as well as on wrong regions.
      EXPECT_EQ(table->find(static_cast<float>(code.code)), code.region) << code.code;
    }
  }
  EXPECT_EQ(area_codes(survey::current_region_table()).size(), 454U);
}

TEST(KnownTownsTest, AreRealTownsWithACodeOfTheirOwnRegion) {
  const auto towns = known_towns();
  EXPECT_GE(towns.size(), 300U);
  std::set<std::pair<std::string_view, std::string_view>> keys;
  std::set<std::string_view> regions;
  for (const KnownTown& town : towns) {
    EXPECT_TRUE(keys.insert({town.name, town.region}).second) << town.name;
    EXPECT_EQ(survey::region_table_1996().find(static_cast<float>(town.area_code)), town.region)
        << town.name;
    // The current table only has to know the code; its region text is not compared, because
    // choose_towns() takes the region from the table it is given.
    EXPECT_NE(survey::current_region_table().find(static_cast<float>(town.area_code)), std::nullopt)
        << town.name;
    // A 19-character name beside Nova Scotia, 11 characters, comes to exactly 30 and still passes.
    EXPECT_LE(town.name.size() + town.region.size(), kTownAndRegionLimit) << town.name;
    EXPECT_LE(town.name.size(), kMadeUpNameLimit) << town.name;
    regions.insert(town.region);
  }
  EXPECT_EQ(regions.size(), 59U) << "every region has towns of its own";
}

TEST(ChooseTownsTest, GivesDistinctFittingTownsBeyondTheBuiltInList) {
  for (const survey::RegionTable* table :
       {&survey::region_table_1996(), &survey::current_region_table()}) {
    Random random(7);
    const std::vector<Town> towns = choose_towns(20'000, random, *table);
    ASSERT_EQ(towns.size(), 20'000U);
    std::set<std::pair<std::string, std::string_view>> keys;
    std::set<std::string_view> known_names;
    for (const KnownTown& known : known_towns()) known_names.insert(known.name);
    for (std::size_t i = 0; i < towns.size(); ++i) {
      const Town& town = towns[i];
      EXPECT_TRUE(keys.insert({town.name, town.region}).second) << town.name;
      EXPECT_EQ(table->find(static_cast<float>(town.area_code)), town.region) << town.name;
      EXPECT_LE(town.name.size() + town.region.size(), kTownAndRegionLimit) << town.name;
      EXPECT_FALSE(town.name.empty());
      if (i >= known_towns().size()) {
        EXPECT_LE(town.name.size(), kMadeUpNameLimit) << town.name;
        EXPECT_EQ(
            town.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz "),
            std::string::npos)
            << town.name;
        // An empty name fails here without a bad read: index 0 of an empty std::string is the
        // terminating NUL, which is below 'A'.
        EXPECT_TRUE('A' <= town.name[0] && town.name[0] <= 'Z') << town.name;
      }
    }
    // The built-in towns come first, each once.
    for (std::size_t i = 0; i < known_towns().size(); ++i) {
      EXPECT_TRUE(known_names.contains(towns[i].name)) << towns[i].name;
    }
  }
}

TEST(ChooseTownsTest, IsTheSameForTheSameSeed) {
  Random a(42);
  Random b(42);
  Random c(43);
  const auto first = choose_towns(1000, a, survey::region_table_1996());
  const auto second = choose_towns(1000, b, survey::region_table_1996());
  const auto other = choose_towns(1000, c, survey::region_table_1996());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].name, second[i].name);
    EXPECT_EQ(first[i].area_code, second[i].area_code);
  }
  // Three names are joined because a different seed could draw the same first town by chance.
  EXPECT_NE(first[0].name + first[1].name + first[2].name,
            other[0].name + other[1].name + other[2].name);
}

}  // namespace
}  // namespace marvol::tools
