#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace marvol::platform {
namespace {

// Runs draw against a console writing to a memory buffer and returns what it wrote.
template <typename Draw>
std::string console_output(bool ansi, Draw draw) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* memory = ::open_memstream(&data, &size);
  {
    Console console(memory, ansi);
    draw(console);
  }
  std::fclose(memory);
  std::string text(data, size);
  std::free(data);
  return text;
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

INSTANTIATE_TEST_SUITE_P(Palette, AnsiColour,
                         ::testing::Values(ColourCase{14, 0, "\x1b[0;93;40m"},    // yellow
                                           ColourCase{3, 0, "\x1b[0;36;40m"},     // cyan
                                           ColourCase{12, 0, "\x1b[0;91;40m"},    // light red
                                           ColourCase{15, 0, "\x1b[0;97;40m"},    // bright white
                                           ColourCase{31, 0, "\x1b[0;5;97;40m"},  // blinking
                                           ColourCase{1, 4, "\x1b[0;34;41m"},     // blue on red
                                           ColourCase{6, 7, "\x1b[0;33;47m"}));   // brown on grey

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
  EXPECT_EQ(out, "Working...\nDone...   \n");
}

}  // namespace
}  // namespace marvol::platform
