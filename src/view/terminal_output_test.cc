/*
 * Checks the bytes write_terminal sends and the choices behind them. straight_through collects the
 * output of a run without pauses, and show splits such output into lines of glyphs, each with its
 * colour, to compare with the drawn example screen. The tests with pauses pass their own
 * callbacks, count the calls and break the display off through what the callbacks return.
 */
#include "view/terminal_output.h"

#include <gtest/gtest.h>

#include "view/example_bulletin.h"

namespace marvol::view {
namespace {

// A terminal's view of the output: per line, each character (one UTF-8 sequence) with the
// colour sequence in force for it ("" when none).
struct ShownCell {
  std::string glyph;
  std::string colour;
};

// Walks the output once: an escape sequence changes the current colour, a line feed opens a new
// line, and anything else is taken as one UTF-8 character. A sequence is read up to the next 'm',
// which fits colours but not the clear and erase sequences, so this is for output made without
// pausing.
std::vector<std::vector<ShownCell>> show(const std::string& out) {
  // Starting with one line means that n line feeds give n + 1 lines, the last one empty when the
  // output ends with a line feed.
  std::vector<std::vector<ShownCell>> lines(1);
  std::string colour;
  std::size_t i = 0;
  while (i < out.size()) {
    if (out[i] == '\x1b') {
      const std::size_t end = out.find('m', i);
      const std::string sequence = out.substr(i, end + 1 - i);
      // The newest sequence can stand for the whole colour because terminal_colour starts each one
      // with a reset; nothing has to be merged with the one before.
      colour = sequence == "\x1b[0m" ? "" : sequence;
      i = end + 1;
    } else if (out[i] == '\n') {
      lines.emplace_back();
      ++i;
    } else {
      std::size_t length = 1;
      // The first byte of a UTF-8 character tells its length: "│" starts with 0xE2, so three bytes
      // are taken as one glyph.
      const auto lead = static_cast<unsigned char>(out[i]);
      if (lead >= 0xF0) {
        length = 4;
      } else if (lead >= 0xE0) {
        length = 3;
      } else if (lead >= 0xC0) {
        length = 2;
      }
      lines.back().push_back({out.substr(i, length), colour});
      i += length;
    }
  }
  return lines;
}

std::string text_of(const std::vector<ShownCell>& line) {
  std::string text;
  for (const ShownCell& cell : line) text += cell.glyph;
  return text;
}

constexpr ColourDepth kTrue24 = ColourDepth::kTrue24;

// The default options do not pause, so the key callback is there to fill the parameter and is not
// called.
std::string straight_through(const std::string& bytes, ColourDepth colour = kTrue24) {
  const Glyphs glyphs;
  std::string out;
  TerminalOptions options;
  options.colour = colour;
  write_terminal(
      parse_display_codes(bytes), glyphs, options,
      [&](std::string_view s) {
        out += s;
        return true;
      },
      [] { return true; });
  return out;
}

TEST(TerminalOutput, ColoursAreTheExactVgaValuesOrTheSameOfTheSixteenStandardOnes) {
  // The low four bits are the foreground, the next three the background and the top bit is
  // blinking. So 0x1B is colour 11 on colour 1, and 0xF8 is blinking colour 8 on colour 7. The PC
  // and ANSI number their colours differently: PC blue is 1 but ANSI blue is 4, hence 44 for a
  // blue background.
  const struct {
    std::uint8_t attribute;
    const char* true24;
    const char* basic;
  } cases[] = {
      {0x1B, "\x1b[0;38;2;85;255;255;48;2;0;0;170m", "\x1b[0;96;44m"},  // light cyan on blue
      {0x06, "\x1b[0;38;2;170;85;0;48;2;0;0;0m", "\x1b[0;33;40m"},      // brown is ANSI yellow
      {0xF8, "\x1b[0;5;38;2;85;85;85;48;2;170;170;170m", "\x1b[0;5;90;47m"},  // blinking
      {0x4E, "\x1b[0;38;2;255;255;85;48;2;170;0;0m", "\x1b[0;93;41m"},        // yellow on red
      {0x07, "\x1b[0;38;2;170;170;170;48;2;0;0;0m", "\x1b[0;37;40m"},         // grey on black
      {0x5D, "\x1b[0;38;2;255;85;255;48;2;170;0;170m", "\x1b[0;95;45m"},      // magentas
      {0x32, "\x1b[0;38;2;0;170;0;48;2;0;170;170m", "\x1b[0;32;46m"},         // green on cyan
  };
  for (const auto& c : cases) {
    EXPECT_EQ(terminal_colour(Attribute{c.attribute}, ColourDepth::kTrue24), c.true24)
        << int{c.attribute};
    EXPECT_EQ(terminal_colour(Attribute{c.attribute}, ColourDepth::kBasic), c.basic)
        << int{c.attribute};
  }
}

TEST(TerminalOutput, ColourDepthFollowsTheChoiceTheTerminalAndTheEnvironment) {
  using enum ColourChoice;
  // The kAuto rows after the first each change one input of it. The kAlways rows have no terminal
  // and still get colour, and the kNever row gets none although everything else allows it.
  const struct {
    ColourChoice choice;
    bool terminal;
    bool environment_allows;
    bool shows_24_bit;
    ColourDepth depth;
  } cases[] = {
      {kAuto, true, true, true, ColourDepth::kTrue24},
      {kAuto, true, true, false, ColourDepth::kBasic},
      {kAuto, false, true, true, ColourDepth::kNone},  // a pipe or a file
      {kAuto, true, false, true, ColourDepth::kNone},  // NO_COLOR or TERM=dumb
      {kAlways, false, true, false, ColourDepth::kBasic},
      {kAlways, false, false, true, ColourDepth::kTrue24},  // the option outweighs NO_COLOR
      {kNever, true, true, true, ColourDepth::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour_depth(c.choice, c.terminal, c.environment_allows, c.shows_24_bit), c.depth)
        << static_cast<int>(c.choice) << c.terminal << c.environment_allows << c.shows_24_bit;
  }
}

TEST(TerminalOutput, SixteenColoursUseOnlyTheStandardSequences) {
  const std::string out = straight_through(testing::example_bulletin(), ColourDepth::kBasic);
  std::size_t sequences = 0;
  for (std::size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
    const std::string sequence = out.substr(at, out.find('m', at) + 1 - at);
    ++sequences;
    // The blinking form "\x1b[0;5;90;47m" is 12 bytes long and so within the limit, while a 24-bit
    // sequence is caught by its "38;" and "48;" parts.
    EXPECT_TRUE(sequence == "\x1b[0m" ||
                (sequence.find("38;") == std::string::npos &&
                 sequence.find("48;") == std::string::npos && sequence.size() <= 13))
        << sequence.substr(1);
  }
  // The loop above checks nothing when the output holds no sequence, so without this count a
  // display that lost its colours would pass.
  EXPECT_GT(sequences, 10u);
  std::string expected;
  for (const auto& line : testing::example_screen()) expected += line + "\n";
  std::string plain;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b') {
      // Leaves i on the closing 'm'; the loop's own step then moves past it.
      i = out.find('m', i);
    } else {
      plain += out[i];
    }
  }
  EXPECT_EQ(plain, expected);
}

