// Runs the built marvol-view on files made by the test.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>

#include "e2e_support.h"
#include "view/ansi_output.h"
#include "view/example_bulletin.h"
#include "view/png_output.h"
#include "view/png_pixels.h"

namespace marvol::view {
namespace {

using e2e::read_file;
using e2e::run_program;
using e2e::ScratchDirectory;
using e2e::TerminalStep;
using e2e::write_file;

// Runs the built program on a scratch directory, where relative names in args resolve. NO_COLOR is
// set but empty, which the terminal tests below show to count as not set.
e2e::RunResult run_view(const ScratchDirectory& directory, const std::vector<std::string>& args) {
  return run_program(MARVOL_VIEW_BINARY, args, directory.path(),
                     {{"NO_COLOR", ""}, {"TERM", "xterm"}});
}

// Copies text without its colour sequences, so that coloured and plain output can be compared. It
// drops what lies between an escape and the next 'm': "\x1b[0;96;44m Tulsa, OK" becomes " Tulsa,
// OK". Use it only on text whose escape sequences all end in 'm'; one such as "\x1b[2J" would take
// the text after it along.
std::string without_colours(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      // Leaves i on the closing 'm', and the loop's own ++i then steps past it.
      i = text.find('m', i);
      continue;
    }
    plain += text[i];
  }
  return plain;
}

// Joins the expected screen lines with a newline after each one, the last included, because the
// plain output ends its last line too.
std::string example_text() {
  std::string text;
  for (const auto& line : testing::example_screen()) text += line + "\n";
  return text;
}

// Here standard output is not a terminal, so the default and --color=auto must both give plain
// text, even where COLORTERM promises 24-bit colour. COLORTERM only picks the depth once colour is
// on, and --color=always wins over NO_COLOR.
TEST(ViewProgram, PipedTheBulletinIsPlainTextUnlessColourIsAskedFor) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  // COLORTERM is given as empty, not left out, because the loop below looks it up with at(), which
  // throws on a missing name. A new case needs the variable in its environment too.
  const std::map<std::string, std::string> no_truecolour = {{"COLORTERM", ""}, {"TERM", "xterm"}};
  const std::map<std::string, std::string> truecolour = {{"COLORTERM", "truecolor"},
                                                         {"TERM", "xterm"}};
  // The same cell colours at both depths. In the 16-colour form 96 is bright cyan text and 44 a
  // blue background; in the 24-bit form 38;2 and 48;2 introduce the red, green and blue values of
  // text and background. Both begin with 0, a reset, so the sequence does not depend on the
  // colours before it.
  const std::string light_cyan_on_blue_16 = "\x1b[0;96;44m Tulsa, OK";
  const std::string light_cyan_on_blue_24 = "\x1b[0;38;2;85;255;255;48;2;0;0;170m Tulsa, OK";
  const struct {
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    std::string sequence;  // a colour sequence the output holds; "" for none at all
  } cases[] = {
      {{"TOWNS.BBS"}, truecolour, ""},
      {{"--no-pause", "TOWNS.BBS"}, truecolour, ""},
      {{"--color=auto", "TOWNS.BBS"}, truecolour, ""},
      {{"--color=never", "TOWNS.BBS"}, truecolour, ""},
      {{"--color=always", "TOWNS.BBS"}, no_truecolour, light_cyan_on_blue_16},
      {{"--color", "--no-pause", "TOWNS.BBS"}, no_truecolour, light_cyan_on_blue_16},
      {{"--color=always", "TOWNS.BBS"}, truecolour, light_cyan_on_blue_24},
      {{"--color=always", "TOWNS.BBS"},
       {{"COLORTERM", "24bit"}, {"NO_COLOR", "1"}},
       light_cyan_on_blue_24},
  };
  for (const auto& c : cases) {
    const auto result = run_program(MARVOL_VIEW_BINARY, c.args, directory.path(), c.environment);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Holds for the coloured cases too: colour may add sequences but must not change, drop or move
    // a character of the text.
    EXPECT_EQ(without_colours(result.out), example_text()) << c.args[0];
    if (c.sequence.empty()) {
      EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << c.args[0];
    } else {
      EXPECT_NE(result.out.find(c.sequence), std::string::npos) << c.args[0];
    }
    // Without COLORTERM's word for it, only the 16 standard colours: no 24-bit sequence.
    if (c.environment.at("COLORTERM").empty()) {
      EXPECT_EQ(result.out.find("38;2;"), std::string::npos) << c.args[0];
      EXPECT_EQ(result.out.find("48;2;"), std::string::npos) << c.args[0];
    }
  }
}

