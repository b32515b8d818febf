/*
 * Builds small tally files in a scratch directory, sums them with region_figures, and checks both
 * the sums and the bulletin written from them. figures_of takes a list of users to a RegionFigures
 * by way of a real file, so each test covers the reading as well as the summing. The tests of the
 * sums compare rows as text made by shown; those of the bulletin pass the figures on to
 * write_regions_bulletin and search the file it leaves. The tally has to be closed before it is
 * read back.
 */
#include "bulletin/region_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulletin/dialect.h"
#include "platform/testing/scratch.h"
#include "tally/tally_file.h"

namespace marvol::bulletin {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;

// "name: users calls" for each row.
std::vector<std::string> shown(const std::vector<RegionRow>& rows) {
  std::vector<std::string> texts;
  texts.reserve(rows.size());
  for (const RegionRow& row : rows) {
    texts.push_back(row.name + ": " + std::to_string(row.counts.users) + " " +
                    std::to_string(row.counts.calls));
  }
  return texts;
}

// One call of TallyFile::add, which counts one user: a town listed twice counts two users, as
// Austin does below.
struct Added {
  const char* town;
  const char* region;
  std::int64_t calls;
};

// The width shapes only the tally file written here; region_figures is given nothing but the path.
RegionFigures figures_of(const ScratchDirectory& dir, const std::vector<Added>& users,
                         survey::CountWidth width = survey::CountWidth::kSixteenBits) {
  {
    survey::TallyFile tally(dir / "CITY.DAT", width);
    // Messages, uploads and downloads stay 0, so rows with equal users are ranked by calls alone.
    for (const Added& user : users) tally.add(user.town, user.region, user.calls, 0, 0, 0);
    tally.close();
  }
  return region_figures(dir / "CITY.DAT");
}

TEST(RegionFigures, TownsSummedPerRegionThenCountriesThenTheRest) {
  ScratchDirectory dir;
  // TX gets 3 users with 5 + 5 + 1 = 11 calls, CO 2 users with 1 + 1.
  const RegionFigures figures = figures_of(dir, {{"Denver", "CO", 1},
                                                 {"Austin", "TX", 5},
                                                 {"Boulder", "CO", 1},
                                                 {"London, England", "", 2},
                                                 {"Glasgow, Scotland, UK", "", 1},
                                                 {"Sydney, NSW", "", 4},
                                                 {"Earth", "", 1},
                                                 {"Paris, Europe", "", 1},
                                                 {"Austin", "TX", 5},
                                                 {"Waco", "TX", 1}});
  // Equal users: more calls first; the rest in the order first met.
  EXPECT_EQ(shown(figures.regions), (std::vector<std::string>{"TX: 3 11", "CO: 2 2"}));
  // Users rank before calls: the United Kingdom's 2 users with 2 + 1 calls come ahead of
  // Australia's one user with 4.
  EXPECT_EQ(shown(figures.countries),
            (std::vector<std::string>{"United Kingdom: 2 3", "Australia: 1 4"}));
  // Earth and "Paris, Europe" name neither a region nor a country, one call each.
  EXPECT_EQ(figures.without_region.users, 2);
  EXPECT_EQ(figures.without_region.calls, 2);
}

TEST(RegionFigures, SumsOfARegionPassSixteenBits) {
  ScratchDirectory dir;
  // Each town's 30000 calls fit a signed 16-bit count, which ends at 32767; their sum does not.
  const RegionFigures figures =
      figures_of(dir, {{"Denver", "CO", 30000}, {"Boulder", "CO", 30000}});
  EXPECT_EQ(shown(figures.regions), (std::vector<std::string>{"CO: 2 60000"}));
}

TEST(RegionsBulletin, RowsOfEachListInOrderRankedOnUnderItsOwnHeadings) {
  ScratchDirectory dir;
  // The 40000 calls need the wide counts; with them Waco's two users make 40001.
  const RegionFigures figures = figures_of(dir,
                                           {{"Denver", "CO", 1},
                                            {"London, England", "", 2},
                                            {"Earth", "", 1},
                                            {"Waco", "TX", 1},
                                            {"Waco", "TX", 40000}},
                                           survey::CountWidth::kWide);
  const BulletinSummary summary =
      write_regions_bulletin(dir / "REGIONS.BBS", figures, Dialect::kNative);
  EXPECT_EQ(summary.rows, 4u);
  EXPECT_EQ(summary.pages, 1u);
  // The text as shown: without the "@X" colour codes.
  std::string bulletin = read_bytes(dir / "REGIONS.BBS");
  // A code is "@X" and two hex digits, four characters in all.
  for (std::size_t code; (code = bulletin.find("@X")) != std::string::npos;) {
    bulletin.erase(code, 4);
  }
  EXPECT_NE(bulletin.find(" Callers by region "), std::string::npos);
  EXPECT_NE(bulletin.find(" # Region "), std::string::npos);
  EXPECT_EQ(bulletin.find(" # Town "), std::string::npos);
  std::vector<std::size_t> at;
  for (const char* row : {"   1 TX ", "   2 CO ", "   3 United Kingdom ", "   4 (no region) "}) {
    // The ranks in these texts run on from the regions through the country to the last row, and
    // rising offsets show the order.
    at.push_back(bulletin.find(row));
    EXPECT_NE(at.back(), std::string::npos) << row;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  // No ", " of an empty region after a name; a sum past 99999 in its five columns.
  EXPECT_EQ(bulletin.find("TX, "), std::string::npos);
  EXPECT_NE(bulletin.find("40001"), std::string::npos);
}

TEST(RegionsBulletin, NoUsersWithoutARegionGiveNoRowForThem) {
  ScratchDirectory dir;
  const RegionFigures figures = figures_of(dir, {{"Denver", "CO", 1}});
  EXPECT_EQ(write_regions_bulletin(dir / "REGIONS.BBS", figures, Dialect::kNative).rows, 1u);
  EXPECT_EQ(read_bytes(dir / "REGIONS.BBS").find("(no region)"), std::string::npos);
}

}  // namespace
}  // namespace marvol::bulletin
