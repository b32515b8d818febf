// Wide counts: a figure past five columns in its short form, the ranking by exact values and the
// exports' exact figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "bulletin/export_csv.h"
#include "bulletin/list_line.h"
#include "bulletin/ranked_list.h"
#include "bulletin/ranked_towns.h"
#include "platform/testing/scratch.h"
#include "tally/tally_file.h"

namespace marvol::bulletin {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;

// A count and the exact text it must be shown as.
struct ShortFormCase {
  std::int64_t count;
  const char* shown;
};

TEST(FiveColumnCount, ExactUpToFiveColumnsThenCutTowardZeroWithAUnit) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  // The pairs sit on both sides of each change of unit. 9999999 still fits as "9999k", but
  // 10000000 would need six columns as "10000k" and moves on to "10M". A minus sign takes a column
  // too, so -10000 is already shortened while 99999 is not. 123999 stays "123k" because digits are
  // cut, not rounded. The lowest value would be "-9223P", six columns, hence "-9E"; its magnitude
  // does not fit the signed type, so simply negating it would overflow.
  const ShortFormCase cases[] = {
      {0, "0"},           {32768, "32768"},        {99999, "99999"},
      {100000, "100k"},   {123456, "123k"},        {123999, "123k"},
      {9999999, "9999k"}, {10000000, "10M"},       {12345678901, "12G"},
      {kMost, "9223P"},   {-9999, "-9999"},        {-10000, "-10k"},
      {-999999, "-999k"}, {-1000000, "-1M"},       {-1999999999, "-1G"},
      {kLeast, "-9E"},    {99999999999999, "99T"}, {1'000'000'000'000'000, "1000T"}};
  for (const ShortFormCase& c : cases) {
    const std::string shown = five_column_count(c.count);
    EXPECT_EQ(shown, c.shown) << c.count;
    EXPECT_LE(shown.size(), kNumberFieldWidth) << c.count;
  }
}

std::string padded(const std::string& place) {
  // The place must not be longer than kTextPartLength, or the unsigned subtraction wraps to a huge
  // length.
  return place + std::string(kTextPartLength - place.size(), ' ');
}

// Four towns of one user each, in record order: their calls alone decide the ranking.
ListFiles wide_fixture(const ScratchDirectory& dir) {
  ListFiles files = list_files_in(dir.path().string() + "/");
  survey::TallyFile tally(files.tally, survey::CountWidth::kWide);
  // After the calls come downloads, uploads and messages, the reverse of the order in the list and
  // the export: 40, 5, 170000 here is read back as 170000, 5, 40.
  tally.add("Austin", "TX", 123456, 40, 5, 170000);
  tally.add("Waco", "TX", 99999, 1, 2, 3);
  tally.add("Dallas", "TX", 123999, 0, 0, 0);
  tally.add("Elm", "TX", -20000, 0, 0, 0);
  tally.add("Plano", "TX", 7, 0, 0, 0);
  tally.close();
  build_ranked_list(files);
  return files;
}

TEST(WideRankedList, OrdersByExactCountsWhereTheShortFormsAreAlikeOrTheTextsWouldMisorder) {
  ScratchDirectory dir;
  // Dallas and Austin both show "123k", so only the exact 123999 and 123456 can put Dallas first,
  // although Austin was added before it.
  const ListFiles files = wide_fixture(dir);
  // By their texts " 123k" would follow "99999" and "  -20k" stand above "    7".
  EXPECT_EQ(read_bytes(files.second_list),
            padded("Dallas, TX") + "    1  123k     0     0     0\r\n" + padded("Austin, TX") +
                "    1  123k  170k     5    40\r\n" + padded("Waco, TX") +
                "    1 99999     3     2     1\r\n" + padded("Plano, TX") +
                "    1     7     0     0     0\r\n" + padded("Elm, TX") +
                "    1  -20k     0     0     0\r\n");
  // The exports rank as the bulletin does, with the exact figures.
  write_csv_export(dir / "towns.csv", RankedTowns(files.tally, files.first_list), RunFacts{});
  // The 1970 run time comes from the default RunFacts, which keeps the expected text fixed.
  EXPECT_EQ(read_bytes(dir / "towns.csv"),
            "rank,town,region,region_code,users,calls,messages,uploads,downloads,run_time\r\n"
            "1,Dallas,TX,TX,1,123999,0,0,0,1970-01-01T00:00:00Z\r\n"
            "2,Austin,TX,TX,1,123456,170000,5,40,1970-01-01T00:00:00Z\r\n"
            "3,Waco,TX,TX,1,99999,3,2,1,1970-01-01T00:00:00Z\r\n"
            "4,Plano,TX,TX,1,7,0,0,0,1970-01-01T00:00:00Z\r\n"
            "5,Elm,TX,TX,1,-20000,0,0,0,1970-01-01T00:00:00Z\r\n");
}

TEST(WideRankedList, UsersPastSixteenBitsRankFirstAndTotalsAreExact) {
  ScratchDirectory dir;
  const ListFiles files = list_files_in(dir.path().string() + "/");
  {
    survey::TallyFile tally(files.tally, survey::CountWidth::kWide);
    tally.add("Small", "NC", 30000, 0, 0, 0);
    // Each call adds one user, so the town ends with 33000 users and 66000 calls. Held in a signed
    // 16-bit field, 33000 would read as -32536 and rank below the single user of "Small".
    for (int i = 0; i < 33000; ++i) tally.add("Large", "NC", 2, 0, 0, 1);
    tally.close();
  }
  build_ranked_list(files);
  EXPECT_EQ(read_bytes(files.second_list),
            padded("Large, NC") + "33000 66000 33000     0     0\r\n" + padded("Small, NC") +
                "    1 30000     0     0     0\r\n");
  const RankedTowns towns(files.tally, files.first_list);
  // Towns are numbered by rank from 1, not by the order of adding, in which "Small" came first.
  EXPECT_EQ(towns.town(1).town, "Large");
  EXPECT_EQ(towns.totals().users, 33001);
  // 66000 and 30000 calls; the users above are 33000 and 1.
  EXPECT_EQ(towns.totals().calls, 96000);
}

}  // namespace
}  // namespace marvol::bulletin
