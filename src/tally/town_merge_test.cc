/*
 * Checks merge_towns() on real tally files in a scratch directory. Each test hands merged() a list
 * of users; it tallies them with a TallyFile, lets merge_towns() rewrite that file, and decodes
 * the raw bytes into one string per record. Comparing whole lists checks the order of the records
 * as well as their texts and sums. The parameterized cases also check how many users were given a
 * region.
 */
#include "tally/town_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "places/place_text.h"
#include "platform/testing/scratch.h"
#include "tally/tally_file.h"

namespace marvol::survey {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;

// Users of a place, each with these figures, tallied in the order given.
struct Users {
  std::string town, region;
  // The number of users to tally, each through its own add().
  int count;
  // Calls of each user, not of the place: two users with 5 calls give "2|10". At the default of 1
  // the users and calls in an expected record are equal.
  std::int64_t calls = 1;
};

// What a record of the merged tally says: "town|region|users|calls".
std::vector<std::string> merged(const ScratchDirectory& dir, const std::vector<Users>& users,
                                const TownMergeRules& rules, TownMergeSummary* summary = nullptr) {
  const std::string path = dir / "CITY.DAT";
  {
    // The inner block ends the TallyFile's life before merge_towns() rewrites the same path.
    TallyFile tally(path, rules.count_width);
    for (const Users& place : users) {
      for (int i = 0; i < place.count; ++i)
        tally.add(place.town, place.region, place.calls, 0, 0, 0);
    }
  }
  const TownMergeSummary done = merge_towns(path, rules);
  if (summary != nullptr) *summary = done;
  const std::string bytes = read_bytes(path);
  std::vector<std::string> records;
  // Stops before an incomplete record at the end, so decoding never reads past the bytes; the
  // remainder check below the loop reports such a tail.
  for (std::size_t at = 0; at + kTallyRecordLength <= bytes.size(); at += kTallyRecordLength) {
    const TallyRecord record = decode_tally_record(
        std::span<const char, kTallyRecordLength>(bytes.data() + at, kTallyRecordLength), path,
        at / kTallyRecordLength + 1);
    records.push_back(record.town + "|" + record.region + "|" +
                      std::to_string(record.counts.users) + "|" +
                      std::to_string(record.counts.calls));
  }
  EXPECT_EQ(bytes.size() % kTallyRecordLength, 0u);
  // The summary must agree with what was really written to the file.
  EXPECT_EQ(done.towns, records.size());
  return records;
}

// Fields not named here keep their defaults: towns as typed, the 1996 area codes and 16-bit
// counts.
constexpr TownMergeRules kMerge{.merge_spellings = true, .region_from_board = false};
constexpr TownMergeRules kBoard{.merge_spellings = false, .region_from_board = true};
constexpr TownMergeRules kBoth{.merge_spellings = true, .region_from_board = true};

// Gulfport sums 2 + 5 + 1 = 8 users, stands before Biloxi where "gulfport" came first, and takes
// the text that 5 of them typed. The two Montreal spellings tie at 1, so the first met wins. The
// same town under LA is another record.
TEST(TownMerge, SpellingsOfATownBecomeOneRecordWhereTheFirstStoodInTheMajoritySpelling) {
  ScratchDirectory dir;
  // The literal is split after \x82 because a hex escape takes every hex digit that follows, and
  // the "a" of "al" is one.
  EXPECT_EQ(merged(dir,
                   {{"gulfport", "MS", 2},
                    {"Biloxi", "MS", 3},
                    {"Gulfport", "MS", 5},
                    {"GULFPORT", "MS", 1},
                    {"Gulfport", "LA", 1},
                    {"Montr\x82"
                     "al",
                     "Quebec", 1},
                    {"Montreal", "Quebec", 1},
                    {"St. John's", "Newfoundland", 1},
                    {"St Johns", "Newfoundland", 2}},
                   kMerge),
            (std::vector<std::string>{"Gulfport|MS|8|8", "Biloxi|MS|3|3", "Gulfport|LA|1|1",
                                      "Montr\202al|Quebec|2|2",  // \202: code page 437's e-acute
                                      "St Johns|Newfoundland|3|3"}));
}

// Under TX the three texts sum to 1 + 2 + 1 = 4 users, and "Austin, TX" has the most. Under OK the
// same text names a region other than its record's, so it stays a record of its own.
TEST(TownMerge, ATownThatNamesItsOwnRegionIsThatTown) {
  ScratchDirectory dir;
  // The native host keeps the city field whole; the region comes from the telephone.
  EXPECT_EQ(merged(dir,
                   {{"Austin Texas", "TX", 1},
                    {"Austin, TX", "TX", 2},
                    {"Austin", "TX", 1},
                    {"Austin, TX", "OK", 1}},
                   kMerge),
            (std::vector<std::string>{"Austin, TX|TX|4|4", "Austin, TX|OK|1|1"}));
  // A region of a row it shares, under that row's text.
  EXPECT_EQ(merged(dir, {{"Halifax, NS", "Nova Scotia/PEI", 2}, {"Halifax", "Nova Scotia/PEI", 1}},
                   {.merge_spellings = true, .area_codes = AreaCodeTable::kCurrent}),
            (std::vector<std::string>{"Halifax, NS|Nova Scotia/PEI|3|3"}));
}

// Every user here has a region, so the board rule alone has nothing to change.
TEST(TownMerge, KeptSpellingsStayApart) {
  ScratchDirectory dir;
  EXPECT_EQ(merged(dir, {{"Gulfport", "MS", 2}, {"gulfport", "MS", 1}}, kBoard),
            (std::vector<std::string>{"Gulfport|MS|2|2", "gulfport|MS|1|1"}));
}

struct BoardCase {
  // Becomes the end of the test's name, so it may hold only characters GoogleTest accepts there,
  // such as letters and digits.
  const char* name;
  std::vector<Users> users;
  std::vector<std::string> records;
  // Expected users_given_region: users, not records.
  std::uint64_t given;
};

class BoardRegion : public testing::TestWithParam<BoardCase> {};

TEST_P(BoardRegion, TownWithoutRegionTakesTheOneItsOtherCallersAgreeOn) {
  ScratchDirectory dir;
  TownMergeSummary summary;
  EXPECT_EQ(merged(dir, GetParam().users, kBoth, &summary), GetParam().records);
  EXPECT_EQ(summary.users_given_region, GetParam().given);
}

// In GivenTextCountsWithTheSameTextTyped the 2 users given MS and the 1 who typed it make 3 for
// "Tupelo" against 2 for "TUPELO", which would win without them. Peru and London each have two
// callers agreeing on a region, enough to give it, so only the rule about places abroad keeps
// those records apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoardRegion,
    testing::Values(
        BoardCase{"AllAgree",
                  {{"Gulfport", "", 3}, {"Gulfport", "MS", 2}, {"gulfport", "MS", 1}},
                  {"Gulfport|MS|6|6"},
                  3},
        BoardCase{"CallersDisagree",
                  {{"Springfield", "", 2}, {"Springfield", "IL", 4}, {"Springfield", "MO", 3}},
                  {"Springfield||2|2", "Springfield|IL|4|4", "Springfield|MO|3|3"},
                  0},
        BoardCase{"OnlyOneCallerGaveIt",
                  {{"Tupelo", "", 2}, {"Tupelo", "MS", 1}},
                  {"Tupelo||2|2", "Tupelo|MS|1|1"},
                  0},
        BoardCase{"TwoCallersInTwoSpellings",
                  {{"Tupelo", "", 1}, {"Tupelo", "MS", 1}, {"TUPELO", "MS", 1}},
                  {"Tupelo|MS|3|3"},
                  1},
        // The text of a town given its region counts with the same text typed with it.
        BoardCase{"GivenTextCountsWithTheSameTextTyped",
                  {{"TUPELO", "MS", 2}, {"Tupelo", "", 2}, {"Tupelo", "MS", 1}},
                  {"Tupelo|MS|5|5"},
                  2},
        // "Peru" alone is the country; Peru, Indiana is a town too.
        BoardCase{"TextThatNamesAPlaceAbroad",
                  {{"Peru", "", 1}, {"Peru", "IN", 2}},
                  {"Peru||1|1", "Peru|IN|2|2"},
                  0},
        // A host's country field named the United Kingdom: his town alone says London.
        BoardCase{"CallerWhoNamedAPlaceOutsideTheTable",
                  {{"London", std::string(kNamedNoRegion), 2}, {"London", "Ontario", 2}},
                  {"London||2|2", "London|Ontario|2|2"},
                  0},
        BoardCase{"NoCallerGaveARegion", {{"Earth", "", 3}}, {"Earth||3|3"}, 0}),
    [](const testing::TestParamInfo<BoardCase>& row) { return std::string(row.param.name); });

