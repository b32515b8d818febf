/*
 * Checks both Mystic text rules against literal inputs and results, including blanks, punctuation
 * and a byte above 0x7F.
 */
#include "hosts/mystic_texts.h"

#include <gtest/gtest.h>

namespace marvol::survey {
namespace {

TEST(MysticTexts, NameFormats) {
  // The \x82 literals below are split because a hex escape would otherwise take the `a` or `A`
  // after it as another digit.
  const struct {
    std::string_view typed;
    NameFormat format;
    std::string_view kept;
  } cases[] = {
      {"austin tx", NameFormat::kProper, "Austin Tx"},
      {"PORTLAND, OR", NameFormat::kProper, "Portland, Or"},
      {"st.john's,NL", NameFormat::kProper, "St.John's,nl"},
      {"  x", NameFormat::kProper, "  X"},
      {"Austin, TX", NameFormat::kUpper, "AUSTIN, TX"},
      {"Austin, TX", NameFormat::kLower, "austin, tx"},
      {"Montr\x82"
       "al |12",
       NameFormat::kUpper,
       "MONTR\x82"
       "AL |12"},
      {"aUSTIN, tx", NameFormat::kAsTyped, "aUSTIN, tx"},
  };
  for (const auto& [typed, format, kept] : cases) {
    EXPECT_EQ(mystic_name_format(typed, format), kept) << typed;
  }
}

TEST(MysticTexts, TelephoneNumbers) {
  EXPECT_EQ(mystic_telephone("(512) 555-0102", true), "512-555-0102");
  EXPECT_EQ(mystic_telephone("+1 716 555 0100", true), "171-655-5010");
  // Seven digits are still grouped from the front: 555, 010, then the lone 2.
  EXPECT_EQ(mystic_telephone("555-0102", true), "555-010-2");
  EXPECT_EQ(mystic_telephone("none", true), "");
  // The plus sign and the blanks count towards the 15.
  EXPECT_EQ(mystic_telephone("+44 20 7946 0958 ext", false), "+44 20 7946 095");
  EXPECT_EQ(mystic_telephone("call me", false), "CALL ME");
}

}  // namespace
}  // namespace marvol::survey
