/*
 * Tests RankedTowns on real files in a scratch directory: each test tallies a few callers, builds
 * both list files from that tally, then opens the towns on the tally and the first list. The
 * second list gives the expected order, as RankedTowns itself never reads it.
 */
#include "bulletin/ranked_towns.h"

#include <gtest/gtest.h>

#include <string>

#include "bulletin/list_line.h"
#include "bulletin/ranked_list.h"
#include "platform/failure.h"
#include "platform/testing/scratch.h"
#include "tally/tally_file.h"

namespace marvol::bulletin {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

// One caller to add to the tally. Callers with the same town and region make up one town with
// several users.
struct User {
  const char* town;
  const char* region;
  std::int16_t calls;
  std::int32_t messages;
};

ListFiles tally_and_rank(const ScratchDirectory& dir, const std::vector<User>& users) {
  ListFiles files = list_files_in(dir.path().string() + "/");
  {
    survey::TallyFile tally(files.tally);
    for (const User& user : users)
      tally.add(user.town, user.region, user.calls, 0, 0, user.messages);
    // The tally is closed before build_ranked_list opens it again by its path.
    tally.close();
  }
  build_ranked_list(files);
  return files;
}

TEST(RankedTowns, RankIsTheLineNumberInTheSecondList) {
  ScratchDirectory dir;
  // Ties of users broken by calls and messages, exact ties kept in first-seen order, a count
  // with a digit in the ten-thousands place and texts longer than a bulletin cell.
  const ListFiles files = tally_and_rank(dir, {{"Kelowna, Lake", "British Columbia", 3, 1},
                                               {"Tulsa", "OK", 5, 0},
                                               {"Mobile", "AL", 5, 0},
                                               {"Tulsa", "OK", 1, 0},
                                               {"Gulfport", "", 30000, 2},
                                               {"Mobile", "AL", 1, 0},
                                               {"Ames", "IA", 6, 0},
                                               {"Ames", "IA", 0, 0},
                                               {"Boise", "ID", 6, 0}});
  const RankedTowns towns(files.tally, files.first_list);
  const std::string second = read_bytes(files.second_list);
  ASSERT_EQ(towns.size(), second.size() / kListLineBytes);
  for (std::uint64_t rank = 1; rank <= towns.size(); ++rank) {
    const survey::TallyRecord town = towns.town(rank);
    // The line end is left out of the comparison, since list_line returns the text without CR LF.
    // These towns are plain ASCII, so their UTF-8 texts give the same bytes as the list's code
    // page 437.
    EXPECT_EQ(list_line(town, files.tally, 0),
              second.substr((rank - 1) * kListLineBytes, kListLineLength))
        << "rank " << rank;
  }
  // Tulsa, Mobile and Ames each have 2 users, 6 calls and no messages, so the order in which they
  // were first added decides. Kelowna comes last: of the towns with one user it has the fewest
  // calls, 3 against 30000 and 6.
  EXPECT_EQ(towns.town(1).town, "Tulsa");
  EXPECT_EQ(towns.town(2).town, "Mobile");
  EXPECT_EQ(towns.town(towns.size()).town, "Kelowna, Lake");
}

TEST(RankedTowns, TotalsSumEveryTown) {
  ScratchDirectory dir;
  const ListFiles files = tally_and_rank(
      dir, {{"Tulsa", "OK", 32000, 7}, {"Tulsa", "OK", 700, 1}, {"Ames", "IA", 32000, -3}});
  const TownTotals totals = RankedTowns(files.tally, files.first_list).totals();
  // Tulsa's two callers share one record, so there are 2 towns but 3 users. Calls are 32000 + 700
  // + 32000 = 64700, more than a signed 16-bit sum could hold, and messages are 7 + 1 - 3 = 5.
  EXPECT_EQ(totals.towns, 2u);
  EXPECT_EQ(totals.users, 3);
  EXPECT_EQ(totals.calls, 64700);
  EXPECT_EQ(totals.messages, 5);
}

TEST(RankedTowns, EmptyTallyHasNoTown) {
  ScratchDirectory dir;
  // No lines for no records passes the count check, so construction succeeds.
  const ListFiles files = tally_and_rank(dir, {});
  const RankedTowns towns(files.tally, files.first_list);
  EXPECT_EQ(towns.size(), 0u);
  EXPECT_EQ(towns.totals().users, 0);
}

TEST(RankedTowns, ListNotMatchingTheTallyIsAFailure) {
  ScratchDirectory dir;
  const ListFiles files = tally_and_rank(dir, {{"Tulsa", "OK", 1, 0}, {"Ames", "IA", 1, 0}});
  // Keeps only the first of the two lines, so that the list is still made of whole lines but is
  // one short.
  write_bytes(files.first_list, read_bytes(files.first_list).substr(0, kListLineBytes));
  try {
    const RankedTowns ranked(files.tally, files.first_list);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("CITY1.DAT does not match"), std::string::npos)
        << failure.what();
    EXPECT_NE(std::string(failure.what()).find(": 1 list line for 2 tally records"),
              std::string::npos)
        << failure.what();
  }
}

}  // namespace
}  // namespace marvol::bulletin
