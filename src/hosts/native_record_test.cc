/*
 * Builds 1024-byte records in memory from a few named fields and checks what read_user_record()
 * and note_warnings() make of them, then tests round_to_single() at the edge of the float range.
 * The helper read() also expects a reading without notes, so tests of broken fields call
 * read_user_record() directly.
 */
#include "hosts/native_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace marvol::survey {
namespace {

// Fields left out of a designated initializer keep their defaults here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

struct Fields {
  std::string city;
  std::string telephone;
  // Not 0, so that tests which pass 0 as the excluded value get a counted user.
  std::int16_t screening = 10;
  std::int16_t calls = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int32_t messages = 0;
};

// Writes the low width bytes of bits, least significant first: 70000 (0x11170) at width 4 is
// stored as 70 11 01 00.
void put(std::string& record, std::size_t offset, std::uint32_t bits, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) record[offset + i] = static_cast<char>(bits >> (8 * i));
}

std::string record_of(const Fields& fields) {
  std::string record(kUserRecordLength, '\0');
  // Replaces as many bytes as it inserts, so the record keeps its length and later offsets hold.
  // Text shorter than the field leaves the zero bytes after it as its end.
  record.replace(kCityOffset, fields.city.size(), fields.city);
  record.replace(kTelephoneOffset, fields.telephone.size(), fields.telephone);
  put(record, kScreeningOffset, static_cast<std::uint16_t>(fields.screening), 2);
  put(record, kUserCallsOffset, static_cast<std::uint16_t>(fields.calls), 2);
  put(record, kUserUploadsOffset, static_cast<std::uint32_t>(fields.uploads), 4);
  put(record, kUserDownloadsOffset, static_cast<std::uint32_t>(fields.downloads), 4);
  put(record, kUserMessagesOffset, static_cast<std::uint32_t>(fields.messages), 4);
  return record;
}

// A reading with nothing to warn of.
UserReading read(const std::string& record, double excluded) {
  // The town returned points into the caller's record, not into a copy.
  const UserReading user = read_user_record(record.data(), excluded);
  EXPECT_EQ(user.telephone_failure, nullptr);
  EXPECT_FALSE(user.city_without_end);
  return user;
}

TEST(UserRecord, TakesTheFieldsAtTheirOffsets) {
  const std::string record = record_of({.city = "Oakdale",
                                        .telephone = "919-555-0100",
                                        .screening = 3,
                                        .calls = -2,
                                        .uploads = 70000,
                                        .downloads = -1,
                                        .messages = 2147483647});
  const UserReading user = read(record, 0);
  EXPECT_TRUE(user.counted);
  // The number ends at the first dash, so the area code is 919.
  EXPECT_EQ(user.area_code, 919.f);
  EXPECT_EQ(user.town, "Oakdale");
  EXPECT_EQ(user.calls, -2);
  EXPECT_EQ(user.uploads, 70000);
  EXPECT_EQ(user.downloads, -1);
  EXPECT_EQ(user.messages, 2147483647);
}

TEST(UserRecord, TownIsTheCityFieldUpToItsFirstNul) {
  // The temporary record lives until the comparison is done, so the town still points at live
  // bytes here.
  EXPECT_EQ(read(record_of({.city = ""}), 0).town, "");
  // The explicit length 8 keeps the inner NUL and what follows it; a plain literal would stop at
  // `Oak`.
  EXPECT_EQ(read(record_of({.city = std::string("Oak\0dale", 8)}), 0).town, "Oak");
  EXPECT_EQ(read(record_of({.city = " Oak dale  "}), 0).town, " Oak dale  ");
  // The longest town that fits: 30 bytes, with the NUL in the 31st.
  EXPECT_EQ(read(record_of({.city = std::string(30, 'x')}), 0).town, std::string(30, 'x'));
}

TEST(UserRecord, CityFieldWithoutANulGivesItsFirst30BytesAndANote) {
  // The reading's town points into the record, which must outlive it.
  const auto record = record_of({.city = std::string(30, 'x') + "y", .calls = 4});
  const UserReading user = read_user_record(record.data(), 0);
  EXPECT_TRUE(user.counted);
  EXPECT_TRUE(user.city_without_end);
  EXPECT_EQ(user.telephone_failure, nullptr);
  EXPECT_EQ(user.town, std::string(30, 'x'));
  EXPECT_EQ(user.calls, 4);
  SourceUser source;
  note_warnings(user, source);
  EXPECT_EQ(source.warning(0).shown(),
            "city field has no end (31 bytes without a NUL); its first 30 taken as the town");
  EXPECT_EQ(source.warnings[1], nullptr);
}

