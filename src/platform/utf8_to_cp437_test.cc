#include "platform/utf8_to_cp437.h"

#include <gtest/gtest.h>

namespace marvol::platform {
namespace {

TEST(Utf8ToCp437, EachCharacterItsByteOrAQuestionMark) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Austin, TX", "Austin, TX"},
      {"Montr\xC3\xA9"
       "al, Qu\xC3\xA9"
       "bec",
       "Montr\x82"
       "al, Qu\x82"
       "bec"},
      {"K\xC3\xB8"
       "benhavn",
       "K?benhavn"},                                     // no o with a stroke in code page 437
      {"\xE2\x94\x80\xCE\xB1\xC2\xA0", "\xC4\xE0\xFF"},  // a line, alpha, no-break space
      {"\xF0\x9F\x90\xB1 town", "? town"},               // a cat: one character, one "?"
      {"a\x1B[2Jb", "a\x1B[2Jb"},                        // a control character keeps its byte
      {std::string_view("a\0b", 3), "a?b"},              // but a NUL would end the text
      {"caf\xC3", "caf?"},                               // cut inside a character
      {"\x80\xBF", "??"},                                // stray continuation bytes
      {"\xC0\xAF", "??"},                                // an overlong "/"
      {"\xED\xA0\x80", "???"},                           // a surrogate
  };
  for (const auto& [utf8, cp437] : cases) EXPECT_EQ(utf8_to_cp437(utf8), cp437) << utf8;
}

// A part found in the converted text is the same characters of the board's text, however many
// bytes each takes there, and a broken sequence's bytes one character each.
TEST(Utf8ToCp437, APartOfTheConvertedTextIsTheSameCharactersOfTheUtf8) {
  const struct {
    std::string_view utf8;
    std::size_t first;
    std::size_t count;
    std::string_view part;
  } cases[] = {
      {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD, Japan", 0, 3, "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD"},
      {"S\xC3\xA3o Paulo", 0, 9, "S\xC3\xA3o Paulo"},
      {"S\xC3\xA3o Paulo", 1, 1, "\xC3\xA3"},
      {"  S\xC3\xA3o", 2, 3, "S\xC3\xA3o"},
      {"\xF0\x9F\x8C\xB5 Phoenix", 2, 7, "Phoenix"},
      {"caf\xC3 x", 3, 1, "\xC3"},  // a broken sequence: one byte, one character
      {"\x80\xBF"
       "ab",
       1, 2,
       "\xBF"
       "a"},
      {"abc", 2, 5, "c"},  // past the end: as far as it goes
      {"abc", 4, 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_of_cp437_part(c.utf8, c.first, c.count), c.part) << c.utf8;
  }
}

TEST(Utf8ToCp437, AStartWithinASizeEndsBetweenCharacters) {
  const struct {
    std::string_view utf8;
    std::size_t size;
    std::string_view start;
  } cases[] = {
      {"Austin", 30, "Austin"},
      {"Austin", 3, "Aus"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", 5, "\xE6\x9D\xB1"},  // not the first byte of the second
      {"\xE6\x9D\xB1\xE4\xBA\xAC", 6, "\xE6\x9D\xB1\xE4\xBA\xAC"},
      {"S\xC3\xA3o", 2, "S"},
      {"ab\xC3", 3, "ab\xC3"},  // a broken sequence's byte stands alone
      {"", 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_within(c.utf8, c.size), c.start) << c.utf8;
}

}  // namespace
}  // namespace marvol::platform
