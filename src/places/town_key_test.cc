/*
 * Checks town_key() in two ways: pairs of spellings whose keys must match or differ, and texts
 * whose exact key is written out. The pairs compare keys only with each other, so it is the exact
 * keys that pin down the form a key takes. Each row of the table runs as a test of its own.
 */
#include "places/town_key.h"

#include <gtest/gtest.h>

#include <string>

namespace marvol::survey {
namespace {

struct Spellings {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  const char* first;
  const char* second;
  bool one_town;
};

class TownKeyTest : public testing::TestWithParam<Spellings> {};

TEST_P(TownKeyTest, SpellingsOfOneTownShareTheirKey) {
  const Spellings& spellings = GetParam();
  EXPECT_EQ(town_key(spellings.first) == town_key(spellings.second), spellings.one_town)
      << '"' << spellings.first << "\" is \"" << town_key(spellings.first) << "\", \""
      << spellings.second << "\" is \"" << town_key(spellings.second) << '"';
}

// Some literals are split after an accented byte because a hex escape takes in every hex digit
// that follows: "\x82al" would read the a as part of the number. "\x8Ares" needs no split, as r is
// no hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TownKeyTest,
    testing::Values(Spellings{"LetterCase", "Gulfport", "GULFPORT", true},
                    Spellings{"CommaAndBlanks", "Gulfport, MS", "gulfport,MS", true},
                    Spellings{"CommaOrBlank", "Gulfport, MS", "GULFPORT MS", true},
                    Spellings{"BlanksAroundAndBetween", "  Baton   Rouge ", "Baton Rouge", true},
                    // Code page 437: 0x82 is e acute, 0x90 capital E acute, 0x8A e grave.
                    Spellings{"Accents",
                              "Montr\x82"
                              "al",
                              "Montreal", true},
                    Spellings{"CapitalAccent",
                              "MONTR\x90"
                              "AL",
                              "montreal", true},
                    Spellings{"ApostropheAndStop", "St. John's", "St Johns", true},
                    Spellings{"Hyphen", "Trois-Rivi\x8Ares", "Trois Rivieres", true},
                    Spellings{"OtherLetters", "Gulfport", "Gulfpart", false},
                    Spellings{"WordsApart", "Baton Rouge", "BatonRouge", false},
                    Spellings{"Digits", "29 Palms", "29 palms", true},
                    Spellings{"OtherDigits", "29 Palms", "28 Palms", false},
                    Spellings{"ApostropheAlone", "O ' Fallon", "O Fallon", true}),
    [](const testing::TestParamInfo<Spellings>& row) { return std::string(row.param.name); });

// The blanks and stops at either end leave nothing in the key, since a blank is written only once
// a further word begins.
TEST(TownKeyTest, KeyIsFoldedWordsJoinedByOneBlank) {
  EXPECT_EQ(town_key(" St. John's,  NL. "), "st johns nl");
  EXPECT_EQ(town_key("Qu\x82"
                     "bec"),
            "quebec");
}

TEST(TownKeyTest, TextWithoutLetterOrDigitHasNoKey) {
  EXPECT_EQ(town_key(""), "");
  EXPECT_EQ(town_key(" ... / ' "), "");
}

}  // namespace
}  // namespace marvol::survey
