/*
 * Pins down what the field readers take and what they refuse, from digits written as text to
 * packed dates and strings with a length byte. Tables pair an input with its expected result, and
 * std::nullopt there stands for a refused input. Many refused texts differ in one small thing from
 * one that is read, so a reader that grows too lenient shows up. decimal_field() is also the
 * yardstick for decimal_in_word(), so a change to the one has to be matched by the other.
 */
#include "hosts/field_readers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace marvol::survey {
namespace {

// An empty field reads as 0, while a sign, a blank or a stray letter refuses the whole text.
// 9223372036854775807 is the largest std::int64_t; one more is refused, not wrapped.
TEST(HostFields, NumbersWrittenAsText) {
  EXPECT_EQ(decimal_field(""), 0);
  EXPECT_EQ(decimal_field("0042"), 42);
  EXPECT_EQ(decimal_field("9223372036854775807"), INT64_MAX);
  for (const std::string_view broken : {"9223372036854775808", "-1", " 1", "1 ", "12a", "+3"}) {
    EXPECT_EQ(decimal_field(broken), std::nullopt) << broken;
  }
  // Hexadecimal uses all 64 bits unsigned: sixteen F digits still fit, a seventeenth digit does
  // not, and a 0x prefix is refused.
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
      // Sixteen more bytes keep a read of a whole word inside the string's memory, even for the
      // empty text; the view handed on still ends where the text does.
      bytes.append(16, after);
      // No text in the table reads as -1, so a reader that returns true without storing its number
      // is caught.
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

// The time is optional because 0 and -1 are both real times in the tables and cannot mark a
// refusal.
struct TimeCase {
  std::string_view text;
  std::optional<std::int64_t> unix_time;
};

// The sv suffix keeps the bytes after an embedded NUL, where a view made from a plain char pointer
// would stop. ended_text() insists on the end byte; text_before() falls back on the whole text.
TEST(HostFields, EndedTextsAndLittleEndianNumbers) {
  using namespace std::string_view_literals;
  EXPECT_EQ(ended_text("Raleigh\0xx"sv, '\0'), "Raleigh");
  EXPECT_EQ(ended_text("\0"sv, '\0'), "");
  EXPECT_EQ(ended_text("Austin\x03\x03"sv, '\x03'), "Austin");
  EXPECT_EQ(ended_text("no end here"sv, '\0'), std::nullopt);  // a text that fills its field
  EXPECT_EQ(text_before("no end here", '\0'), "no end here");
  // Unsigned where the host's field is: past 2^15 and 2^31 the values stay positive.
  const char bytes[] = {'\xFF', '\xFF', '\x00', '\xF0'};
  EXPECT_EQ(read_uint16_le(bytes), 65535u);
  EXPECT_EQ(read_int16_le(bytes), -1);
  EXPECT_EQ(read_uint32_le(bytes), 0xF000FFFFu);
  EXPECT_EQ(read_int32_le(bytes), static_cast<std::int32_t>(0xF000FFFFu));
}

// Seconds may be left out (T1830Z) or given as two digits (T183059Z, 59 more), but not as one.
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
  // The first five rows are one instant: 02:25:58 at +02:00 is 00:25:58 in UTC. A fraction is
  // dropped, not rounded, as .5 shows.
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

// 2026-06-22 18:25:58 as a DOS board's clock showed it; the top year (2107) needs all 32 bits
// unsigned.
TEST(HostFields, DosPackedDateTimes) {
  // 0x5CD6933D splits into 0x5CD6, year 1980 + 46, month 6, day 22, and 0x933D, hour 18, minute
  // 25, 29 two-second steps. The expected seconds take that clock time as if it were UTC.
  const struct {
    std::uint32_t packed;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {0x5CD6933D, 1782152758},   {0x00210000, 315532800},     // 1980-01-01 00:00
      {0x80210000, 2335219200},   {0xFF9FBF7D, 4354819198},    // 2044, 2107-12-31 23:59:58
      {0x00000000, std::nullopt}, {0x00200000, std::nullopt},  // day 0
      {0x5CDF0000, std::nullopt}, {0x5C5E0000, std::nullopt},  // 31 June, 30 February
      {0x5CD6933E, std::nullopt},                              // second 60
      {0x5CD6C000, std::nullopt},                              // hour 24
      {0x5CD60780, std::nullopt},                              // minute 60
      {0x5DB60000, std::nullopt},                              // month 13
  };
  for (const auto& [packed, seconds] : cases) {
    EXPECT_EQ(dos_date_time(packed), seconds) << std::hex << packed;
  }
}

TEST(HostFields, LittleEndianIntegers) {
  const char bytes[] = {'\x34', '\x12', '\xFF', '\xFF', '\x01', '\x00', '\x00', '\x80'};
  EXPECT_EQ(integer_le(bytes, 1, false), 0x34);
  EXPECT_EQ(integer_le(bytes, 2, false), 0x1234);
  // The same bytes FF FF give 65535 or -1 as the last argument asks. In four bytes, 0xFFFF1234
  // lies 0x10000 - 0x1234 = 0xEDCC below zero.
  EXPECT_EQ(integer_le(bytes + 2, 2, false), 65535);
  EXPECT_EQ(integer_le(bytes + 2, 2, true), -1);
  EXPECT_EQ(integer_le(bytes, 4, true), -0xEDCC);  // 0xFFFF1234
  EXPECT_EQ(integer_le(bytes, 4, false), 0xFFFF1234);
  EXPECT_EQ(integer_le(bytes + 4, 4, true), INT32_MIN + 1);
  EXPECT_EQ(integer_le(bytes, 8, true), static_cast<std::int64_t>(0x80000001FFFF1234));
}

// Bytes past the length are leftovers of a longer text, never part of this one.
TEST(HostFields, PascalStrings) {
  // The length byte is a literal of its own, since \x06 right before the A of Austin would be read
  // as one longer escape.
  const std::string field = std::string("\x06") + "Austin, TXington" + std::string(9, '\0');
  EXPECT_EQ(pascal_string(field.data(), 25).text, "Austin");
  EXPECT_FALSE(pascal_string(field.data(), 25).too_long);
  EXPECT_EQ(pascal_string("\0leftover", 8).text, "");
  // A length byte of 255 where there is room for 6: the text stops at the field's end and too_long
  // reports it.
  const PascalString over = pascal_string(
      "\xFF"
      "Austin, TX",
      6);
  EXPECT_EQ(over.text, "Austin");
  EXPECT_TRUE(over.too_long);
}

}  // namespace
}  // namespace marvol::survey
