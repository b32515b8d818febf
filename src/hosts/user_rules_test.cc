#include "hosts/user_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace marvol::survey {
namespace {

// Fields left out of a designated initializer keep their defaults here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

HostRecord caller(HostRecord record) {
  record.caller = true;
  return record;
}

struct Place {
  std::string town;
  std::string region;  // the region text, or "area code N" when the survey looks it up
};

Place place_of(const HostRecord& record, AreaCodeTable table = AreaCodeTable::kCurrent) {
  SourceUser user;
  take_host_user(record, ReadingRules{.area_codes = table}, postal_regions(table),
                 {.location = 30, .telephone = 12}, user);
  EXPECT_EQ(user.status, SourceUser::Status::kCounted);
  if (!user.region_known) {
    return {std::string(user.town),
            "area code " + std::to_string(static_cast<int>(user.area_code))};
  }
  return {std::string(user.town), std::string(user.region)};
}

TEST(HostUser, TownAndRegionFromAFreeLocationText) {
  const struct {
    HostRecord record;
    Place place;
  } cases[] = {
      {caller({.location = "Austin, TX"}), {"Austin", "TX"}},
      {caller({.location = "Toronto, ON, Canada"}), {"Toronto", "Ontario"}},  // the row's text
      // No region in the text: the telephone's area code, in any of its spellings.
      {caller({.location = "Brooklyn", .telephone = "718-555-0100"}),
       {"Brooklyn", "area code 718"}},
      {caller({.location = "Brooklyn", .telephone = "(718) 555-0100"}),
       {"Brooklyn", "area code 718"}},
      {caller({.location = "Brooklyn", .telephone = "+1 718 555 0100"}),
       {"Brooklyn", "area code 718"}},
      {caller({.location = "Brooklyn", .telephone = "555-0100"}), {"Brooklyn", "area code 0"}},
      {caller({.location = "Brooklyn"}), {"Brooklyn", ""}},
      // Another country code: a caller from abroad, whatever the text names, his text whole.
      {caller({.location = "Perth, WA", .telephone = "+61 8 9555 0100"}),
       {"Perth, WA", std::string(kNamedNoRegion)}},
      {caller({.location = " Perth ", .telephone = "+61 8 9555 0100"}),
       {"Perth", std::string(kNamedNoRegion)}},
      // The text's region wins over the telephone; a foreign caller gets none from it.
      {caller({.location = "Austin, TX", .telephone = "919-555-0100"}), {"Austin", "TX"}},
      {caller({.location = "London, England", .telephone = "416-555-0100"}),
       {"London, England", std::string(kNamedNoRegion)}},
      // A town longer than a tally record holds is cut there.
      {caller({.location = "Saint-Jean-sur-Richelieu-Est-Ouest"}),
       {"Saint-Jean-sur-Richelieu-Est-O", ""}},
  };
  for (const auto& c : cases) {
    const Place place = place_of(c.record);
    EXPECT_EQ(place.town, c.place.town) << c.record.location;
    EXPECT_EQ(place.region, c.place.region) << c.record.location;
  }
  // A region the active table has no row for is no region, not the telephone's.
  EXPECT_EQ(place_of(caller({.location = "Washington, DC", .telephone = "919-555-0100"}),
                     AreaCodeTable::k1996)
                .region,
            kNamedNoRegion);
}

// A region the caller named is that region alone where the table's row is shared ("Nova
// Scotia/PEI", "Yukon/NT/Nunavut"): the row's own text for it. His telephone's area code is the
// survey's to look up, which gives the whole row.
TEST(HostUser, ARegionNamedIsThatRegionAlone) {
  const struct {
    HostRecord record;
    Place place;
  } cases[] = {
      {caller({.location = "Halifax NS"}), {"Halifax", "Nova Scotia"}},
      {caller({.location = "HALIFAX, NOVA SCOTIA"}), {"HALIFAX", "Nova Scotia"}},
      {caller({.location = "Charlottetown, P.E.I."}), {"Charlottetown", "PEI"}},
      {caller({.location = "Whitehorse, YT"}), {"Whitehorse", "Yukon"}},
      {caller({.location = "Yellowknife, Northwest Territories"}), {"Yellowknife", "NT"}},
      {caller({.location = "Iqaluit NU"}), {"Iqaluit", "Nunavut"}},
      {caller({.city = "Halifax", .state = "NS", .country = "CAN"}), {"Halifax", "Nova Scotia"}},
      {caller({.city = "Whitehorse", .state = "YT", .country = "CAN"}), {"Whitehorse", "Yukon"}},
      {caller({.location = "Halifax", .telephone = "902-555-0100"}), {"Halifax", "area code 902"}},
  };
  for (const auto& c : cases) {
    const Place place = place_of(c.record);
    EXPECT_EQ(place.town, c.place.town) << c.record.location << c.record.city;
    EXPECT_EQ(place.region, c.place.region) << c.record.location << c.record.city;
  }
}

TEST(HostUser, TownAndRegionFromCityAndStateFields) {
  const struct {
    HostRecord record;
    Place place;
  } cases[] = {
      {caller({.city = "Raleigh", .state = "NC", .country = "USA"}), {"Raleigh", "NC"}},
      {caller({.city = "Raleigh", .state = "NC"}), {"Raleigh", "NC"}},
      {caller({.city = "Ottawa", .state = "ON", .country = "CAN"}), {"Ottawa", "Ontario"}},
      {caller({.city = "Raleigh", .state = "", .telephone = "919-555-0100"}),
       {"Raleigh", "area code 919"}},
      // The fields as typed: any case, old codes, the country in any spelling.
      {caller({.city = "Austin", .state = "tx", .country = "usa"}), {"Austin", "TX"}},
      {caller({.city = "Winnipeg", .state = "mb", .country = "CDN"}), {"Winnipeg", "Manitoba"}},
      {caller({.city = "Montreal", .state = "PQ", .country = "can"}), {"Montreal", "Quebec"}},
      {caller({.city = "Austin", .state = "TX", .country = "U.S", .telephone = "212-555-0100"}),
       {"Austin", "TX"}},
      // The state field when the city is empty, not the telephone.
      {caller({.state = "TX", .country = "USA", .telephone = "212-555-0100"}), {"", "TX"}},
      {caller({.country = "USA", .telephone = "212-555-0100"}), {"", "area code 212"}},
      // A state field that names no region leaves the telephone to say.
      {caller({.city = "Austin", .state = "XX", .telephone = "512-555-0100"}),
       {"Austin", "area code 512"}},
      // The city field is the town as typed, even when it names a state itself.
      {caller({.city = "Austin, TX", .state = "NC"}), {"Austin, TX", "NC"}},
      // Another country: no region, whatever its state field or telephone.
      {caller({.city = "Perth", .state = "WA", .country = "AUS", .telephone = "919-555-0100"}),
       {"Perth", std::string(kNamedNoRegion)}},
      {caller({.city = "Perth", .state = "WA", .telephone = "+61 8 9555 0100"}),
       {"Perth", std::string(kNamedNoRegion)}},
  };
  for (const auto& c : cases) {
    const Place place = place_of(c.record);
    EXPECT_EQ(place.town, c.place.town) << c.record.city;
    EXPECT_EQ(place.region, c.place.region) << c.record.city;
  }
}

TEST(HostUser, WhoCounts) {
  constexpr std::int64_t kRun = 1'800'000'000;
  constexpr std::int64_t kThirtyDays = 30 * 86400;
  const HostRecord active = caller({.has_level = true,
                                    .level = 20,
                                    .location = "Austin, TX",
                                    .calls = 3,
                                    .last_call = kRun - 100});
  const auto status_of = [](const HostRecord& record, const ReadingRules& rules) {
    SourceUser user;
    take_host_user(record, rules, postal_regions(rules.area_codes), {.location = 30}, user);
    return user.status;
  };
  using Status = SourceUser::Status;
  HostRecord failed = active;
  failed.failure = "broken";
  HostRecord no_caller = active;
  no_caller.caller = false;
  HostRecord no_level = active;
  no_level.has_level = false;
  no_level.level = 0;
  HostRecord huge = active;
  huge.uploads = std::int64_t{1} << 31;
  HostRecord lowest = active;
  lowest.calls = -(std::int64_t{1} << 31);
  HostRecord at_limit = active;
  at_limit.last_call = kRun - kThirtyDays;
  HostRecord past_limit = active;
  past_limit.last_call = kRun - kThirtyDays - 1;
  HostRecord never = active;
  never.last_call = kNeverCalled;
  // --exclude-level's levels screen as line 4's does, but never a user without a level.
  constexpr std::int64_t kSysopLevels[] = {90, 20};
  constexpr std::int64_t kOtherLevels[] = {90, 99};
  constexpr std::int64_t kLevelZero[] = {0};
  // --exclude-user's names: the letters A to Z in either case, the blanks around left aside.
  HostRecord named = active;
  named.name = " SysopJoe  ";
  HostRecord unnamed = active;  // a reader that takes no name
  unnamed.name = "";
  const std::string kSysop[] = {"sysopjoe"};
  const std::string kEmptyAndOthers[] = {"", "Sysop", "SysopJoe2"};
  const struct {
    const HostRecord& record;
    ReadingRules rules;
    Status status;
  } cases[] = {
      {active, {.excluded_value = 0, .more_excluded_levels = kSysopLevels}, Status::kScreened},
      {active, {.excluded_value = 0, .more_excluded_levels = kOtherLevels}, Status::kCounted},
      {no_level, {.excluded_value = 5, .more_excluded_levels = kLevelZero}, Status::kCounted},
      {named, {.excluded_users = kSysop}, Status::kScreened},
      {named, {.excluded_users = kEmptyAndOthers}, Status::kCounted},
      {unnamed, {.excluded_users = kSysop}, Status::kCounted},
      {unnamed, {.excluded_users = kEmptyAndOthers}, Status::kCounted},
      {active, {.excluded_value = 0}, Status::kCounted},
      {active, {.excluded_value = 20}, Status::kScreened},
      {active, {.excluded_value = 20.5}, Status::kCounted},
      {no_level, {.excluded_value = 0}, Status::kCounted},  // no levels: line 4 screens no one
      {failed, {}, Status::kFailed},
      {no_caller, {}, Status::kNoCaller},
      {huge, {}, Status::kFailed},  // no host keeps such a figure for one user
      {lowest, {}, Status::kCounted},
      {at_limit, {.oldest_call = kRun - kThirtyDays}, Status::kCounted},
      {past_limit, {.oldest_call = kRun - kThirtyDays}, Status::kNotRecent},
      {never, {.oldest_call = kRun - kThirtyDays}, Status::kNotRecent},
      {never, {}, Status::kCounted},  // without --since, last calls do not matter
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(status_of(cases[i].record, cases[i].rules), cases[i].status) << "case " << i;
  }
}

}  // namespace
}  // namespace marvol::survey