// The two callers who gave MS typed different spellings, yet together they reach the two that the
// rule needs. Only the record with identical text is then joined.
TEST(TownMerge, BoardRegionWithKeptSpellingsJoinsOnlyTheSameText) {
  ScratchDirectory dir;
  TownMergeSummary summary;
  EXPECT_EQ(merged(dir, {{"Gulfport", "", 1}, {"Gulfport", "MS", 1}, {"gulfport", "MS", 1}}, kBoard,
                   &summary),
            (std::vector<std::string>{"Gulfport|MS|2|2", "gulfport|MS|1|1"}));
  EXPECT_EQ(summary.users_given_region, 1u);
}

// With both rules off, kNamedNoRegion still becomes the empty region, which makes two London
// records the same: 2 + 1 = 3. The lower-case spelling stays apart.
TEST(TownMerge, APlaceOutsideTheTableIsTheEmptyRegionWhenNothingElseIsAsked) {
  ScratchDirectory dir;
  EXPECT_EQ(merged(dir,
                   {{"London", std::string(kNamedNoRegion), 2},
                    {"Biloxi", "MS", 1},
                    {"London", "", 1},
                    {"london", "", 1}},
                   TownMergeRules{}),
            (std::vector<std::string>{"London||3|3", "Biloxi|MS|1|1", "london||1|1"}));
}