TEST(TerminalOutput, TheExampleBulletinShowsTheDrawnScreenInItsColours) {
  const auto lines = show(straight_through(testing::example_bulletin()));
  const auto expected = testing::example_screen();
  ASSERT_EQ(lines.size(), expected.size() + 1);  // the last line end leaves an empty last line
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(text_of(lines[i]), expected[i]) << "line " << i + 1;
  }
  EXPECT_TRUE(lines.back().empty());

  const struct {
    std::size_t line;    // counted from 1, as on the screen
    std::size_t column;  // counted from 1
    const char* glyph;
    std::uint8_t attribute;
  } samples[] = {
      {2, 1, "█", 0x0F},  {2, 2, "▀", 0x7F},  {2, 32, "M", 0x71}, {2, 77, "█", 0x08},
      {3, 2, "█", 0x07},  {3, 3, "█", 0x11},  {3, 4, "┌", 0x10},  {3, 8, "#", 0x1F},
      {3, 33, "┐", 0x19}, {4, 8, "1", 0x13},  {4, 10, "T", 0x1B}, {4, 40, "2", 0x1B},
      {4, 74, "│", 0x19}, {5, 34, "│", 0x10}, {6, 5, "─", 0x19},  {7, 2, "▄", 0x78},
      {7, 18, "M", 0x70}, {7, 76, "▄", 0x78}, {7, 77, "█", 0x08},
  };
  for (const auto& s : samples) {
    // The samples count lines and columns from 1 and the vectors from 0. A column is a glyph, not
    // a byte, because show has already joined the bytes of each character.
    const ShownCell& cell = lines[s.line - 1][s.column - 1];
    EXPECT_EQ(cell.glyph, s.glyph) << "line " << s.line << " column " << s.column;
    EXPECT_EQ(cell.colour, terminal_colour(Attribute{s.attribute}, kTrue24))
        << "line " << s.line << " column " << s.column;
  }
}