// Runs the program several times in one directory, so the check that no file called "-" exists
// covers the HTML, ANSI and, where available, PNG runs before it.
TEST(ViewProgram, AnOutputOfDashIsStandardOutput) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  // The bulletin's time, as a page shows it: 2026-12-24 14:51:07 UTC.
  std::filesystem::last_write_time(
      directory / "TOWNS.BBS",
      std::filesystem::file_time_type::clock::from_sys(
          std::chrono::sys_days(std::chrono::year{2026} / 12 / 24) + std::chrono::hours(14) +
          std::chrono::minutes(51) + std::chrono::seconds(7)));
  // The page prints the time with its zone, so TZ is fixed; otherwise the expected text would
  // depend on the machine running the test.
  const std::map<std::string, std::string> utc = {{"TZ", "UTC"}};
  auto result =
      run_program(MARVOL_VIEW_BINARY, {"--html", "-", "TOWNS.BBS"}, directory.path(), utc);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(result.out.find("<h1>TOWNS.BBS</h1>"), std::string::npos);
  EXPECT_NE(result.out.find("Written <time datetime=\"2026-12-24T14:51:07Z\">2026-12-24 14:51 "
                            "UTC</time>"),
            std::string::npos);

  result = run_program(MARVOL_VIEW_BINARY, {"--ansi", "-", "TOWNS.BBS"}, directory.path());
  EXPECT_EQ(result.exit_status, 0) << result.err;
  // Compares with what the view code returns for the same bytes, so a stray message or line end on
  // standard output would fail here.
  EXPECT_EQ(result.out, ansi_file(parse_display_codes(testing::example_bulletin())));

  if (png_available()) {
    // Only one output goes to standard output and the other to a named file, which is allowed. The
    // PNG signature must be the very first bytes, with nothing of the page mixed in.
    result = run_program(MARVOL_VIEW_BINARY, {"--png", "-", "--html", "page.html", "TOWNS.BBS"},
                         directory.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("\x89PNG\r\n\x1a\n"));
    EXPECT_TRUE(std::filesystem::exists(directory / "page.html"));
  }
  EXPECT_FALSE(std::filesystem::exists(directory / "-"));

  // Two outputs cannot share one stream. The refusal is a command line error, status 2, and comes
  // before a single byte is written.
  result = run_program(MARVOL_VIEW_BINARY, {"--html", "-", "--ansi", "-", "TOWNS.BBS"},
                       directory.path());
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_NE(result.err.find("only one of --ansi, --html and --png can write to '-'"),
            std::string::npos);
  EXPECT_EQ(result.out, "");
}

TEST(ViewProgram, AStandardOutputThatCannotBeWrittenIsAFailure) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  // Through a shell, so that standard output is /dev/full.
  for (const char* command :
       {"\"$0\" --html - TOWNS.BBS >/dev/full", "\"$0\" TOWNS.BBS >/dev/full"}) {
    // With sh -c, the argument after the command becomes $0, so the command can start the program
    // without its path being pasted into shell text. The quotes around $0 keep a path with spaces
    // in one piece.
    const auto result =
        run_program("/bin/sh", {"-c", command, MARVOL_VIEW_BINARY}, directory.path());
    // The shell passes on the status of its last command, so this is the program's own. Writes to
    // /dev/full fail with "no space left", and the page and the plain text must report that in the
    // same words.
    EXPECT_EQ(result.exit_status, 1) << command;
    EXPECT_EQ(result.err, "marvol-view: standard output: write failed: No space left on device\n");
  }
}

