// The finished bulletin from a users file, and what a failed run leaves of an earlier one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bulletin/page_lines.h"
#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

// Put in TOWNS.BBS before a run, so that a replaced or emptied bulletin can be told from one the
// run did not touch.
constexpr const char* kOldBulletin = "an earlier bulletin\r\n";

// Gives the characters by number, so they do not depend on the encoding of this source. The cast
// keeps the low eight bits where char is signed: 219 is stored as the byte 0xDB.
std::string bytes(int code, std::size_t count = 1) {
  return std::string(count, static_cast<char>(code));
}

// Each edge is three cells, a 4-byte @X colour code and one character apiece: 15 bytes in the file
// but 3 columns on the screen. The byte counts checked below include both edges.
const std::string kLeft = "@X0F" + bytes(219) + "@X07" + bytes(219) + "@X11" + bytes(219);
const std::string kRight = "@X11" + bytes(219) + "@X07" + bytes(219) + "@X08" + bytes(219);

// Pads nothing itself: the caller passes the rank in 4 characters, the town in 22 and the counts
// in 37 (5 for users, then 8 for each of the other four). With the 66 fixed bytes and the CRLF
// that makes 131 bytes, the figure the larger test multiplies by its 40 rows. On the screen the
// line is 77 columns wide, like the frame lines of page().
std::string row(const std::string& rank, const std::string& town_cell, const std::string& counts) {
  return kLeft + "@X10" + bytes(179) + "@X13" + rank + "@X1B " + town_cell + " @X19" + bytes(179) +
         "@X10" + bytes(179) + "@X1B " + counts + " @X19" + bytes(179) + kRight + "\r\n";
}

// One page around the given row lines, spelled out byte by byte.
std::string page(const std::string& rows) {
  // The parentheses make the first addition one with a std::string; two bare literals cannot be
  // added. The rules between the corners are as wide as the cells of row(): 28 columns for rank
  // and town, 39 for the counts. Without rows a page is 508 bytes, of which the first three lines
  // take 28, 99 and 163.
  return "@X0F@MOREON@@BREAKON@@CLS@\r\n" + ("@X0F" + bytes(219) + "@X7F" + bytes(223, 29)) +
         "@X71 Marvollenroster @X7F" + bytes(223, 29) + "@X08" + bytes(219) + "\r\n" + kLeft +
         "@X10" + bytes(218) + bytes(196, 2) + "@X1F # Town @X10" + bytes(196, 18) + "@X19" +
         bytes(191) + "@X10" + bytes(218) + "@X1F Users @X10" + bytes(196) + "@X1F Calls @X10" +
         bytes(196, 2) + "@X1F Msgs @X10" + bytes(196, 3) + "@X1F ULs @X10" + bytes(196, 3) +
         "@X1F DLs @X19" + bytes(191) + kRight + "\r\n" + rows + kLeft + "@X10" + bytes(192) +
         "@X19" + bytes(196, 28) + bytes(217) + "@X10" + bytes(192) + "@X19" + bytes(196, 39) +
         bytes(217) + kRight + "\r\n" + "@X0F" + bytes(219) + "@X78" + bytes(220, 15) +
         "@X70 Marvol v2.0 * Pelwinthorpes * " + std::string(bulletin::kTelephoneNumber) + " @X78" +
         bytes(220, 15) + "@X08" + bytes(219) + "\r\n";
}

// Fields not named here, such as screening, keep the defaults of UserFields, with which these
// users are counted when the configuration's last value is "0".
UserFields user(const std::string& city, const std::string& telephone, std::int16_t calls,
                std::int32_t messages, std::int32_t uploads, std::int32_t downloads) {
  UserFields fields;
  fields.city = city;
  fields.telephone = telephone;
  fields.calls = calls;
  fields.messages = messages;
  fields.uploads = uploads;
  fields.downloads = downloads;
  return fields;
}