TEST(TerminalOutput, NoColourGivesThePlainText) {
  const std::string out = straight_through(testing::example_bulletin(), ColourDepth::kNone);
  // Without pauses there is no prompt, clear or erase sequence either, so no escape byte at all
  // may be left.
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  std::string expected;
  for (const auto& line : testing::example_screen()) expected += line + "\n";
  EXPECT_EQ(out, expected);
}

TEST(TerminalOutput, StraightThroughAClearOnlyStartsANewLine) {
  // The first clear comes after "a" on an open line and adds a line feed; the second follows a
  // line end and adds nothing. The "@MORE@" leaves no trace between b and c.
  EXPECT_EQ(straight_through("a@CLS@b@MORE@c\r\n@CLS@d", ColourDepth::kNone), "a\nbc\nd");
}

TEST(TerminalOutput, ColoursEndBeforeEachLineEnd) {
  const std::string colour = terminal_colour(Attribute{0x1F}, kTrue24);
  // The attribute is the same for b, yet its sequence is sent again because the line end reset the
  // colour. The last reset comes from the end of the display, as no line end follows b.
  EXPECT_EQ(straight_through("@X1Fa\r\nb"), colour + "a\x1b[0m\n" + colour + "b\x1b[0m");
}

TEST(TerminalOutput, PausingWaitsAtEachMorePromptAndStopsWhenBrokenOff) {
  const Glyphs glyphs;
  TerminalOptions options;
  options.colour = ColourDepth::kNone;
  options.pause = true;
  const auto events = parse_display_codes("@CLS@one\r\n@MORE@\r\n@CLS@two\r\n@MORE@three");
  std::string out;
  const auto write = [&](std::string_view s) {
    out += s;
    return true;
  };
  int waits = 0;
  EXPECT_TRUE(write_terminal(events, glyphs, options, write, [&] {
    ++waits;
    return true;
  }));
  // One wait for each of the two "@MORE@" codes; the clears do not wait for a key.
  EXPECT_EQ(waits, 2);
  // The bulletin begins with a clear and colour is off, so the clear sequence is the very first
  // thing sent.
  EXPECT_EQ(out.find("\x1b[2J\x1b[H"), 0u);
  EXPECT_NE(out.find("two"), std::string::npos);
  EXPECT_NE(out.find("three"), std::string::npos);
  EXPECT_NE(out.find("-- More --"), std::string::npos);

  out.clear();
  // The first prompt hands over the text gathered so far before it waits, so "one" is out, and the
  // refused key ends the display before "two" is reached.
  EXPECT_FALSE(write_terminal(events, glyphs, options, write, [] { return false; }));
  EXPECT_NE(out.find("one"), std::string::npos);
  EXPECT_EQ(out.find("two"), std::string::npos);

  // Asked to prompt first (a warning above wants reading), nothing comes before the first key.
  options.prompt_first = true;
  out.clear();
  EXPECT_FALSE(write_terminal(events, glyphs, options, write, [] { return false; }));
  // This is the whole output when the first key is refused: the prompt, then the erased line and a
  // line feed. The clear at the start of the bulletin has not been sent.
  EXPECT_EQ(out, "\x1b[0;7m-- More -- any key, q to stop \x1b[0m\r\x1b[2K\n");
  out.clear();
  waits = 0;
  EXPECT_TRUE(write_terminal(events, glyphs, options, write, [&] {
    ++waits;
    return true;
  }));
  // One wait before the bulletin and one for each of its two "@MORE@" codes.
  EXPECT_EQ(waits, 3);
  EXPECT_NE(out.find("three"), std::string::npos);
}

TEST(TerminalOutput, AWriteThatAsksToStopEndsTheDisplay) {
  const Glyphs glyphs;
  const auto events = parse_display_codes("@CLS@one\r\n@MORE@two\r\n@MORE@three");
  for (const bool pause : {false, true}) {
    TerminalOptions options;
    options.pause = pause;
    int writes = 0;
    int waits = 0;
    EXPECT_FALSE(write_terminal(
        events, glyphs, options,
        [&](std::string_view) {
          ++writes;
          return false;
        },
        [&] {
          ++waits;
          return true;
        }));
    // With pauses the write at the first "@MORE@" fails, and the prompt gives up before waiting
    // for a key. Without pauses the one write is the final one, and its false becomes the result.
    EXPECT_EQ(writes, 1) << pause;
    EXPECT_EQ(waits, 0) << pause;
  }
}

}  // namespace
}  // namespace marvol::view
