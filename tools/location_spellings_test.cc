/*
 * Runs location_text over many draws and checks that the listed spellings turn up, then checks a
 * few rows of the region table through region_spellings. The draws come from one generator with a
 * fixed seed, so each run gives the same set of texts.
 */
#include "location_spellings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace marvol::tools {
namespace {

// Many draws for a few towns: every spelling callers use comes up, as the hosts show them.
TEST(LocationText, GivesEveryFamilyOfSpellingCallersType) {
  // The towns differ in what their region offers: Montreal has an accented form and an old code,
  // Brooklyn has neither, and Jamaica has no table row at all.
  const std::pair<const char*, const char*> towns[] = {{"Austin", "TX"},
                                                       {"Toronto", "Ontario"},
                                                       {"Kansas City", "MO"},
                                                       {"Montreal", "Quebec"},
                                                       {"St. John's", "Newfoundland"},
                                                       {"Seattle", "WA"},
                                                       {"Charlotte", "NC"},
                                                       {"Brooklyn", "NY"},
                                                       {"Kingston", "Jamaica"}};
  std::set<std::string> texts;
  Random random(5);
  for (int draw = 0; draw < 4000; ++draw) {
    for (const auto& [town, region] : towns) texts.insert(location_text(random, town, region));
  }
  // Even the rarer texts have ample room: "St. John's, NF" needs a roll from 838 to 849, so 4000
  // draws should give it about 48 times.
  const char* expected[] = {"Austin, TX",
                            "austin, tx",
                            "Austin TX",
                            "Austin Texas",
                            "Austin, Texas",
                            "AUSTIN, TX",
                            "Toronto, ON, Canada",
                            "Toronto, Ont.",
                            "Kansas City, MO USA",
                            "Kansas City, MO, USA",
                            "Montr\u00e9al, Qu\u00e9bec",
                            "Montreal PQ",
                            "Montreal, Que.",
                            "St. John's, NF",
                            "Seattle, Wash.",
                            "Charlotte,NC",
                            "Brooklyn",
                            "Kingston, Jamaica",
                            "London, England",
                            "Sydney, NSW",
                            "Earth",
                            "Your mom's basement"};
  for (const char* text : expected) EXPECT_TRUE(texts.contains(text)) << text;
  for (const std::string& text : texts) {
    for (const char c : text) {
      // Where char is signed, the bytes of an accented letter are negative and would fail the
      // comparison without the cast.
      EXPECT_GE(static_cast<unsigned char>(c), 32) << text;  // no tab, no control byte
    }
  }
}

TEST(LocationText, RegionsOfTheTablesHaveTheirCodes) {
  // Two region texts may share a code: this one and plain "Nova Scotia" both give NS.
  EXPECT_EQ(region_spellings("Nova Scotia/PEI")->code, "NS");
  EXPECT_EQ(region_spellings("Newfoundland")->old_code, "NF");
  EXPECT_EQ(region_spellings("WA")->short_form, "Wash.");
  // The null return is what sends location_text to its branch for regions outside the table.
  EXPECT_EQ(region_spellings("Jamaica"), nullptr);
}

}  // namespace
}  // namespace marvol::tools