TEST(Bulletin, UsersFileGivesTheFinishedBulletinAndNoWorkFile) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  // Mobile comes first in the users file but has fewer users. Tulsa: 12 users, 340 calls,
  // 1021 messages, 15 uploads, 200 downloads; Mobile: 3, 41, 7, 0, 12.
  std::vector<UserFields> users{user("Mobile", "205-555-0100", 20, 3, 0, 6)};
  // With the Tulsa user of 10 calls added below, 11 * 30 + 10 gives the 340 calls expected, and 11
  // * 90 + 31 the 1021 messages.
  for (int n = 0; n < 11; ++n) users.push_back(user("Tulsa", "918-555-0100", 30, 90, 1, 18));
  users.push_back(user("Mobile", "205-555-0101", 20, 3, 0, 6));
  users.push_back(user("Tulsa", "918-555-0199", 10, 31, 4, 2));
  // Same town as the users above, with large figures: if this record were counted, Tulsa would
  // show 13 users and 1339 calls. It still adds to the 16 users read, which is why the summary
  // says 15 counted.
  UserFields skipped = user("Tulsa", "918-555-0100", 999, 999, 999, 999);
  skipped.screening = 0;
  users.push_back(skipped);
  users.push_back(user("Mobile", "205-555-0102", 1, 1, 0, 0));
  write_file(dir / "USERS.DAT", users_file(users));
  write_file(dir / "TOWNS.BBS", kOldBulletin);

  const RunResult run = run_marvol(dir.path());

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(without_run_date(run.out),
            normal_console_text(
                "16 users read, 15 counted, 2 towns; 2 rows in 1 page written to TOWNS.BBS"));
  EXPECT_EQ(run.err, "");
  // The whole directory is compared, so a CITY work file or a temporary bulletin left by a
  // successful run fails the test.
  EXPECT_EQ(directory_entries(dir.path()),
            (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
  const std::string expected = page(
      row("   1", "Tulsa, OK" + std::string(13, ' '), "   12     340    1021      15     200") +
      row("   2", "Mobile, AL" + std::string(12, ' '), "    3      41       7       0      12"));
  // Checks the expectation before the bulletin: 508 bytes of frame and two rows of 131. A cell
  // padded wrongly above is reported here and not as a fault of the program.
  ASSERT_EQ(expected.size(), 770u);
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), expected);
}

// A few thousand users in 40 towns: three pages, rows ranked by users, then calls, ties in
// the order the towns first appear.
TEST(Bulletin, ThousandsOfUsersGivePagesRankedByUsers) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  struct Town {
    std::string name;
    int users = 0;
    int calls = 0;
    int first = 0;
  };
  std::vector<Town> towns;
  towns.reserve(40);
  for (int t = 0; t < 40; ++t) towns.push_back({"Town " + std::to_string(t), 0, 0, t});
  std::vector<UserFields> users;
  // The first 40 users go to towns 0 to 39 in turn, so the index order of the vector is also the
  // order of first appearance. After that the modulus runs from 1 to 40, which favours low
  // numbers: n = 100 gives 707 % 21, town 14.
  for (int n = 0; n < 4000; ++n) {
    // A skewed spread with equal user counts among some towns, so calls decide, and some
    // towns equal in both.
    const int t = n < 40 ? n : (n * 7 + n / 13) % (1 + n % 40);
    // Calls per user depend on the town alone, so of two towns with equally many users the one
    // whose number divides by 3 has twice the calls and must rank first.
    const auto calls = static_cast<std::int16_t>(t % 3 == 0 ? 2 : 1);
    users.push_back(user(towns[static_cast<std::size_t>(t)].name, "303-555-0100", calls, 0, 0, 0));
    towns[static_cast<std::size_t>(t)].users += 1;
    towns[static_cast<std::size_t>(t)].calls += calls;
  }
  write_file(dir / "USERS.DAT", users_file(users));

  const RunResult run = run_marvol(dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;

  // The sort has to be stable: towns equal in users and calls must keep their order in the vector,
  // which is the order the program is expected to give them.
  std::stable_sort(towns.begin(), towns.end(), [](const Town& a, const Town& b) {
    return a.users != b.users ? a.users > b.users : a.calls > b.calls;
  });
  const std::string bulletin = read_file(dir / "TOWNS.BBS");
  // Three page frames, 40 rows, and 15 bytes of page break between one page and the next, so two
  // of those: 6794 bytes.
  EXPECT_EQ(bulletin.size(), 508u * 3 + 131u * 40 + 15u * 2);
  // Each search starts where the previous rank was found, so the rows must stand in rank order and
  // not merely be present.
  std::size_t at = 0;
  for (std::size_t rank = 1; rank <= towns.size(); ++rank) {
    char cells[128];
    // Builds the cells as the bulletin pads them: rank 7 becomes "   7", and "Town 7, CO" gets 12
    // spaces to fill 22 columns. Area code 303 gives the CO.
    std::snprintf(cells, sizeof cells, "@X13%4zu@X1B %-22s @X19", rank,
                  (towns[rank - 1].name + ", CO").c_str());
    const std::size_t found = bulletin.find(cells, at);
    ASSERT_NE(found, std::string::npos) << cells;
    at = found;
  }
  // Rank 16 opens page 2: its row line follows the page break lines and page 2's header line,
  // title bar and column heading line.
  const std::size_t rank16 = bulletin.find("@X13  16@X1B");
  ASSERT_NE(rank16, std::string::npos);
  // The search finds the first page break. From there 3 and 12 bytes pass its two lines, and 28,
  // 99 and 163 the first three lines of page 2, which puts rank 16 directly below the headings and
  // proves that page 1 ends after 15 rows.
  EXPECT_EQ(bulletin.rfind("\r\n", rank16) + 2,
            bulletin.find(" \r\n@X0F@MORE@\r\n") + 3 + 12 + 28 + 99 + 163);
}