// The environment of a terminal session: an xterm without a word on 24-bit colour.
const std::map<std::string, std::string> kXterm = {
    {"NO_COLOR", ""}, {"TERM", "xterm"}, {"COLORTERM", ""}};

// Returns a copy of kXterm with one variable added or replaced; kXterm itself stays as it is for
// the other cases.
std::map<std::string, std::string> xterm_with(const std::string& name, const std::string& value) {
  auto environment = kXterm;
  environment[name] = value;
  return environment;
}

// On a terminal the default is colour. A non-empty NO_COLOR or TERM=dumb turns it off,
// --color=never does so whatever COLORTERM says, and --color=always overrules NO_COLOR. The depth
// follows COLORTERM: "truecolor" and "24bit" both mean 24-bit, and an empty value leaves the 16
// colours.
TEST(ViewProgram, OnATerminalColourFollowsTheOptionAndTheEnvironment) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  const std::string cyan_16 = "\x1b[0;96;44m Tulsa, OK";
  const std::string cyan_24 = "\x1b[0;38;2;85;255;255;48;2;0;0;170m Tulsa, OK";
  const struct {
    std::vector<std::string> options;
    std::map<std::string, std::string> environment;
    std::string sequence;  // "" for no escape sequence at all
  } cases[] = {
      {{}, kXterm, cyan_16},
      {{}, xterm_with("COLORTERM", "truecolor"), cyan_24},
      {{}, xterm_with("COLORTERM", "24bit"), cyan_24},
      {{}, xterm_with("NO_COLOR", "1"), ""},
      {{}, xterm_with("TERM", "dumb"), ""},
      {{"--color=never"}, xterm_with("COLORTERM", "truecolor"), ""},
      {{"--color=always"}, xterm_with("NO_COLOR", "1"), cyan_16},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    // No keys are typed in this test, so --no-pause keeps the program from waiting at a prompt.
    // The terminal is 80 columns wide, just enough for the bulletin, so no width warning is mixed
    // into the output.
    args.insert(args.end(), {"--no-pause", "TOWNS.BBS"});
    const auto run = e2e::converse_in_terminal(MARVOL_VIEW_BINARY, args, directory.path(),
                                               c.environment, 80, {});
    EXPECT_EQ(run.result.exit_status, 0) << run.result.out;
    if (c.sequence.empty()) {
      EXPECT_EQ(run.result.out.find('\x1b'), std::string::npos) << run.result.out;
      // Makes sure that the bulletin was shown at all: empty output would also hold no escape
      // sequence.
      EXPECT_NE(run.result.out.find(" Tulsa, OK"), std::string::npos);
    } else {
      EXPECT_NE(run.result.out.find(c.sequence), std::string::npos) << run.result.out;
    }
    // Finding the 16-colour sequence once does not rule out 24-bit ones elsewhere, so their
    // absence is checked separately.
    if (c.sequence == cyan_16) {
      EXPECT_EQ(run.result.out.find("38;2;"), std::string::npos);
    }
  }
}

TEST(ViewProgram, ATerminalNarrowerThanTheBulletinGetsAWarningFirst) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  // Ends in "\r\n", not "\n", since the text is read back through a terminal. Both runs below must
  // begin with exactly this, ahead of any part of the bulletin.
  const std::string warning =
      "marvol-view: warning: the terminal is 60 columns wide, the bulletin 80: its lines will "
      "wrap\r\n";
  auto run = e2e::converse_in_terminal(MARVOL_VIEW_BINARY, {"--no-pause", "TOWNS.BBS"},
                                       directory.path(), kXterm, 60, {});
  EXPECT_EQ(run.result.exit_status, 0);
  EXPECT_TRUE(run.result.out.starts_with(warning)) << run.result.out;
  EXPECT_NE(run.result.out.find("Tulsa, OK"), std::string::npos);

  // Paging, the first screen would clear the warning away: a key first.
  run = e2e::converse_in_terminal(MARVOL_VIEW_BINARY, {"TOWNS.BBS"}, directory.path(), kXterm, 60,
                                  {{"-- More --", 0, " "}});
  EXPECT_EQ(run.result.exit_status, 0);
  EXPECT_TRUE(run.steps_done);
  EXPECT_TRUE(run.result.out.starts_with(warning)) << run.result.out;
  // The prompt has to come before the first clear-screen sequence. In the other order the warning
  // would be wiped before anyone could read it.
  EXPECT_LT(run.result.out.find("-- More --"), run.result.out.find("\x1b[2J"));
  EXPECT_NE(run.result.out.find("Tulsa, OK"), std::string::npos);

  // 80 is the boundary: a terminal exactly as wide as the bulletin gets no warning, and neither
  // does a wider one.
  for (const unsigned short columns : {std::uint16_t{80}, std::uint16_t{132}}) {
    run = e2e::converse_in_terminal(MARVOL_VIEW_BINARY, {"--no-pause", "TOWNS.BBS"},
                                    directory.path(), kXterm, columns, {});
    EXPECT_EQ(run.result.out.find("warning"), std::string::npos) << columns;
  }
}

