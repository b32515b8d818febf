#include "places/telephone.h"

#include <gtest/gtest.h>

#include <string>

namespace marvol::survey {
namespace {

TEST(Telephone, EveryNorthAmericanFormGivesItsAreaCode) {
  for (const std::string text :
       {"416-555-0105", "416.555.0105", "(416) 555-0105", "(416)555-0105", "416 555 0105",
        "4165550105", "+14165550105", "+1 416 555 0105", "+1 (416) 555-0105", "1-416-555-0105",
        "1 416 555 0105", "14165550105", "416/555-0105", "  416-555-0105  ", "416-555-0105 x12",
        "416-555-0105 ext. 9"}) {
    EXPECT_EQ(read_telephone(text), (TelephoneReading{.area_code = 416})) << text;
  }
}

TEST(Telephone, AnotherCountryCodeIsACallerFromAbroad) {
  for (const std::string text : {"+61 8 9555 0100", "+44 20 7946 0000", "+4915112345678",
                                 " + 33 1 23 45 67 89", "+7 495 555 0100"}) {
    EXPECT_EQ(read_telephone(text), (TelephoneReading{.abroad = true})) << text;
    EXPECT_TRUE(telephone_abroad(text)) << text;
  }
  for (const std::string text : {"+1 604 555 0100", "604-555-0100", "", "+", "+ext"}) {
    EXPECT_FALSE(telephone_abroad(text)) << text;
  }
}

// Anything but ten digits, or eleven after the trunk prefix 1, names no area code: a guess
// from a part of a number would put a caller in a region the number never said.
TEST(Telephone, OtherNumbersGiveNoAreaCode) {
  for (const std::string text :
       {"", "555-0105", "416-555-010", "416-555-01055", "2-416-555-0105", "+1 416 555 010",
        "+1 1 416 555 0105", "none", "416-555-O105", "n/a", "+"}) {
    EXPECT_EQ(read_telephone(text), TelephoneReading{}) << text;
  }
}

// A number that fills its field may have been cut there: its first digits still give the area
// code, but not those of a text that ends otherwise, nor of one shorter than the field.
TEST(Telephone, ANumberCutByItsFieldKeepsItsAreaCode) {
  const struct {
    std::string text;
    std::size_t width;
    int area_code;
  } cases[] = {
      {"(416) 555-01", 12, 416}, {"1-416-555-01", 12, 416}, {"+1 416 555 0", 12, 416},
      {"416-555-0105", 12, 416}, {"(416) 555-01", 13, 0},   {"(416) 555-01", 0, 0},
      {"416 555 01x ", 12, 0},   {"1-41        ", 12, 0},   {"+61 8 9555 0", 12, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_telephone(c.text, c.width).area_code, c.area_code) << c.text << " " << c.width;
  }
}

}  // namespace
}  // namespace marvol::survey
