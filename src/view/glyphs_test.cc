#include "view/glyphs.h"

#include <gtest/gtest.h>

namespace marvol::view {
namespace {

// The screen shows a glyph for every byte, the control bytes included, so nothing written to a
// terminal or a page moves a cursor or vanishes.
TEST(Glyphs, EveryByteAsThePcScreenShowsIt) {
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

}  // namespace
}  // namespace marvol::view