// Leaves the program at its prompt in four ways: the key q, a typed Ctrl-C and two signals sent
// from outside. Whichever it is, the terminal settings must be back and the second screen must not
// have been shown.
TEST(ViewProgram, StoppedAtAMorePromptTheTerminalComesBack) {
  ScratchDirectory directory;
  // @MORE@ stands between the two screens, so "two" appears in the output only if the program goes
  // on past the prompt.
  write_file(directory / "TWO.BBS", "@CLS@@X1Fone\r\n@MORE@@CLS@two\r\n");
  // A stop by signal exits with 128 plus the signal's number: 130 for SIGINT (2), 143 for SIGTERM
  // (15), 129 for SIGHUP (1). The key q is an ordinary end, so its status is 0. "\x03" is the byte
  // that Ctrl-C types, whereas SIGTERM and SIGHUP are given as signals in the step.
  const struct {
    TerminalStep step;
    int exit_status;
    const char* message;  // "" for none
  } cases[] = {
      {{"-- More --", 0, "q"}, 0, ""},
      {{"-- More --", 0, "\x03"}, 130, "marvol-view: stopped by SIGINT (signal 2)"},
      {{"-- More --", 0, "", SIGTERM}, 143, "marvol-view: stopped by SIGTERM (signal 15)"},
      {{"-- More --", 0, "", SIGHUP}, 129, "marvol-view: stopped by SIGHUP (signal 1)"},
  };
  for (const auto& c : cases) {
    const auto run = e2e::converse_in_terminal(MARVOL_VIEW_BINARY, {"TWO.BBS"}, directory.path(),
                                               kXterm, 80, {c.step});
    // Tells a prompt that never came from a wrong reaction to the key or signal, since the checks
    // below mean little if the step was not carried out.
    EXPECT_TRUE(run.steps_done) << c.message;
    EXPECT_EQ(run.result.exit_status, c.exit_status) << run.result.out;
    EXPECT_TRUE(run.settings_restored) << c.message;
    EXPECT_EQ(run.result.out.find("two"), std::string::npos) << c.message;
    // An empty message marks the case of q, where the program must not claim to have been stopped.
    if (*c.message == 0) {
      EXPECT_EQ(run.result.out.find("stopped"), std::string::npos);
    } else {
      EXPECT_NE(run.result.out.find(c.message), std::string::npos) << run.result.out;
    }
  }
}

