#include "hosts/field_readers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace marvol::survey {
namespace {

TEST(HostFields, NumbersWrittenAsText) {
  EXPECT_EQ(decimal_field(""), 0);
  EXPECT_EQ(decimal_field("0042"), 42);
  EXPECT_EQ(decimal_field("9223372036854775807"), INT64_MAX);
  for (const std::string_view broken : {"9223372036854775808", "-1", " 1", "1 ", "12a", "+3"}) {
    EXPECT_EQ(decimal_field(broken), std::nullopt) << broken;
  }
  EXPECT_EQ(hexadecimal_field(""), 0u);
  EXPECT_EQ(hexadecimal_field("41"), 0x41u);
  EXPECT_EQ(hexadecimal_field("fFfF0000"), 0xFFFF0000u);
  EXPECT_EQ(hexadecimal_field("FFFFFFFFFFFFFFFF"), UINT64_MAX);
  for (const std::string_view broken : {"1FFFFFFFFFFFFFFFF", "0x41", "G", " 1"}) {
    EXPECT_EQ(hexadecimal_field(broken), std::nullopt) << broken;
  }
  EXPECT_EQ(text_before(std::string_view("Austin\3\3\3", 9), '\3'), "Austin");
  EXPECT_EQ(text_before("Austin", '\3'), "Austin");
}

// A number read as one word gives what decimal_field() gives: the digits just outside 0-9
// ('/' and ':'), bytes whose low half is a digit (0xB5, 0x05), lengths 0 to 8 and past.
TEST(HostFields, NumbersReadAsOneWordAsDigitByDigit) {
  const std::string_view texts[] = {"",         "0",         "7",
                                    "42",       "00000000",  "12345678",
                                    "99999999", "123456789", "9223372036854775807",
                                    "1234567/", "/",         "1:",
                                    "12:45678", "\xB5",      "1\x05",
                                    "12 4",     "-1",        "1234567x",
                                    "x1234567"};
  for (const std::string_view text : texts) {
    // Whatever follows the text in the word is not part of it.
    for (const char after : {'\0', '5', '\t'}) {
      std::string bytes(text);
      bytes.append(16, after);
      std::int64_t value = -1;
      const bool read = decimal_in_word(std::string_view(bytes).substr(0, text.size()), value);
      const std::optional<std::int64_t> expected = decimal_field(text);
      EXPECT_EQ(read, expected.has_value()) << text;
      if (expected) {
        EXPECT_EQ(value, *expected) << text;
      }
    }
  }
}

struct TimeCase {
  std::string_view text;
  std::optional<std::int64_t> unix_time;
};

TEST(HostFields, CompactUtcTimes) {
  const TimeCase cases[] = {
      {"19700101T0000Z", 0},
      {"20260822T1830Z", 1787423400},
      {"20260822T183059Z", 1787423459},
      {"20240229T000000Z", 1709164800},  // a leap day
      {"20230229T000000Z", std::nullopt},
      {"20261301T0000Z", std::nullopt},
      {"20260822T2400Z", std::nullopt},
      {"20260822 1830Z", std::nullopt},
      {"20260822T1830", std::nullopt},
      {"20260822T18305Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(compact_utc_time(c.text), c.unix_time) << c.text;
}

TEST(HostFields, Iso8601TimesWithTheirOffset) {
  const TimeCase cases[] = {
      {"2026-06-22T18:25:58.123-06:00", 1782174358},  // 2026-06-23 00:25:58 UTC
      {"2026-06-23T00:25:58Z", 1782174358},
      {"2026-06-23T02:25:58+02:00", 1782174358},
      {"2026-06-23T02:25:58+0200", 1782174358},
      {"2026-06-23 00:25:58.5Z", 1782174358},
      {"1969-12-31T23:59:59Z", -1},
      {"2026-06-23T00:25:58", std::nullopt},  // no offset: whose clock?
      {"2026-06-23T00:25:58.Z", std::nullopt},
      {"2026-06-23T00:25:58+2:00", std::nullopt},
      {"2026-02-30T00:00:00Z", std::nullopt},
      {"2026-06-23T00:25:58Zjunk", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const TimeCase& c : cases) EXPECT_EQ(iso_8601_time(c.text), c.unix_time) << c.text;
}

}  // namespace
}  // namespace marvol::survey
