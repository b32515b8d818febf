#include "view/glyphs.h"

#include <gtest/gtest.h>

#include "platform/code_page.h"

namespace marvol::view {
namespace {

TEST(Glyphs, BoxAndLetterBytesComeFromIconv) {
  const Glyphs glyphs;
  const struct {
    unsigned char byte;
    std::string_view utf8;
  } cases[] = {
      {'A', "A"},      {' ', " "}, {'@', "@"}, {219, "█"}, {223, "▀"}, {220, "▄"}, {196, "─"},
      {218, "┌"},      {191, "┐"}, {192, "└"}, {217, "┘"}, {179, "│"}, {225, "ß"}, {130, "é"},
      {255, "\u00A0"}, {1, "☺"},   {13, "♪"},  {26, "→"},  {27, "←"},  {127, "⌂"}, {0, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(glyphs[c.byte], c.utf8) << "byte " << int{c.byte};
}

TEST(Glyphs, IconvGivesControlCharactersBelow32SoThoseGlyphsAreOurOwn) {
  const auto table = platform::code_page_437_to_utf8();
  EXPECT_EQ(table[1], "\x01");
  EXPECT_EQ(table[13], "\r");
  EXPECT_EQ(table[127], "\x7f");
  EXPECT_EQ(table[219], "█");
}

}  // namespace
}  // namespace marvol::view