TEST(ViewProgram, CtrlCInTheMiddleOfALongDisplayStopsItAndPutsTheColoursBack) {
  ScratchDirectory directory;
  std::string bulletin = "@CLS@";
  // A row takes 34 to 38 bytes, so the bulletin is over a million bytes long. That is far more
  // than a terminal holds unread, so the program is still writing when the key arrives. Each row
  // changes colour twice, so the stop is likely to fall where colours are set.
  for (int row = 1; row <= 30000; ++row) {
    bulletin += "@X1Brow " + std::to_string(row) + " @X4Eof a long bulletin\r\n";
  }
  write_file(directory / "LONG.BBS", bulletin);
  // The output is left unread until the program waits in a write, then Ctrl-C is typed.
  const auto run =
      e2e::converse_in_terminal(MARVOL_VIEW_BINARY, {"--no-pause", "LONG.BBS"}, directory.path(),
                                kXterm, 80, {{"row 1 ", 300, "\x03"}});
  EXPECT_TRUE(run.steps_done);
  EXPECT_EQ(run.result.exit_status, 130);
  EXPECT_TRUE(run.settings_restored);
  const std::string& out = run.result.out;
  // The last row must be missing, or the program finished the display before it noticed the key.
  // The space after the number keeps a search for one row from matching a longer number, as "row
  // 1" would match "row 10".
  EXPECT_EQ(out.find("row 30000 "), std::string::npos) << "not stopped";
  const std::size_t message = out.find("marvol-view: stopped by SIGINT (signal 2)\r\n");
  ASSERT_NE(message, std::string::npos);
  // The last sequence before the message puts the terminal's own colours back.
  const std::size_t last_sequence = out.rfind('\x1b', message);
  ASSERT_NE(last_sequence, std::string::npos);
  // Between that escape and the message there may be only the reset and a line end. So the message
  // starts on a line of its own, in the terminal's colours, even when the display was cut in the
  // middle of a row.
  EXPECT_EQ(out.substr(last_sequence, message - last_sequence), "\x1b[0m\r\n");
}

// With an output file named, the bulletin is not shown as well: standard output stays empty and
// the file holds the same bytes that "--ansi -" prints.
TEST(ViewProgram, WritesTheAnsiFile) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  const auto result = run_view(directory, {"--ansi", "TOWNS.ANS", "TOWNS.BBS"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(directory / "TOWNS.ANS"),
            ansi_file(parse_display_codes(testing::example_bulletin())));
}

TEST(ViewProgram, WritesThePictureOfTheChosenScreen) {
  if (!png_available()) GTEST_SKIP() << "built without libansilove";
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  auto result = run_view(directory, {"--png", "page.png", "TOWNS.BBS"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // The decoder may be missing from a build that can still write pictures. The size is then left
  // unchecked, but the run itself must have succeeded.
  if (testing::png_decoder_available()) {
    const auto picture = testing::decode_png(read_file(directory / "page.png"));
    ASSERT_TRUE(picture);
    // The bulletin is 80 columns wide, so 640 pixels give 8 to a column.
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 7 * 16);
  }
  // The command line is well formed and only the bulletin has too few screens, so the status is 1,
  // not 2. Screens count from 1, and no picture file, not even an empty one, may be left behind.
  result = run_view(directory, {"--png", "two.png", "--page", "2", "TOWNS.BBS"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "marvol-view: TOWNS.BBS: has 1 screen(s), no screen 2 to draw\n");
  EXPECT_FALSE(std::filesystem::exists(directory / "two.png"));
}

// Counterpart of the test above: a build runs one of the two and skips the other. A picture that
// the build cannot draw counts as a command line error, status 2.
TEST(ViewProgram, WithoutTheLibraryThePictureOptionSaysSo) {
  if (png_available()) GTEST_SKIP() << "built with libansilove";
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  const auto result = run_view(directory, {"--png", "page.png", "TOWNS.BBS"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_NE(result.err.find("built without libansilove"), std::string::npos);
}

TEST(ViewProgram, FileProblemsExitOneWithTheReason) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  // Serves twice: as a bulletin that cannot be read and as an output that cannot be written.
  std::filesystem::create_directory(directory / "dir");
  const struct {
    std::vector<std::string> args;
    // Searched for inside the error text. For the two output cases only the name is required, not
    // the wording around it.
    std::string reason;
  } cases[] = {
      {{"MISSING.BBS"}, "marvol-view: MISSING.BBS: cannot open: No such file or directory"},
      {{"dir"}, "marvol-view: dir: is a directory, not a file"},
      {{"--html", "no/such/dir/page.html", "TOWNS.BBS"}, "no/such/dir/page.html"},
      {{"--ansi", "dir", "TOWNS.BBS"}, "dir"},
  };
  for (const auto& c : cases) {
    const auto result = run_view(directory, c.args);
    EXPECT_EQ(result.exit_status, 1) << c.reason;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    // A failed output must not make the program fall back to showing the bulletin.
    EXPECT_EQ(result.out, "");
  }
  // The run with "--ansi dir" must not have replaced the directory with a file.
  EXPECT_TRUE(std::filesystem::is_directory(directory / "dir"));
}

// Each pair names one file in two ways or through two arguments. Writing would destroy the
// bulletin or let one output overwrite another, so the program must find the clash first.
TEST(ViewProgram, AnOutputNamingTheBulletinOrAnotherOutputIsRefusedBeforeAnyFileIsWritten) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  // The link's target is relative and so resolves inside the scratch directory. With LINK.BBS as
  // the bulletin and TOWNS.BBS as the output, comparing names is not enough: the program has to
  // see that both lead to the same file.
  std::filesystem::create_symlink("TOWNS.BBS", directory / "LINK.BBS");
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"--html", "TOWNS.BBS", "TOWNS.BBS"}, "--html TOWNS.BBS: names the bulletin shown"},
      {{"--ansi", "./TOWNS.BBS", "TOWNS.BBS"}, "--ansi ./TOWNS.BBS: names the bulletin shown"},
      {{"--html", "TOWNS.BBS", "LINK.BBS"}, "--html TOWNS.BBS: names the bulletin shown"},
      {{"--ansi", "out", "--html", "./out", "TOWNS.BBS"},
       "--html ./out: names the file of --ansi too"},
  };
  for (const auto& c : cases) {
    const auto result = run_view(directory, c.args);
    EXPECT_EQ(result.exit_status, 1) << c.reason;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    // Checked after each case, since the cases share one directory. "out" does not exist
    // beforehand, so "out" and "./out" must be recognised as one file without either being there.
    EXPECT_EQ(read_file(directory / "TOWNS.BBS"), testing::example_bulletin());
    EXPECT_FALSE(std::filesystem::exists(directory / "out"));
  }
  // Standard output is no file of its own.
  EXPECT_EQ(run_view(directory, {"--ansi", "-", "--html", "out", "TOWNS.BBS"}).exit_status, 0);
}

