/*
 * Checks the escape sequences for palette colours and the exact bytes a Console writes with ANSI
 * on and off. The colour cases call ansi_colour_sequence() directly, while the drawing tests pass
 * a lambda to console_output(), which runs it against a scratch file and reads the file back once
 * the console is gone.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

// Runs draw against a console writing to a file and returns what it wrote.
template <typename Draw>
std::string console_output(bool ansi, Draw draw) {
  testing::ScratchDirectory dir;
  const std::string path = dir / "console";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  // The message comes back as the output, so the caller's comparison fails and shows the path.
  if (out == nullptr) return "cannot open " + path;
  {
    // The inner scope ends the console before fclose(): its destructor still writes the colour
    // reset and flushes to out.
    Console console(out, ansi);
    draw(console);
  }
  std::fclose(out);
  return testing::read_bytes(path);
}

struct ColourCase {
  int foreground;
  int background;
  const char* sequence;
};

class AnsiColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(AnsiColour, MapsThePcPalette) {
  EXPECT_EQ(ansi_colour_sequence(GetParam().foreground, GetParam().background),
            GetParam().sequence);
}

// For 31 on 0, 31 >= 16 adds the blink "5;", 31 & 15 = 15 picks the bright base 90, and 15 & 7 = 7
// maps to 7, giving 97. For 1 on 4, blue maps to 4 and red to 1, giving 34 and 41.
INSTANTIATE_TEST_SUITE_P(Palette, AnsiColour,
                         ::testing::Values(ColourCase{14, 0, "\x1b[0;93;40m"},    // yellow
                                           ColourCase{3, 0, "\x1b[0;36;40m"},     // cyan
                                           ColourCase{12, 0, "\x1b[0;91;40m"},    // light red
                                           ColourCase{15, 0, "\x1b[0;97;40m"},    // bright white
                                           ColourCase{31, 0, "\x1b[0;5;97;40m"},  // blinking
                                           ColourCase{1, 4, "\x1b[0;34;41m"},     // blue on red
                                           ColourCase{6, 7, "\x1b[0;33;47m"}),    // brown on grey
                         [](const ::testing::TestParamInfo<ColourCase>& test) {
                           // GoogleTest needs these names unique and made of letters, digits and
                           // underscores, so each colour pair may be listed only once.
                           return "Foreground" + std::to_string(test.param.foreground) +
                                  "OnBackground" + std::to_string(test.param.background);
                         });

TEST(Console, AnsiDrawsClearColourCursorAndLinesThenResets) {
  const std::string out = console_output(true, [](Console& console) {
    console.clear_screen();
    console.set_colour(14, 0);
    console.write_line("Marvollen v2.0");
    console.set_cursor(4, 1);
    console.write_line("Done...   ");
  });
  EXPECT_EQ(out,
            "\x1b[2J\x1b[H\x1b[0;93;40mMarvollen v2.0\n\x1b[4;1HDone...   \n"
            "\x1b[0m");
}

TEST(Console, PlainWritesOnlyTheLines) {
  const std::string out = console_output(false, [](Console& console) {
    console.clear_screen();
    console.set_colour(31, 0);
    console.write_line("Working...");
    console.set_cursor(4, 1);
    console.write_line("Done...   ");
  });
  // No reset follows, because set_colour() returns before it marks the console coloured when ANSI
  // is off.
  EXPECT_EQ(out, "Working...\nDone...   \n");
}

}  // namespace
}  // namespace marvol::platform
