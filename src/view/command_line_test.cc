/*
 * Feeds argument lists to the parser and checks the resulting fields for good lines and the exact
 * error text for bad ones. Nothing is opened or written, so the file names need not exist.
 */
#include "view/command_line.h"

#include <gtest/gtest.h>

namespace marvol::view {
namespace {

TEST(CommandLine, GoodLines) {
  auto parsed = parse_command_line({"--no-pause", "TOWNS.BBS"});
  ASSERT_TRUE(parsed.command_line);
  EXPECT_TRUE(parsed.command_line->no_pause);
  EXPECT_EQ(parsed.command_line->bulletin, "TOWNS.BBS");
  // A bulletin with no output file is not a conversion, whatever the other options are.
  EXPECT_FALSE(parsed.command_line->converts());

  // Values as separate arguments, with the bulletin last: none of "p.png", "3" and "b.html" may be
  // taken for it.
  parsed = parse_command_line({"--png", "p.png", "--page", "3", "--html", "b.html", "T.BBS"});
  ASSERT_TRUE(parsed.command_line);
  EXPECT_EQ(parsed.command_line->png_file, "p.png");
  EXPECT_EQ(parsed.command_line->html_file, "b.html");
  EXPECT_EQ(parsed.command_line->page, 3);
  EXPECT_TRUE(parsed.command_line->converts());

  const struct {
    const char* option;
    ColourChoice colour;
  } colours[] = {
      {"--color=auto", ColourChoice::kAuto},
      {"--color=always", ColourChoice::kAlways},
      {"--color", ColourChoice::kAlways},
      {"--color=never", ColourChoice::kNever},
  };
  // Without the option the choice is auto, while the bare option in the table means always.
  EXPECT_EQ(parse_command_line({"T.BBS"}).command_line->colour, ColourChoice::kAuto);
  for (const auto& c : colours) {
    // The bulletin comes right after the option, so a bare "--color" that took the next argument
    // would fail here.
    parsed = parse_command_line({c.option, "T.BBS"});
    ASSERT_TRUE(parsed.command_line) << c.option;
    EXPECT_EQ(parsed.command_line->colour, c.colour) << c.option;
  }
  parsed = parse_command_line({"--color=never", "--color=always", "T.BBS"});
  EXPECT_EQ(parsed.command_line->colour, ColourChoice::kAlways) << "the last one counts";

  // The same options with "=" must give the same fields as with separate values.
  parsed = parse_command_line({"--ansi=a.ans", "--png=p.png", "--page=2", "T.BBS"});
  ASSERT_TRUE(parsed.command_line);
  EXPECT_EQ(parsed.command_line->ansi_file, "a.ans");
  EXPECT_EQ(parsed.command_line->png_file, "p.png");
  EXPECT_EQ(parsed.command_line->page, 2);

  // One output may go to standard output while another goes to a file; only two at once are
  // refused.
  parsed = parse_command_line({"--html", "-", "--png", "p.png", "T.BBS"});
  ASSERT_TRUE(parsed.command_line);
  EXPECT_EQ(parsed.command_line->html_file, kStandardOutputName);

  // Help is accepted after a bulletin name as well, since it is acted on where it is met.
  parsed = parse_command_line({"x", "--help"});
  ASSERT_TRUE(parsed.command_line);
  EXPECT_TRUE(parsed.command_line->help);
}

TEST(CommandLine, BadLinesSayWhy) {
  // Some cases differ from good lines by very little: "0" is a number but below the first screen,
  // "2x" starts with one, "--ansi" at the end has no argument left to take, and "--html=" has a
  // value that is empty.
  const struct {
    std::vector<std::string_view> args;
    const char* error;
  } cases[] = {
      {{}, "no bulletin file given"},
      {{"--no-pause"}, "no bulletin file given"},
      {{"--bogus", "T.BBS"}, "unknown option '--bogus'"},
      {{"A.BBS", "B.BBS"}, "more than one bulletin file: 'B.BBS'"},
      {{"T.BBS", "--ansi"}, "--ansi needs a value"},
      {{"--png", "p.png", "--page", "0", "T.BBS"}, "--page needs a screen number from 1, not '0'"},
      {{"--png", "p.png", "--page", "2x", "T.BBS"},
       "--page needs a screen number from 1, not '2x'"},
      {{"--page", "2", "T.BBS"}, "--page goes with --png"},
      {{"--color=yes", "T.BBS"}, "--color takes auto, always or never, not 'yes'"},
      {{"--color=", "T.BBS"}, "--color takes auto, always or never, not ''"},
      {{"--colour", "T.BBS"}, "unknown option '--colour'"},
      {{"--no-pause=yes", "T.BBS"}, "--no-pause takes no value"},
      {{"--html=", "T.BBS"}, "--html needs a value"},
      {{"--ansi", "-", "--png", "-", "T.BBS"},
       "only one of --ansi, --html and --png can write to '-'"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_command_line(c.args);
    // A wrong line must give no command line at all, not a half-filled one beside the error.
    EXPECT_FALSE(parsed.command_line) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

}  // namespace
}  // namespace marvol::view
