/*
 * Compares the ANSI output byte for byte with expected sequences, first for single attributes,
 * then for a short text with display codes, and last checks the example bulletin for its lines and
 * some of its text.
 */
#include "view/ansi_output.h"

#include <gtest/gtest.h>

#include "view/example_bulletin.h"

namespace marvol::view {
namespace {

TEST(AnsiOutput, ColourSequencesInPcToAnsiOrder) {
  const struct {
    std::uint8_t attribute;
    const char* sequence;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},     {0x1F, "\x1b[0;1;37;44m"}, {0x13, "\x1b[0;36;44m"},
      {0x64, "\x1b[0;31;43m"},     {0x0E, "\x1b[0;1;33;40m"}, {0x08, "\x1b[0;1;30;40m"},
      {0x9C, "\x1b[0;1;5;31;44m"},
  };
  // In 0x9C the top bit gives blinking (5), background 1 becomes 44, and foreground 12 becomes
  // bold (1) with 31.
  for (const auto& c : cases) EXPECT_EQ(ansi_colour(Attribute{c.attribute}), c.sequence);
}

TEST(AnsiOutput, CodesBecomeSequencesAndTheBytesStayCodePage437) {
  // The second @X1F writes nothing because the colour is unchanged, and @MORE@ leaves no bytes.
  EXPECT_EQ(ansi_file(parse_display_codes("@X1Fa\xDB\r\n@X1Fb@CLS@@MORE@@X0Cc")),
            "\x1b[0;1;37;44ma\xDB\r\nb\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;1;31;40mc\x1b[0m");
}

TEST(AnsiOutput, TheExampleBulletinKeepsItsLinesAndCharacters) {
  const std::string out = ansi_file(parse_display_codes(testing::example_bulletin()));
  // An @ in the output would be a display code that was not consumed.
  EXPECT_EQ(out.find('@'), std::string::npos);
  std::size_t line_ends = 0;
  for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2)) {
    ++line_ends;
  }
  EXPECT_EQ(line_ends, 7u);
  EXPECT_NE(out.find("\x1b[0;34;47m Marvollenroster \x1b[0;1;37;47m\xDF"), std::string::npos);
  EXPECT_NE(out.find("(303)555-0100"), std::string::npos);
}

}  // namespace
}  // namespace marvol::view
