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

}  // namespace
}  // namespace marvol::platform
