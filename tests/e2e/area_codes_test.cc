// The region table a run uses: the 1996 one by default, the current one on request.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

// (town, telephone, users): each user of a town makes one call more than the one before.
struct Town {
  const char* city;
  const char* telephone;
  int users;
};

// Denver is listed under two codes. The default table gives 720 no region, so its 4 users and the
// 1 user under 303 make separate rows; the current table puts both in CO, and they merge into one
// row of 4 + 1 = 5 users.
constexpr Town kTowns[] = {
    {"Boulder", "303-555-0100", 3},  {"Denver", "720-555-0100", 4},
    {"Denver", "303-555-0199", 1},   {"Washington", "202-555-0100", 2},
    {"Halifax", "902-555-0100", 1},  {"Charlottetown", "782-555-0100", 1},
    {"Kingston", "876-555-0100", 2}, {"Gulfport", "800-555-0100", 1},
    {"New York", "212-555-0100", 2}, {"Toronto", "416-555-0100", 3},
};

std::string users_of_the_towns() {
  std::vector<UserFields> users;
  for (const Town& town : kTowns) {
    // A town's users get 10, 11, 12 and so on calls, so Boulder's three make 33 together.
    for (int n = 0; n < town.users; ++n) {
      users.push_back({.city = town.city,
                       .telephone = town.telephone,
                       .calls = static_cast<std::int16_t>(10 + n)});
    }
  }
  return users_file(users);
}

// The bulletin's rows: the place text as shown (22 columns, blanks at its end taken off) and the
// figures beside it.
std::map<std::string, std::string> rows_of(const std::string& bulletin) {
  // The first group is the place and the second the figures. The place ends at the next "@", where
  // a new colour code starts, and each lone dot stands for one byte between two codes. Being
  // static, the expression is compiled once.
  static const std::regex row("@X13 *[0-9]+@X1B ([^@]*)@X19.@X10.@X1B ([ 0-9]+) @X19");
  std::map<std::string, std::string> rows;
  for (auto it = std::sregex_iterator(bulletin.begin(), bulletin.end(), row);
       it != std::sregex_iterator(); ++it) {
    std::string place = (*it)[1];
    // For a place of nothing but blanks, find_last_not_of returns npos; adding 1 wraps to 0 and
    // the whole text is erased.
    place.erase(place.find_last_not_of(' ') + 1);
    // emplace refuses a place already in the map, so two rows with the same text fail the test
    // instead of one silently hiding the other.
    EXPECT_TRUE(rows.emplace(place, (*it)[2]).second) << place;
  }
  return rows;
}

std::string bulletin_of_a_run(const std::vector<std::string>& args) {
  // Each run gets a directory of its own, so the bulletins compared below cannot influence one
  // another.
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_of_the_towns());
  const RunResult run = run_program(marvol_program(), args, dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // The full list is compared: the bulletin is the one file a run may add, and work files must be
  // gone by its end.
  EXPECT_EQ(directory_entries(dir.path()),
            (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
  return read_file(dir / "TOWNS.BBS");
}

TEST(AreaCodes, TheCurrentTableChangesOnlyTheRowsOfCodesItGivesAnotherRegion) {
  const std::string by_default = bulletin_of_a_run({});
  // Naming the 1996 table must give the same bytes as naming none.
  EXPECT_EQ(bulletin_of_a_run({"--area-codes", "1996"}), by_default);
  const std::map<std::string, std::string> old_rows = rows_of(by_default);
  const std::map<std::string, std::string> new_rows =
      rows_of(bulletin_of_a_run({"--area-codes=current"}));

  // Users, then the figures as the bulletin shows them.
  const std::map<std::string, int> old_users = {
      {"Boulder, CO", 3},          {"Denver,", 4},         {"Denver, CO", 1}, {"Washington,", 2},
      {"Halifax, Nova Scotia", 1}, {"Charlottetown,", 1},  {"Kingston,", 2},  {"Gulfport,", 1},
      {"New York, NY", 2},         {"Toronto, Ontario", 3}};
  // Places are cut at 22 columns, which is why "Halifax, Nova Scotia/P" and "Charlottetown, Nova
  // Sc" stop in the middle of a word. Gulfport's 800 number has no region in either table.
  const std::map<std::string, int> new_users = {{"Boulder, CO", 3},
                                                {"Denver, CO", 5},
                                                {"Washington, DC", 2},
                                                {"Halifax, Nova Scotia/P", 1},
                                                {"Charlottetown, Nova Sc", 1},
                                                {"Kingston, Jamaica", 2},
                                                {"Gulfport,", 1},
                                                {"New York, NY", 2},
                                                {"Toronto, Ontario", 3}};
  const auto users_in = [](const std::map<std::string, std::string>& rows) {
    std::map<std::string, int> users;
    // stoi skips leading blanks and stops after the first number, which is the users figure; the
    // rest of the figures is ignored here.
    for (const auto& [place, figures] : rows) users[place] = std::stoi(figures);
    return users;
  };
  EXPECT_EQ(users_in(old_rows), old_users);
  EXPECT_EQ(users_in(new_rows), new_users);
  // The towns whose codes both tables give the same region keep their rows to the byte.
  for (const char* place : {"Boulder, CO", "Gulfport,", "New York, NY", "Toronto, Ontario"}) {
    // The place is the key and so already equal; this compares the figures with their blanks. A
    // missing place makes at() throw, which fails the test as well. Halifax is left out because
    // its region text differs between the tables.
    EXPECT_EQ(new_rows.at(place), old_rows.at(place)) << place;
  }
}

TEST(AreaCodes, BadTableTouchesNeitherTheWorkFilesNorTheBulletin) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_of_the_towns());
  write_file(dir / "TOWNS.BBS", "the bulletin of last night");
  // A work file planted beforehand: its text shows whether a refused run deleted or rewrote it.
  write_file(dir / "CITY.DAT", "left by a failed run");
  // An unknown table, a known one in the wrong case, and the option given twice, which is refused
  // even though both values agree.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--area-codes", "2026"},
        {"--area-codes=CURRENT"},
        {"--area-codes", "current", "--area-codes=current"}}) {
    const RunResult run = run_program(marvol_program(), args, dir.path());
    EXPECT_EQ(run.exit_status, 2) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: marvol"), std::string::npos) << run.err;
    // The files are not written afresh between the three runs, so each refused run has to leave
    // them as they were.
    EXPECT_EQ(read_file(dir / "TOWNS.BBS"), "the bulletin of last night");
    EXPECT_EQ(read_file(dir / "CITY.DAT"), "left by a failed run");
    // The same four files as at the start: a refused run adds none.
    EXPECT_EQ(directory_entries(dir.path()),
              (std::vector<std::string>{"CITY.DAT", "MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
  }
}

}  // namespace
}  // namespace marvol::e2e
