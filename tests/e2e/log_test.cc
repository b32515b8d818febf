// The date at the start of the summary line and the --log file: one line a run, one a warning,
// one for the reason of a failure, each after the run's local date and time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

// Runs marvol on a board of one user and checks the dated lines it prints and appends to its log.
// lines_of splits the text, the first kDateLength characters of a line are taken as the date, and
// the rest is compared word for word. The cases cover time zones, quiet runs, warnings, failures
// and logs that cannot be opened.
constexpr std::size_t kDateLength = 25;  // "2026-12-26T04:30:01+01:00"

// getline drops the line end and yields no empty entry after the last one, so "a\nb\n" gives two
// lines and back() is the last real one.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The board of one counted user, in the scratch directory.
void write_board(const ScratchDirectory& dir) {
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_file({{.city = "Oakdale", .telephone = "919-555-0100"}}));
}

TEST(RunDate, TheSummaryLineStartsWithTheLocalDateTimeAndItsOffset) {
  // POSIX zone strings count hours west of Greenwich, so their sign is the reverse of the printed
  // offset: EST5 is -05:00 and IST-5:30 is +05:30. They carry their own rule without daylight
  // saving, so the result does not depend on the season.
  const struct {
    const char* tz;
    const char* offset;
  } zones[] = {{"UTC0", "+00:00"}, {"EST5", "-05:00"}, {"IST-5:30", "+05:30"}};
  for (const auto& zone : zones) {
    SCOPED_TRACE(zone.tz);
    ScratchDirectory dir;
    write_board(dir);
    const RunResult run = run_marvol(dir.path(), {{"TZ", zone.tz}});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_FALSE(lines.empty());
    const std::string& summary = lines.back();
    // At least 26 characters are needed, or substr(kDateLength + 1) below would throw.
    ASSERT_GT(summary.size(), kDateLength);
    EXPECT_TRUE(is_run_date(summary.substr(0, kDateLength))) << summary;
    // The offset fills the last 6 of the 25 characters, so 7 characters from index 19 are the
    // offset and the space after it.
    EXPECT_EQ(summary.substr(kDateLength - 6, 7), std::string(zone.offset) + " ") << summary;
    EXPECT_EQ(summary.substr(kDateLength + 1),
              "1 user read, 1 counted, 1 town; 1 row in 1 page written to TOWNS.BBS");
  }
}

TEST(LogFile, EachRunAppendsItsSummaryWhateverQuietSays) {
  ScratchDirectory dir;
  write_board(dir);
  // The second run must add to the log; if it started the file afresh, one line would be left
  // instead of two.
  for (int night = 0; night < 2; ++night) {
    const RunResult run =
        run_program(marvol_program(), {"--quiet", "--log", "marvol.log"}, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
  const std::vector<std::string> lines = lines_of(read_file(dir / "marvol.log"));
  ASSERT_EQ(lines.size(), 2u) << read_file(dir / "marvol.log");
  for (const std::string& line : lines) {
    ASSERT_GT(line.size(), kDateLength);
    EXPECT_TRUE(is_run_date(line.substr(0, kDateLength))) << line;
    EXPECT_EQ(line.substr(kDateLength),
              " 1 user read, 1 counted, 1 town; 1 row in 1 page written to TOWNS.BBS");
  }
}

TEST(LogFile, WarningsAndTheReasonOfAFailureGoThereToo) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "10"));
  // The only user is screened out: a warning that no user was counted.
  write_file(dir / "USERS.DAT", users_file({{.city = "Oakdale", .telephone = "919-555-0100"}}));
  const RunResult warned = run_program(marvol_program(), {"-q", "--log=m.log"}, dir.path());
  ASSERT_EQ(warned.exit_status, 0) << warned.err;
  // Without its configuration the second run fails, and its reason can reach the log only if the
  // log is opened before the configuration is read.
  std::filesystem::remove(dir / "MARVOL.CFG");
  const RunResult failed = run_program(marvol_program(), {"-q", "--log=m.log"}, dir.path());
  ASSERT_EQ(failed.exit_status, 1);

  const std::vector<std::string> lines = lines_of(read_file(dir / "m.log"));
  // The first run gives a warning and a summary, the second only its error.
  ASSERT_EQ(lines.size(), 3u) << read_file(dir / "m.log");
  // What standard error said, line for line, after the date and in the log's words.
  EXPECT_EQ(lines[0].substr(kDateLength),
            " warning: " + warned.err.substr(17, warned.err.size() - 18));
  EXPECT_NE(lines[1].find(" 1 user read, 0 counted, 0 towns;"), std::string::npos) << lines[1];
  // "marvol: " is 8 characters, and the 9 taken off the size are those plus the line end. The
  // warning above is cut in the same way, with "marvol: warning: " making 17 and 18.
  EXPECT_EQ(lines[2].substr(kDateLength), " error: " + failed.err.substr(8, failed.err.size() - 9));
  // The third line comes from the other run, so its date may differ and is not compared.
  EXPECT_EQ(lines[0].substr(0, kDateLength), lines[1].substr(0, kDateLength))
      << "a run's lines carry its one date";
}

TEST(LogFile, ALogThatCannotBeOpenedStopsTheRunBeforeAnyFileIsTouched) {
  ScratchDirectory dir;
  write_board(dir);
  write_file(dir / "TOWNS.BBS", "old bulletin");
  std::filesystem::create_directory(dir / "logs");
  // Opening a FIFO for writing normally waits for a reader, and there is none, so a run that
  // simply opened it would hang here.
  ASSERT_EQ(::mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  for (const char* log : {"logs", "fifo.log", "missing/marvol.log"}) {
    SCOPED_TRACE(log);
    const RunResult run = run_program(marvol_program(), {"-q", "--log", log}, dir.path());
    EXPECT_EQ(run.exit_status, 1);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.err.rfind(std::string("marvol: ") + log + ": ", 0), 0u) << run.err;
    EXPECT_EQ(read_file(dir / "TOWNS.BBS"), "old bulletin");
    EXPECT_EQ(
        directory_entries(dir.path()),
        (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT", "fifo.log", "logs"}));
  }
}

}  // namespace
}  // namespace marvol::e2e