// A telephone field the leading-number rule cannot take gives area code 0, which no region
// holds; the rest of the user is read as usual.
TEST(UserRecord, UnreadableTelephoneGivesAreaCode0AndANote) {
  // `3e2%` and `1e9&` are refused although 300 and 1000000000 lie within the ranges their reasons
  // name, so the way the number is written matters as well as its size.
  const struct {
    const char* telephone;
    const char* reason;
  } cases[] = {
      {"1.5%", "number before \"%\" is not a whole number from -32768 to 32767"},
      {"99999%", "number before \"%\" is not a whole number from -32768 to 32767"},
      {"3e2%", "number before \"%\" is not a whole number from -32768 to 32767"},
      {"1e9&", "number before \"&\" is not a whole number from -2147483648 to 2147483647"},
      {"1e309", "value too large for a double-precision number"},
      {"&H1FFFFFFFF", "\"&\" number wider than 32 bits"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.telephone);
    const auto record = record_of({.city = "Oakdale", .telephone = one.telephone, .downloads = 9});
    const UserReading user = read_user_record(record.data(), 0);
    EXPECT_TRUE(user.counted);
    EXPECT_EQ(user.area_code, 0.f);
    // ASSERT leaves the whole test at a missing reason, so the cases after it do not run.
    ASSERT_NE(user.telephone_failure, nullptr);
    EXPECT_STREQ(user.telephone_failure, one.reason);
    EXPECT_FALSE(user.city_without_end);
    EXPECT_EQ(user.town, "Oakdale");
    // Downloads are decoded after the telephone, so the 9 shows that the reading went on past the
    // failure.
    EXPECT_EQ(user.downloads, 9);
    SourceUser source;
    note_warnings(user, source);
    EXPECT_EQ(source.warning(0).shown(),
              std::string("telephone field: ") + one.reason + "; area code 0 taken, so no region");
    EXPECT_EQ(source.warnings[1], nullptr);
  }
}

// Both fields of one record broken: two warnings, in the order of the fields.
TEST(UserRecord, BrokenTelephoneAndCityGiveTwoWarningsInFieldOrder) {
  // 31 bytes fill the city field exactly, leaving no room for a NUL and touching no other field.
  const auto record = record_of({.city = std::string(31, 'x'), .telephone = "1e309"});
  SourceUser source;
  note_warnings(read_user_record(record.data(), 0), source);
  EXPECT_EQ(source.warning(0).shown().substr(0, 16), "telephone field:");
  EXPECT_EQ(source.warning(1).shown().substr(0, 10), "city field");
}

TEST(UserRecord, ScreeningComparesExactly) {
  EXPECT_TRUE(read(record_of({.screening = 10}), 10.5).counted);
  // 10.000000000000002 is the next double above 10, the closest value that must not match.
  EXPECT_TRUE(read(record_of({.screening = 10}), 10.000000000000002).counted);
  EXPECT_FALSE(read(record_of({.screening = 10}), 10.0).counted);
  EXPECT_FALSE(read(record_of({.screening = -1}), -1.0).counted);
  // Negative zero equals zero in a floating-point comparison, so this user is screened.
  EXPECT_FALSE(read(record_of({.screening = 0}), -0.0).counted);
  // -1 and 65535 share the bits 0xFFFF; the field is read as signed, so only -1 matches.
  EXPECT_TRUE(read(record_of({.screening = -1}), 65535.0).counted);
}

// A screened user's other fields are not read at all, so none of them can give a note.
TEST(UserRecord, ScreenedUserIsSkippedBeforeAnyOtherField) {
  // The temporary record is gone after this statement, so the checks below must not use anything
  // that points into it.
  const UserReading user = read_user_record(
      record_of({.city = std::string(31, 'x'), .telephone = "99999%", .screening = 10}).data(),
      10.0);
  EXPECT_FALSE(user.counted);
  EXPECT_EQ(user.telephone_failure, nullptr);
  EXPECT_FALSE(user.city_without_end);
}

TEST(UserRecord, AreaCodeIsRoundedToSinglePrecision) {
  // The blanks do not end the number: all eleven digits form one value, which is then rounded as
  // the float literal is.
  EXPECT_EQ(read(record_of({.telephone = "+1 303 555 0100"}), 0).area_code, 13035550100.f);
  // Floats near 704 lie about 0.00006 apart, so 704.00001 falls back to 704 while 704.0001 lands
  // on another float.
  EXPECT_EQ(read(record_of({.telephone = "704.00001"}), 0).area_code, 704.f);
  EXPECT_NE(read(record_of({.telephone = "704.0001"}), 0).area_code, 704.f);
  // 1E300 fits a double, so it is no telephone failure, unlike 1e309; it becomes infinite only
  // when rounded to a float.
  EXPECT_EQ(read(record_of({.telephone = "1E300"}), 0).area_code,
            std::numeric_limits<float>::infinity());
}

TEST(RoundToSingle, RoundsToNearestAtTheEdgeOfTheRange) {
  const float largest = std::numeric_limits<float>::max();
  // The largest float is 2^128 - 2^104, so the point halfway to 2^128 lies 2^103 below it.
  const double midpoint = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  EXPECT_EQ(round_to_single(largest), largest);
  // The last double below the midpoint still rounds down; the midpoint itself, tested below, does
  // not.
  EXPECT_EQ(round_to_single(std::nextafter(midpoint, 0.0)), largest);
  EXPECT_EQ(round_to_single(-std::nextafter(midpoint, 0.0)), -largest);
  EXPECT_EQ(round_to_single(midpoint), std::numeric_limits<float>::infinity());
  EXPECT_EQ(round_to_single(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(round_to_single(0.1), 0.1f);
}

}  // namespace
}  // namespace marvol::survey