// Gulfport's calls would sum to 20000 + 20000 + 1 = 40001, too many for a 16-bit count, while
// Biloxi's 30000 + 2767 = 32767 just fits and is merged.
TEST(TownMerge, SpellingsWhoseSumsLeaveA16BitCountStayAsTallied) {
  ScratchDirectory dir;
  TownMergeSummary summary;
  EXPECT_EQ(merged(dir,
                   {{"Gulfport", "", 1, 20000},
                    {"Gulfport", "MS", 1, 20000},
                    {"GULFPORT", "MS", 1, 1},
                    {"Biloxi", "MS", 1, 30000},
                    {"biloxi", "MS", 1, 2767}},
                   kBoth, &summary),
            (std::vector<std::string>{"Gulfport||1|20000", "Gulfport|MS|1|20000", "GULFPORT|MS|1|1",
                                      "Biloxi|MS|2|32767"}));
  // The Gulfport user without a region stays without one, since giving it MS was part of the merge
  // that was dropped.
  EXPECT_EQ(summary.users_given_region, 0u);
  ASSERT_EQ(summary.warnings.size(), 1u);
  // The 3 counts the record without a region along with the two under MS.
  EXPECT_NE(summary.warnings[0].find("the 3 spellings of Gulfport, MS are kept apart"),
            std::string::npos)
      << summary.warnings[0];
}

TEST(TownMerge, WideCountsSumPast16Bits) {
  ScratchDirectory dir;
  TownMergeRules rules = kMerge;
  // merged() passes this width to the TallyFile and, within the rules, to merge_towns(), so both
  // treat the file alike.
  rules.count_width = CountWidth::kWide;
  EXPECT_EQ(merged(dir, {{"Gulfport", "MS", 1, 30000}, {"gulfport", "MS", 1, 30000}}, rules),
            (std::vector<std::string>{"Gulfport|MS|2|60000"}));
}

// No records, no warnings needed: the file must hold zero records and the summary must say 0
// towns.
TEST(TownMerge, EmptyTallyStaysEmpty) {
  ScratchDirectory dir;
  EXPECT_EQ(merged(dir, {}, kBoth), std::vector<std::string>{});
}

}  // namespace
}  // namespace marvol::survey