// The users file allows towns of 30 characters: with a region of two the place is longer than
// the 30 a list line holds for it, and is cut there; the bulletin shows its first 22.
TEST(Bulletin, TownOfThirtyCharactersIsCutInsteadOfEndingTheRun) {
  ScratchDirectory dir;
  const std::string long_town = "Thirty Characters Long Townzzz";
  ASSERT_EQ(long_town.size(), 30u);
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  // Oakdale's two users take rank 1. The other two towns tie with one user and one call each, so
  // they keep file order as ranks 2 and 3.
  write_file(dir / "USERS.DAT", users_file({user("Oakdale", "919-555-0100", 1, 1, 1, 1),
                                            user("Oakdale", "919-555-0100", 1, 1, 1, 1),
                                            user(long_town, "919-555-0100", 1, 1, 1, 1),
                                            user("New Westminster", "604-555-0100", 1, 1, 1, 1)}));
  write_file(dir / "TOWNS.BBS", kOldBulletin);

  const RunResult run = run_marvol(dir.path());

  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string bulletin = read_file(dir / "TOWNS.BBS");
  EXPECT_NE(bulletin.find("@X13   2@X1B " + long_town.substr(0, 22) + " @X19"), std::string::npos);
  EXPECT_NE(bulletin.find("@X13   3@X1B New Westminster, Briti @X19"), std::string::npos);
  EXPECT_EQ(directory_entries(dir.path()),
            (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
}

TEST(Bulletin, MissingBulletinDirectoryFailsNamingTheBulletinFile) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "NOWHERE/TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_file({user("Oakdale", "919-555-0100", 1, 1, 1, 1)}));

  const RunResult run = run_marvol(dir.path());

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_NE(
      run.err.find("marvol: NOWHERE/TOWNS.BBS: cannot create: directory NOWHERE does not exist"),
      std::string::npos)
      << run.err;
  // Unlike a successful run, this one leaves its three CITY work files, and it does not create the
  // missing directory.
  EXPECT_EQ(
      directory_entries(dir.path()),
      (std::vector<std::string>{"CITY.DAT", "CITY1.DAT", "CITY2.DAT", "MARVOL.CFG", "USERS.DAT"}));
}

TEST(Bulletin, NoCountedUserEmptiesTheEarlierBulletinKeepingItsPermissions) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "10"));
  write_file(dir / "USERS.DAT", users_file({user("Oakdale", "919-555-0100", 1, 1, 1, 1)}));
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  // Mode 0604 gives the group nothing, which a file created under the usual umask of 022 would not
  // have, so a bulletin replaced without carrying over its mode is noticed.
  const fs::perms bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
  fs::permissions(dir / "TOWNS.BBS", bits);

  const RunResult run = run_marvol(dir.path());

  // Having nobody to count is not a failure: the run ends with status 0, and the bulletin stays in
  // place with no bytes instead of being removed.
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), "");
  EXPECT_EQ(fs::status(dir / "TOWNS.BBS").permissions(), bits);
  EXPECT_EQ(directory_entries(dir.path()),
            (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
}

}  // namespace
}  // namespace marvol::e2e
