// The run as a whole: start-up screen, configuration, work files, closing message, error exit
// and the command line.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

// Drives the built program as a separate process, with a fresh scratch directory for each case,
// and judges it from outside by exit status, console text, error text and the files it leaves. A
// test first writes the configuration, users file or earlier bulletin it needs, then runs the
// program and compares. The parameterised suites pair one test body with a table of cases, whose
// names become part of the test names. This text is put in TOWNS.BBS before runs that must fail,
// so that a replaced or truncated bulletin shows as a difference.
constexpr const char* kOldBulletin = "an earlier bulletin\r\n";

// One broken configuration and a piece of the reason it must give. Bytes equal to "missing" are a
// marker for having no file at all, so no row can use that word as real contents. The name ends up
// in the test's name, so it must be unique in the table and hold only letters, digits or
// underscores.
struct BadConfiguration {
  const char* name;
  std::string bytes;
  const char* reason_part;
};

class BadConfigurationTest : public testing::TestWithParam<BadConfiguration> {};

TEST_P(BadConfigurationTest, FailsBeforeTouchingAnyFile) {
  ScratchDirectory dir;
  if (!GetParam().bytes.empty()) write_file(dir / "MARVOL.CFG", GetParam().bytes);
  // The line above has already written the marker word as a file; it is removed here so that the
  // program finds none.
  if (GetParam().bytes == "missing") std::filesystem::remove(dir / "MARVOL.CFG");
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  // Taken after the setup, so any name the run adds or removes shows up. The list holds names
  // only, which is why the bulletin's contents are compared separately.
  const auto before = directory_entries(dir.path());

  const RunResult run = run_marvol(dir.path());

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_NE(run.err.find("marvol: MARVOL.CFG"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(GetParam().reason_part), std::string::npos) << run.err;
  EXPECT_EQ(directory_entries(dir.path()), before);
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), kOldBulletin);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, BadConfigurationTest,
    testing::Values(BadConfiguration{"Missing", "missing", "not found in the current directory"},
                    BadConfiguration{"FourLines", "a\r\n\r\nTOWNS\r\n0\r\n",
                                     "line 5 is missing: the file has 4 lines, it needs 5 (line 5 "
                                     "is reserved and may be empty, but it must be there"},
                    BadConfiguration{"LineFeedsAlone", "a\n\nTOWNS\n0\n\n",
                                     "must end with carriage return and line feed"},
                    BadConfiguration{"EndOfFileMarkInLine3", "a\r\n\r\nTO\x1aWNS\r\n0\r\n\r\n",
                                     "line 4 is missing"},
                    BadConfiguration{"LongFirstLine",
                                     std::string(70 * 1024, 'x') + "\r\n\r\nTOWNS\r\n0\r\n\r\n",
                                     "MARVOL.CFG: its five lines run past 64 KiB"},
                    BadConfiguration{"FifthLineEndsPast64KiB",
                                     "a\r\n\r\nTOWNS\r\n0\r\n" + std::string(64 * 1024, 'x'),
                                     "MARVOL.CFG: its five lines run past 64 KiB"}),
    [](const auto& test) { return std::string(test.param.name); });

// What the README promises of the five lines: the last may end at the end of the file, a CR
// alone ends a line too, and line 4 is its leading number, blanks before it and text after it
// aside (" 10", "10 " and "10 users" are 10).
TEST(Configuration, LastLineWithoutItsEndAndLine4AroundItsNumberAreTaken) {
  for (const char* bytes : {"a\r\n\r\nTOWNS\r\n 10\r\nz", "a\r\n\r\nTOWNS\r\n10 \r\n\r\n",
                            "a\r\rTOWNS\r10 users\r\r"}) {
    // The three inputs share one body, so a failure has to say which of them it belongs to.
    SCOPED_TRACE(bytes);
    ScratchDirectory dir;
    write_file(dir / "MARVOL.CFG", bytes);
    write_file(dir / "USERS.DAT",
               users_file({{.city = "Oakdale", .telephone = "919-555-0100", .screening = 10},
                           {.city = "Tulsa", .telephone = "918-555-0100", .screening = 20}}));
    const RunResult run = run_program(marvol_program(), {"--quiet"}, dir.path());
    EXPECT_EQ(run.exit_status, 0) << run.err;
    const std::string bulletin = read_file(dir / "TOWNS.BBS");
    EXPECT_NE(bulletin.find("Tulsa, OK"), std::string::npos);
    EXPECT_EQ(bulletin.find("Oakdale"), std::string::npos);
  }
}

// A run started outside its work directory (a crontab line without its cd, in /) says where it
// looked for MARVOL.CFG, and makes nothing there, not even its lock: as the account running the
// tests, and as the host's account in a directory of root's that it may not write.
class OutsideTheWorkDirectoryTest : public testing::TestWithParam<bool> {};

