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

// A failure before the run knows every file it reads and writes: the reason goes to a log that
// is already there and none of the files known by then, and no log is made.
struct EarlyFailure {
  const char* name;
  bool configuration = true;       // else MARVOL.CFG is missing
  std::vector<std::string> there;  // files there before the run, each holding kEarlier
  const char* log;
  bool logged;  // else the warning names why not
  const char* why_not_part = "";
};

constexpr const char* kEarlier = "an earlier line\n";

class EarlyFailureTest : public testing::TestWithParam<EarlyFailure> {};

TEST_P(EarlyFailureTest, ReachesTheLogOnlyWhereTheLogIsNoneOfTheFilesKnown) {
  const EarlyFailure& c = GetParam();
  ScratchDirectory dir;
  // No USERS.DAT: with MARVOL.CFG there, the run fails looking for the users file.
  if (c.configuration) write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  for (const std::string& name : c.there) write_file(dir / name, kEarlier);
  const std::vector<std::string> entries_before = directory_entries(dir.path());

  const RunResult run = run_program(marvol_program(), {"-q", "--log", c.log}, dir.path());

  ASSERT_EQ(run.exit_status, 1) << run.err;
  const std::string reason = run.err.substr(0, run.err.find('\n') + 1);
  ASSERT_TRUE(reason.starts_with("marvol: ")) << run.err;
  EXPECT_EQ(directory_entries(dir.path()), entries_before) << "no file is made";
  for (const std::string& name : c.there) {
    SCOPED_TRACE(name);
    const std::string text = read_file(dir / name);
    if (c.logged && name == c.log) {
      ASSERT_TRUE(text.starts_with(kEarlier)) << text;
      const std::string added = text.substr(std::string(kEarlier).size());
      ASSERT_GT(added.size(), kDateLength);
      EXPECT_EQ(added.substr(kDateLength), " error: " + reason.substr(8)) << text;
    } else {
      EXPECT_EQ(text, kEarlier);
    }
  }
  if (c.logged) {
    EXPECT_EQ(run.err, reason);
  } else {
    EXPECT_EQ(
        run.err.substr(reason.size()),
        std::string("marvol: warning: the reason is not in the log: ") + c.why_not_part + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    LogFile, EarlyFailureTest,
    testing::Values(
        EarlyFailure{"NoConfigurationALogThere", false, {"m.log"}, "m.log", true},
        EarlyFailure{"NoConfigurationNoLogYet",
                     false,
                     {},
                     "m.log",
                     false,
                     "m.log: is not there yet, and a log is made only once the run knows every "
                     "file it reads and writes"},
        EarlyFailure{"NoUsersFileALogThere", true, {"TOWNS.BBS", "m.log"}, "m.log", true},
        // Made, the log would be the users file the next run (and the host) reads.
        EarlyFailure{"NoUsersFileTheLogNamesIt",
                     true,
                     {},
                     "USERS.DAT",
                     false,
                     "USERS.DAT: is not there yet, and a log is made only once the run knows "
                     "every file it reads and writes"},
        EarlyFailure{"NoUsersFileTheLogIsTheBulletin",
                     true,
                     {"TOWNS.BBS"},
                     "TOWNS.BBS",
                     false,
                     "--log TOWNS.BBS: names the bulletin of MARVOL.CFG line 3 (TOWNS.BBS); the "
                     "log needs a file of its own"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LogFile, IsFollowedThroughALinkOfTheRunningUser) {
  ScratchDirectory dir;
  write_board(dir);
  std::filesystem::create_directory(dir / "logs");
  // Through a link the log is appended to, never made.
  write_file(dir / "logs/marvol.log", kEarlier);
  std::filesystem::create_symlink("logs/marvol.log", dir / "m.log");

  const RunResult run = run_program(marvol_program(), {"-q", "--log", "m.log"}, dir.path());

  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(read_file(dir / "logs/marvol.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0] + "\n", kEarlier);
  EXPECT_TRUE(lines[1].ends_with(" written to TOWNS.BBS")) << lines[1];
}

// A log is appended to, as a standard stream is written, never put in a file's place: it may be
// the file a cron line gave standard output.
TEST(LogFile, MayBeTheFileOfStandardOutput) {
  const std::string shell = find_on_path("sh");
  if (shell.empty()) GTEST_SKIP() << "no sh to give standard output a file";
  ScratchDirectory dir;
  write_board(dir);
  write_file(dir / "cron.log", kEarlier);

  const RunResult run = run_program(
      shell, {"-c", "exec \"$0\" -q --log /dev/stdout >> cron.log", marvol_program()}, dir.path());

  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(read_file(dir / "cron.log"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0] + "\n", kEarlier);
  EXPECT_TRUE(lines[1].ends_with(" written to TOWNS.BBS")) << lines[1];
}

}  // namespace
}  // namespace marvol::e2e
