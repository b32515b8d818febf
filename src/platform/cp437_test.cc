/*
 * Checks the code page 437 table in both directions, the separate mapping to screen glyphs, and
 * the UTF-8 encoding built on them. The byte tests walk all 256 values, so they hold the two
 * directions against each other, and a short list of fixed pairs ties the table to known code
 * points. The last tests cover append_utf8() at its length limits and whole texts through
 * utf8_from_cp437().
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace marvol::platform {
namespace {

// Code points as numbers, which GoogleTest can print.
std::uint32_t u(char32_t code_point) { return code_point; }

TEST(Cp437, EveryByteComesBackFromItsCodePoint) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto code_point = cp437_to_unicode(static_cast<unsigned char>(byte));
    // An empty optional equals no int, so a code point without a byte fails here as well as one
    // that gives the wrong byte.
    EXPECT_EQ(cp437_from_unicode(code_point), byte) << "byte " << byte;
  }
}

// Only the 256 code points of the table have a byte: nothing else is taken for a character it is
// not, whatever a host's UTF-8 text holds.
TEST(Cp437, OnlyTheTablesCodePointsHaveAByte) {
  std::set<char32_t> table;
  for (int byte = 0; byte < 256; ++byte)
    table.insert(cp437_to_unicode(static_cast<unsigned char>(byte)));
  // Were two bytes to share a code point, the set would be smaller and the reverse mapping could
  // not return both.
  ASSERT_EQ(table.size(), 256U);
  // The range takes in all of the first three planes, surrogates included, so a lookup that cut a
  // code point to 16 bits would show up: 0x10041 would pass for 0x41.
  for (char32_t code_point = 0; code_point < 0x30000; ++code_point) {
    const auto byte = cp437_from_unicode(code_point);
    EXPECT_EQ(byte.has_value(), table.count(code_point) == 1) << "U+" << std::hex << u(code_point);
    if (byte) {
      EXPECT_EQ(u(cp437_to_unicode(*byte)), u(code_point));
    }
  }
  // The last two lie above U+10FFFF, the end of Unicode, and must give nothing too.
  for (const char32_t beyond : {char32_t{0x10FFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    EXPECT_EQ(cp437_from_unicode(beyond), std::nullopt);
  }
}

TEST(Cp437, CodePointsOfTellingBytes) {
  const struct {
    unsigned char byte;
    char32_t code_point;
  } cases[] = {
      {0x00, 0x0000}, {0x01, 0x0001}, {0x0D, 0x000D}, {0x1B, 0x001B}, {0x1F, 0x001F},
      {0x20, 0x0020}, {0x40, 0x0040}, {0x7E, 0x007E}, {0x7F, 0x007F}, {0x80, 0x00C7},
      {0x82, 0x00E9}, {0x9B, 0x00A2}, {0x9E, 0x20A7}, {0xB3, 0x2502}, {0xDB, 0x2588},
      {0xDF, 0x2580}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xEE, 0x03B5}, {0xFA, 0x00B7},
      {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u(cp437_to_unicode(c.byte)), u(c.code_point)) << "byte " << int{c.byte};
  }
}

// A screen shows a glyph of its own for each control byte, none of them another byte's
// character; every other byte shows its character.
TEST(Cp437, ScreenGlyphsDifferOnlyForTheControlBytes) {
  std::set<char32_t> characters;
  for (int byte = 0; byte < 256; ++byte)
    characters.insert(cp437_to_unicode(static_cast<unsigned char>(byte)));
  std::set<char32_t> control_glyphs;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    const bool control = byte < 0x20 || byte == 0x7F;
    if (!control) {
      EXPECT_EQ(u(cp437_screen_glyph(b)), u(cp437_to_unicode(b))) << "byte " << byte;
    } else if (byte != 0) {
      // Byte 0 is left out of this check because its blank is also the character of byte 0x20.
      EXPECT_EQ(characters.count(cp437_screen_glyph(b)), 0U) << "byte " << byte;
      control_glyphs.insert(cp437_screen_glyph(b));
    }
  }
  // Bytes 0x01 to 0x1F are 31 and 0x7F makes 32, so a smaller set means two control bytes share a
  // glyph.
  EXPECT_EQ(control_glyphs.size(), 32U);
  EXPECT_EQ(u(cp437_screen_glyph(0x00)), u(U' '));
  EXPECT_EQ(u(cp437_screen_glyph(0x01)), 0x263AU);
  EXPECT_EQ(u(cp437_screen_glyph(0x7F)), 0x2302U);
}

TEST(Cp437, Utf8OfEveryLength) {
  // The pairs are the lowest and highest code points of each UTF-8 length, from one byte to four,
  // where a wrong limit would show.
  const struct {
    char32_t code_point;
    std::string utf8;
  } cases[] = {
      {0x0000, std::string(1, '\0')}, {0x007F, "\x7f"},
      {0x0080, "\xc2\x80"},           {0x07FF, "\xdf\xbf"},
      {0x0800, "\xe0\xa0\x80"},       {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},  {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : cases) {
    // Starting from "x" shows that append_utf8() adds to the text and does not replace it.
    std::string text = "x";
    append_utf8(text, c.code_point);
    EXPECT_EQ(text, "x" + c.utf8) << "U+" << std::hex << u(c.code_point);
  }
}

TEST(Cp437, TextsInUtf8) {
  // The literal is split after \x82 because a hex escape takes in every hex digit that follows,
  // and the "a" of "al" is one. The explicit length of 4 keeps the NUL in the text.
  const struct {
    std::string text;
    std::string utf8;
  } cases[] = {
      {"", ""},
      {"Tulsa, OK", "Tulsa, OK"},
      {"Montr\x82"
       "al",
       "Montr\u00e9al"},
      {"\xDB\xE1\xFF", "\u2588\u00df\u00a0"},
      // Control bytes stay the control characters they are.
      {"a\x01\x1b\x1f\x7f", "a\x01\x1b\x1f\x7f"},
      {std::string("nul\0", 4), std::string("nul\0", 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_from_cp437(c.text), c.utf8) << c.text;
}

}  // namespace
}  // namespace marvol::platform
