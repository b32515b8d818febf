// The run's options: a quiet run for schedulers, and a bulletin of the leading towns only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

// Twenty towns, town n with n users, listed in the users file smallest first.
std::string users_of_twenty_towns() {
  // Town n adds n users, so the file holds 1 + 2 + ... + 20 = 210 of them, and no two towns tie.
  // Smallest first means the ranking has to reverse the file's order.
  std::vector<UserFields> users;
  for (int town = 1; town <= 20; ++town) {
    for (int n = 0; n < town; ++n) {
      users.push_back({.city = "Town " + std::to_string(town), .telephone = "919-555-0100"});
    }
  }
  return users_file(users);
}

TEST(Quiet, NormalRunPrintsNothingAndWritesTheSameBulletin) {
  // Separate directories keep each run from seeing the other's bulletin; both get identical input,
  // so the loud run's bulletin can serve as the reference for the quiet one.
  ScratchDirectory loud, quiet;
  for (const ScratchDirectory* dir : {&loud, &quiet}) {
    write_file(*dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
    write_file(*dir / "USERS.DAT", users_of_twenty_towns());
  }
  ASSERT_EQ(run_marvol(loud.path()).exit_status, 0);

  const RunResult run = run_program(marvol_program(), {"--quiet"}, quiet.path());

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(quiet / "TOWNS.BBS"), read_file(loud / "TOWNS.BBS"));
  EXPECT_EQ(directory_entries(quiet.path()),
            (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
}

TEST(Quiet, OnATerminalWritesNotEvenAnEscapeSequence) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_of_twenty_towns());
  // A terminal with TERM set is where escape sequences could appear, which a run with captured
  // output need not show.
  const RunResult run = run_in_terminal(marvol_program(), {"-q"}, dir.path(), {{"TERM", "xterm"}});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "");
}

TEST(Quiet, FailureGivesOnlyTheReasonAndTheErrorStatus) {
  ScratchDirectory dir;
  // The directory is empty, so the run fails on the missing MARVOL.CFG.
  const RunResult run = run_program(marvol_program(), {"-q"}, dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with("marvol: MARVOL.CFG: ")) << run.err;
  // The first line feed is also the last character, so the reason is exactly one line. Empty
  // output would pass here too, as both sides become npos, but the prefix check above catches
  // that.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

struct TopCase {
  const char* name;
  std::vector<std::string> args;
  // Rows expected in the bulletin, not the limit given: --top 45 still yields 20, one for each
  // town.
  std::size_t rows;
  std::size_t pages;
};

class Top : public testing::TestWithParam<TopCase> {};

TEST_P(Top, ListsOnlyTheLeadingTownsInPagesAsAlways) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_of_twenty_towns());

  const RunResult run = run_program(marvol_program(), GetParam().args, dir.path());

  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::size_t rows = GetParam().rows;
  const std::size_t pages = GetParam().pages;
  const std::string bulletin = read_file(dir / "TOWNS.BBS");
  // The exact size catches stray or missing rows: 16 rows on 2 pages give 1016 + 2096 + 15 = 3127
  // bytes.
  EXPECT_EQ(bulletin.size(), 508 * pages + 131 * rows + 15 * (pages - 1));
  // Ranked by users: rank r is town 21 - r.
  for (std::size_t rank = 1; rank <= 20; ++rank) {
    // Spaces pad the rank to four columns, and the ", NC" after the number keeps "Town 1" from
    // matching "Town 18".
    const std::string cells = "@X13" + std::string(rank < 10 ? "   " : "  ") +
                              std::to_string(rank) + "@X1B Town " + std::to_string(21 - rank) +
                              ", NC";
    // Checks presence and absence at once: with --top 3, rank 3 (Town 18) must be found and rank 4
    // (Town 17) must not.
    EXPECT_EQ(bulletin.find(cells) != std::string::npos, rank <= rows) << cells;
  }
  EXPECT_EQ(directory_entries(dir.path()),
            (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
  if (run.out.empty()) return;  // a quiet run
  // The limit changes only rows and pages; users and towns are still counted in full.
  const std::string summary = "210 users read, 210 counted, 20 towns; " + std::to_string(rows) +
                              (rows == 1 ? " row" : " rows") + " in " + std::to_string(pages) +
                              (pages == 1 ? " page" : " pages") + " written to TOWNS.BBS";
  EXPECT_EQ(without_run_date(run.out), normal_console_text(summary));
}

// Limits 15 and 16 fall on either side of the page break.
INSTANTIATE_TEST_SUITE_P(
    Limits, Top,
    testing::Values(TopCase{"Three", {"--top", "3"}, 3, 1}, TopCase{"One", {"--top=1"}, 1, 1},
                    TopCase{"OneMoreThanAPage", {"--top", "16"}, 16, 2},
                    TopCase{"MoreThanThereAre", {"--top", "99999"}, 20, 2},
                    TopCase{"WithQuiet", {"--quiet", "--top", "45"}, 20, 2},
                    TopCase{"QuietAfter", {"--top", "15", "-q"}, 15, 1},
                    TopCase{"WithTheAreaCodeTable",
                            {"--quiet", "--top", "4", "--area-codes", "current"},
                            4,
                            1}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace marvol::e2e