// The cases are no bulletin, an unknown option, two bulletins, and --page without a picture to
// apply it to. T.BBS is never created, and a missing bulletin would give status 1, so status 2
// also shows that the command line is judged before the file is opened.
TEST(ViewProgram, BadCommandLinesExitTwoWithTheUsage) {
  ScratchDirectory directory;
  for (const auto& args :
       {std::vector<std::string>{}, {"--bogus", "T.BBS"}, {"A", "B"}, {"--page", "2", "T.BBS"}}) {
    const auto result = run_view(directory, args);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find("usage: marvol-view"), std::string::npos);
  }
  // None of the refused runs may leave a file behind.
  EXPECT_TRUE(e2e::directory_entries(directory.path()).empty());
}

TEST(ViewProgram, HelpFitsEightyColumnsAndEndsNamingTheManualPage) {
  ScratchDirectory directory;
  for (const char* option : {"--help", "-h"}) {
    const auto help = run_view(directory, {option});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: marvol-view"));
    EXPECT_NE(help.out.find("--color=WHEN"), std::string::npos);
    EXPECT_TRUE(help.out.ends_with("marvol-view(1).\n")) << help.out;
    // Splits the help at its newlines, which std::getline drops, so a line of exactly 80
    // characters still fits.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80u) << line;  // the help is ASCII: a byte is a column
    }
  }
  const auto version = run_view(directory, {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_TRUE(version.out.starts_with("marvol-view ")) << version.out;
  // The reason comes first and the usage after it, so the error names the rejected value before
  // the general help. T.BBS does not exist here either, and the option is refused without it.
  const auto bad = run_view(directory, {"--color=sometimes", "T.BBS"});
  EXPECT_EQ(bad.exit_status, 2);
  EXPECT_TRUE(bad.err.starts_with(
      "marvol-view: --color takes auto, always or never, not 'sometimes'\nusage: marvol-view"))
      << bad.err;
}

}  // namespace
}  // namespace marvol::view
