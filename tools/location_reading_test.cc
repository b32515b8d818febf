// The location texts make-users writes, read back as a host reader reads them: each names its
// town's region (the part of its row it names where the row is shared) or, for a town alone, a
// place abroad or a joke, no region; never another one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "location_spellings.h"
#include "places/location_text.h"
#include "places/postal_regions.h"
#include "platform/utf8_to_cp437.h"
#include "towns.h"

namespace marvol::tools {
namespace {

TEST(LocationReading, EveryTextMakeUsersWritesReadsAsItsTownsRegion) {
  for (const survey::AreaCodeTable name :
       {survey::AreaCodeTable::k1996, survey::AreaCodeTable::kCurrent}) {
    const survey::PostalRegions& regions = survey::postal_regions(name);
    Random random(11);
    const std::vector<Town> towns = choose_towns(3000, random, survey::region_table(name));
    for (const Town& town : towns) {
      const bool named = region_spellings(town.region) != nullptr;
      for (int draw = 0; draw < 12; ++draw) {
        const std::string text =
            platform::utf8_to_cp437(location_text(random, town.name, town.region));
        const survey::LocationReading reading = survey::read_location(text);
        if (!reading.region.empty()) {
          EXPECT_TRUE(named) << text;
          // Its town's row, or the region of it the text named where the row is shared.
          EXPECT_TRUE(regions.stands_for(town.region, reading.region)) << text;
          if (text.starts_with(town.name)) {
            EXPECT_EQ(reading.town, town.name) << text;
          }
          continue;
        }
        // Unread: the town alone, or a text that does not begin with it (abroad, a joke).
        const bool begins_with_town = text.size() > town.name.size() && text.starts_with(town.name);
        EXPECT_FALSE(named && begins_with_town) << text << " names no region";
      }
    }
  }
}

}  // namespace
}  // namespace marvol::tools