TEST_P(OutsideTheWorkDirectoryTest, NamesTheDirectorySearchedAndMakesNothingThere) {
  const bool as_host_account = GetParam();
  const std::string setpriv = find_on_path("setpriv");
  // Only root may switch to another account, so this case is skipped elsewhere; the case that runs
  // as the tests' own account still goes ahead.
  if (as_host_account && (::geteuid() != 0 || setpriv.empty())) {
    GTEST_SKIP() << "needs root, and setpriv to run as the host's account";
  }
  ScratchDirectory dir;
  // Lets the other account pass through the scratch directory to reach the program and the work
  // directory, while only the owner may write there.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const ProgramCopy marvol = as_host_account
                                 ? copy_for_another_account(marvol_program(), dir.path())
                                 : ProgramCopy{marvol_program(), ""};
  // An empty path means that no copy could be made for the other account, and the copy carries the
  // reason.
  if (marvol.path.empty()) GTEST_SKIP() << marvol.skip_reason;
  const std::filesystem::path elsewhere = dir / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  ASSERT_EQ(::chmod(elsewhere.c_str(), 0755), 0);

  // The options of setpriv change user and group and drop root's supplementary groups, which could
  // otherwise still grant access. The "--" ends them, so that what follows is the program to run.
  const RunResult run =
      as_host_account
          ? run_program(setpriv,
                        {"--reuid=65534", "--regid=65534", "--clear-groups", "--", marvol.path},
                        elsewhere)
          : run_program(marvol.path, {}, elsewhere);

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_EQ(run.err, "marvol: MARVOL.CFG: not found in the current directory, " +
                         elsewhere.string() +
                         ", where marvol looks for it: run marvol in the directory that holds it "
                         "(in a crontab line: cd DIR && marvol)\n");
  // When the run keeps the tests' own account it could write here, so an empty directory shows
  // that it did not try, not merely that it was refused.
  EXPECT_EQ(directory_entries(elsewhere), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Run, OutsideTheWorkDirectoryTest, testing::Bool(), [](const auto& test) {
  return std::string(test.param ? "AsTheHostsAccount" : "AsItself");
});

// A configuration is read only as far as its fifth line and never past 64 KiB: a huge file
// (here 20 GiB of NUL bytes, which the line rule drops) fails at once in little memory.
TEST(Run, HugeConfigurationFailsQuicklyInLittleMemory) {
  ScratchDirectory dir;
  // The file has to exist before resize_file can extend it. Extending writes no data, so on a file
  // system with sparse files the 20 GiB take almost no disk space.
  write_file(dir / "MARVOL.CFG", "");
  std::filesystem::resize_file(dir / "MARVOL.CFG", std::uintmax_t{20} << 30);
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  StartOptions options;
#ifndef MARVOL_SANITIZED  // AddressSanitizer alone reserves more address space than this
  // 64 MiB of address space in all: a program that mapped the file or read it whole into memory
  // would fail with a different reason from the one expected below.
  options.limits = {{RLIMIT_AS, 64L << 20}};
#endif

  RunningProgram marvol(marvol_program(), {}, dir.path(), options);
  const RunResult run = marvol.finish(20);

  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.err,
            "marvol: MARVOL.CFG: its five lines run past 64 KiB; a configuration is five short "
            "lines, and nothing after them is read\n");
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), kOldBulletin);
}

TEST(Run, WhateverFollowsTheFifthLineIsNeverRead) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG",
             configuration_text("", "TOWNS", "0") + std::string(200 * 1024, 'x'));
  write_file(dir / "USERS.DAT", users_file({{.city = "Oakdale", .telephone = "919-555-0100"}}));
  const RunResult run = run_marvol(dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
}

TEST(Run, ConfigurationThatIsADirectoryFailsWithReason) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir / "MARVOL.CFG");
  const RunResult run = run_marvol(dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("MARVOL.CFG: is a directory"), std::string::npos) << run.err;
}

TEST(Run, PlainConsoleHasNoEscapeSequenceEvenWithColourTerminal) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  // TERM promises colours, so plain output here must follow from the console not being a terminal.
  const RunResult run = run_marvol(dir.path(), {{"TERM", "xterm-256color"}});
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

TEST(Run, TerminalGetsColouredStartUpScreenAndClosingMessage) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_file({{.city = "Oakdale", .telephone = "919-555-0100"}}));
  const RunResult run =
      run_in_terminal(marvol_program(), {}, dir.path(), {{"TERM", "xterm"}, {"NO_COLOR", ""}});
  // The screen is cleared, so "Working..." stands on row 4, below two title lines and an empty
  // one. The closing message moves back to row 4, column 1 and writes over it: "Done..." has 7
  // characters and three blanks make it 10, the length of "Working...", so nothing of the old word
  // remains. Its colour sequence begins with a reset, which ends the blinking, and the last
  // sequence gives the terminal its own colours back.
  EXPECT_EQ(run.exit_status, 0);
  // The terminal turns each line feed into CR LF.
  EXPECT_EQ(without_run_date(run.out),
            "\x1b[2J\x1b[H"
            "\x1b[0;93;40mMarvollen v2.0\r\n"
            "\x1b[0;36;40mCaller-town bulletin for bulletin-board hosts\r\n"
            "\x1b[0;5;97;40m\r\n"
            "Working...\r\n"
            "\x1b[4;1H\x1b[0;97;40mDone...   \r\n"
            "\x1b[0;97;40m1 user read, 1 counted, 1 town; 1 row in 1 page written to "
            "TOWNS.BBS\r\n\x1b[0m");
}

