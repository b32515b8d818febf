// Runs the built marvol-view on files made by the test.
#include <gtest/gtest.h>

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
using e2e::write_file;

// NO_COLOR and TERM are passed explicitly to each run, so the colours do not hang on what the
// shell running the tests has set. File names in the arguments are relative to the scratch
// directory.
e2e::RunResult run_view(const ScratchDirectory& directory, const std::vector<std::string>& args) {
  return run_program(MARVOL_VIEW_BINARY, args, directory.path(),
                     {{"NO_COLOR", ""}, {"TERM", "xterm"}});
}

// Drops what lies between an escape byte and the next 'm', so the text must hold no escape
// sequences other than colours.
std::string without_colours(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      i = text.find('m', i);
      continue;
    }
    plain += text[i];
  }
  return plain;
}

TEST(ViewProgram, ShowsTheExampleBulletinStraightThroughWhenNotATerminal) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  // The test collects the output itself, so the run without an option has to print straight
  // through just as "--no-pause" does; both are held to the same text.
  for (const auto& args : {std::vector<std::string>{"TOWNS.BBS"}, {"--no-pause", "TOWNS.BBS"}}) {
    const auto result = run_view(directory, args);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::string expected;
    for (const auto& line : testing::example_screen()) expected += line + "\n";
    EXPECT_EQ(without_colours(result.out), expected);
    // Colour is expected even though this is no terminal: light cyan on blue, attribute 0x1B, sent
    // once for the whole run of characters.
    EXPECT_NE(result.out.find("\x1b[0;38;2;85;255;255;48;2;0;0;170m Tulsa, OK"), std::string::npos);
    EXPECT_EQ(result.err, "");
  }
}

TEST(ViewProgram, WritesTheAnsiFile) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  const auto result = run_view(directory, {"--ansi", "TOWNS.ANS", "TOWNS.BBS"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // The expected bytes come from calling ansi_file on the same bulletin, so this checks that the
  // program passes them on to the file unchanged, not the format itself.
  EXPECT_EQ(read_file(directory / "TOWNS.ANS"),
            ansi_file(parse_display_codes(testing::example_bulletin())));
}

TEST(ViewProgram, WritesThePictureOfTheChosenScreen) {
  // GTEST_SKIP leaves the test at once. The next test skips in the opposite case, so a build runs
  // one of the two.
  if (!png_available()) GTEST_SKIP() << "built without libansilove";
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  auto result = run_view(directory, {"--png", "page.png", "TOWNS.BBS"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // Drawing and decoding depend on different libraries. Without a decoder the size goes unchecked,
  // but the exit status and the page error are still tested.
  if (testing::png_decoder_available()) {
    const auto picture = testing::decode_png(read_file(directory / "page.png"));
    ASSERT_TRUE(picture);
    // 80 columns of 8 pixels make 640, and the bulletin's 7 rows are 16 pixels high each.
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 7 * 16);
  }
  result = run_view(directory, {"--png", "two.png", "--page", "2", "TOWNS.BBS"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.err, "marvol-view: TOWNS.BBS: has 1 screen(s), no screen 2 to draw\n");
  // Asking for a screen that does not exist must not leave an empty or partial picture behind.
  EXPECT_FALSE(std::filesystem::exists(directory / "two.png"));
}

TEST(ViewProgram, WithoutTheLibraryThePictureOptionSaysSo) {
  if (png_available()) GTEST_SKIP() << "built with libansilove";
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  const auto result = run_view(directory, {"--png", "page.png", "TOWNS.BBS"});
  // The same status as for a bad command line, not the 1 that file problems give.
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_NE(result.err.find("built without libansilove"), std::string::npos);
}

TEST(ViewProgram, FileProblemsExitOneWithTheReason) {
  ScratchDirectory directory;
  write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  // Serves twice below: as an input that is no file and as an output path that cannot be written
  // as one.
  std::filesystem::create_directory(directory / "dir");
  const struct {
    std::vector<std::string> args;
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
    // The last two cases give just the path, since the reason may appear anywhere in the message.
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // The last case named this directory as its output, and it must not have been replaced by a
  // file.
  EXPECT_TRUE(std::filesystem::is_directory(directory / "dir"));
}

TEST(ViewProgram, BadCommandLinesExitTwoWithTheUsage) {
  ScratchDirectory directory;
  // In turn: no file, an unknown option, two files, and a page number without a picture. None of
  // the named files exists, so status 2 also shows that the command line is judged before a
  // missing file is reported.
  for (const auto& args :
       {std::vector<std::string>{}, {"--bogus", "T.BBS"}, {"A", "B"}, {"--page", "2", "T.BBS"}}) {
    const auto result = run_view(directory, args);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find("usage: marvol-view"), std::string::npos);
  }
  const auto help = run_view(directory, {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("--png FILE"), std::string::npos);
  // Neither the refused command lines nor the help may create a file.
  EXPECT_TRUE(e2e::directory_entries(directory.path()).empty());
}

}  // namespace
}  // namespace marvol::view
