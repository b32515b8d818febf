/*
 * Pins down the kept texts with literal pairs of typed and stored forms, odd inputs included.
 */
#include "mystic_texts.h"

#include <gtest/gtest.h>

namespace marvol::tools {
namespace {

// The \x82 literals are split because a following "a" or "A" would be read as another hex digit.
// That byte is no ASCII letter, so upper-casing leaves it alone.
TEST(MysticTexts, NameFormats) {
  const struct {
    std::string_view typed;
    MysticNameFormat format;
    std::string_view kept;
  } cases[] = {
      {"austin tx", MysticNameFormat::kProper, "Austin Tx"},
      {"PORTLAND, OR", MysticNameFormat::kProper, "Portland, Or"},
      {"st.john's,NL", MysticNameFormat::kProper, "St.John's,nl"},
      {"  x", MysticNameFormat::kProper, "  X"},
      {"Austin, TX", MysticNameFormat::kUpper, "AUSTIN, TX"},
      {"Austin, TX", MysticNameFormat::kLower, "austin, tx"},
      {"Montr\x82"
       "al |12",
       MysticNameFormat::kUpper,
       "MONTR\x82"
       "AL |12"},
      {"aUSTIN, tx", MysticNameFormat::kAsTyped, "aUSTIN, tx"},
  };
  for (const auto& [typed, format, kept] : cases) {
    EXPECT_EQ(mystic_name_format(typed, format), kept) << typed;
  }
}

TEST(MysticTexts, TelephoneNumbers) {
  EXPECT_EQ(mystic_usa_phone("(512) 555-0102"), "512-555-0102");
  // The country code counts among the ten digits, so the last 0 falls off.
  EXPECT_EQ(mystic_usa_phone("+1 716 555 0100"), "171-655-5010");
  // Seven digits still get both dashes.
  EXPECT_EQ(mystic_usa_phone("555-0102"), "555-010-2");
  EXPECT_EQ(mystic_usa_phone("none"), "");
  EXPECT_EQ(mystic_free_phone("+44 20 7946 0958 ext"), "+44 20 7946 095");
  EXPECT_EQ(mystic_free_phone("call me"), "CALL ME");
}

}  // namespace
}  // namespace marvol::tools