TEST(Run, TerminalErrorExitIsLightRed) {
  ScratchDirectory dir;
  const RunResult run = run_in_terminal(marvol_program(), {}, dir.path(), {{"TERM", "xterm"}});
  EXPECT_EQ(run.exit_status, 1);
  // With no configuration the run ends in the error exit, which writes below "Working..." after an
  // empty line instead of over it.
  EXPECT_NE(run.out.find("Working...\r\n\r\n\x1b[0;91;40mError!\r\n"), std::string::npos)
      << run.out;
}

struct PlainCase {
  const char* name;
  std::map<std::string, std::string> environment;
};

class PlainOnTerminal : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainOnTerminal, WritesNoEscapeSequence) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "USERS.DAT", users_file({{.city = "Oakdale", .telephone = "919-555-0100"}}));
  const RunResult run = run_in_terminal(marvol_program(), {}, dir.path(), GetParam().environment);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  // Without cursor movement "Done..." cannot cover "Working...", so both lines stay, and the three
  // padding blanks are still written.
  EXPECT_NE(run.out.find("Working...\r\nDone...   \r\n"), std::string::npos) << run.out;
}

// Each case has its own reason for plain output: NO_COLOR set on a terminal type that otherwise
// gets colours, and a terminal type that is dumb.
INSTANTIATE_TEST_SUITE_P(
    Environments, PlainOnTerminal,
    testing::Values(PlainCase{"NoColor", {{"TERM", "xterm"}, {"NO_COLOR", "1"}}},
                    PlainCase{"DumbTerminal", {{"TERM", "dumb"}, {"NO_COLOR", ""}}}),
    [](const auto& test) { return std::string(test.param.name); });

// Arguments and what they must lead to. The two parts are searched for, not compared whole, and an
// empty part is found in any text, so it sets no condition on its stream.
struct CommandLine {
  const char* name;
  std::vector<std::string> args;
  int exit_status;
  const char* out_part;
  const char* err_part;
};

class CommandLineTest : public testing::TestWithParam<CommandLine> {};

TEST_P(CommandLineTest, TouchesNoFile) {
  ScratchDirectory dir;
  // A valid configuration is in place, so a command line wrongly taken as a normal run would get
  // past it and write a bulletin, which the directory listing at the end would show.
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  const RunResult run = run_program(marvol_program(), GetParam().args, dir.path());
  EXPECT_EQ(run.exit_status, GetParam().exit_status);
  EXPECT_NE(run.out.find(GetParam().out_part), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(GetParam().err_part), std::string::npos) << run.err;
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"MARVOL.CFG"});
}

// Status 2 marks a refused command line, apart from the 1 of a failed run. The values 0 and 100000
// lie just outside the range 1 to 99999, one given as a separate argument and one after "=". Parts
// with a line feed before "usage" also check that the usage text follows directly on the reason.
// AreaCodesTwice mixes both spellings, which must count as the same option.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        CommandLine{"Help", {"--help"}, 0, "MARVOL.CFG", ""},
        CommandLine{"ShortHelp", {"-h"}, 0, "Manual page: marvol(1)", ""},
        CommandLine{"Version", {"--version"}, 0, "marvol 2.0.0", ""},
        CommandLine{"Unknown", {"--frobnicate"}, 2, "", "usage: marvol"},
        CommandLine{"TwoArguments", {"--help", "--version"}, 2, "", "usage: marvol"},
        CommandLine{"Positional", {"MARVOL.CFG"}, 2, "", "usage: marvol"},
        CommandLine{"TopZero", {"--quiet", "--top", "0"}, 2, "", "marvol: '--top' needs"},
        CommandLine{"TopTooLarge", {"--top=100000"}, 2, "", "from 1 to 99999"},
        CommandLine{"TopNotANumber", {"--top", "all", "-q"}, 2, "", "not 'all'\nusage: marvol"},
        CommandLine{"TopWithoutValue", {"-q", "--top"}, 2, "", "usage: marvol"},
        CommandLine{"QuietWithValue", {"--quiet=yes"}, 2, "", "usage: marvol"},
        CommandLine{"HelpNamesTheTables", {"--help"}, 0, "--area-codes TABLE", ""},
        CommandLine{"HelpNamesTheForms", {"--help"}, 0, ".msg in WWIV's pipe colours)\n", ""},
        CommandLine{
            "AreaCodesUnknown", {"--area-codes", "2026"}, 2, "", "not '2026'\nusage: marvol"},
        CommandLine{"AreaCodesEmpty", {"--area-codes="}, 2, "", "usage: marvol"},
        CommandLine{"AreaCodesWithoutValue", {"-q", "--area-codes"}, 2, "", "usage: marvol"},
        CommandLine{"AreaCodesTwice",
                    {"--area-codes=current", "--area-codes", "1996"},
                    2,
                    "",
                    "'--area-codes' is given twice\nusage: marvol"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace marvol::e2e
