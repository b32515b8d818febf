/*
 * Checks how one user record is read, using records built in memory, and how a double is rounded
 * to single precision. record_of() lays out the bytes from named fields, read() expects success,
 * and failure_of() gives the text of the reason. The cases lie mostly at edges: full fields,
 * nearly equal numbers and the limit of the float range.
 */
#include "survey/user_record.h"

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
  // Most tests exclude 0, so a user with this default is counted unless the test asks otherwise.
  std::int16_t screening = 10;
  std::int16_t calls = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int32_t messages = 0;
};

void put(std::string& record, std::size_t offset, std::uint32_t bits, std::size_t width) {
  // Least significant byte first: 70000 is 0x11170 and becomes 70 11 01 00. A negative value
  // arrives as its unsigned bits, so -2 in two bytes is FE FF.
  for (std::size_t i = 0; i < width; ++i) record[offset + i] = static_cast<char>(bits >> (8 * i));
}

std::string record_of(const Fields& fields) {
  std::string record(kUserRecordLength, '\0');
  // Replaces as many bytes as it inserts, so the record keeps its length and the rest of a short
  // field stays NUL.
  record.replace(kCityOffset, fields.city.size(), fields.city);
  record.replace(kTelephoneOffset, fields.telephone.size(), fields.telephone);
  put(record, kScreeningOffset, static_cast<std::uint16_t>(fields.screening), 2);
  put(record, kUserCallsOffset, static_cast<std::uint16_t>(fields.calls), 2);
  put(record, kUserUploadsOffset, static_cast<std::uint32_t>(fields.uploads), 4);
  put(record, kUserDownloadsOffset, static_cast<std::uint32_t>(fields.downloads), 4);
  put(record, kUserMessagesOffset, static_cast<std::uint32_t>(fields.messages), 4);
  return record;
}

// The town of the result points into record. A test that passes a temporary must therefore compare
// the town within the same expression.
UserReading read(const std::string& record, double excluded) {
  const UserReading user = read_user_record(record.data(), excluded);
  EXPECT_EQ(user.failure, UserFailure::kNone);
  return user;
}

std::string failure_of(const std::string& record, double excluded, std::uint64_t number) {
  const UserReading user = read_user_record(record.data(), excluded);
  // A record that is wrongly accepted then shows up as a plain text mismatch.
  if (user.failure == UserFailure::kNone) return "no failure";
  return user_failure_reason(user, "USERS.DAT", number);
}

TEST(UserRecord, TakesTheFieldsAtTheirOffsets) {
  // The figures all differ, so two swapped offsets would show; the negative ones check the sign
  // and 2147483647 the full width.
  const std::string record = record_of({.city = "Oakdale",
                                        .telephone = "919-555-0100",
                                        .screening = 3,
                                        .calls = -2,
                                        .uploads = 70000,
                                        .downloads = -1,
                                        .messages = 2147483647});
  const UserReading user = read(record, 0);
  EXPECT_TRUE(user.counted);
  EXPECT_EQ(user.area_code, 919.f);
  EXPECT_EQ(user.town, "Oakdale");
  EXPECT_EQ(user.calls, -2);
  EXPECT_EQ(user.uploads, 70000);
  EXPECT_EQ(user.downloads, -1);
  EXPECT_EQ(user.messages, 2147483647);
}

TEST(UserRecord, TownIsTheCityFieldUpToItsFirstNul) {
  EXPECT_EQ(read(record_of({.city = ""}), 0).town, "");
  // The explicit length of 8 keeps the NUL inside the string, which would otherwise end at "Oak".
  EXPECT_EQ(read(record_of({.city = std::string("Oak\0dale", 8)}), 0).town, "Oak");
  EXPECT_EQ(read(record_of({.city = " Oak dale  "}), 0).town, " Oak dale  ");
  // 30 characters leave one byte of the 31 for the NUL; one more fills the field and fails.
  EXPECT_EQ(read(record_of({.city = std::string(30, 'x')}), 0).town, std::string(30, 'x'));
  EXPECT_EQ(failure_of(record_of({.city = std::string(31, 'x')}), 0, 17),
            "USERS.DAT record 17: city field has no end (31 bytes without a NUL)");
}

TEST(UserRecord, ScreeningComparesExactly) {
  const std::string ten = record_of({.city = std::string(31, 'x'), .screening = 10});
  EXPECT_FALSE(read(ten, 10.0).counted);  // skipped before its city field is looked at
  EXPECT_TRUE(read(record_of({.screening = 10}), 10.5).counted);
  // This is the next double above 10, which a comparison in single precision would take for equal.
  EXPECT_TRUE(read(record_of({.screening = 10}), 10.000000000000002).counted);
  EXPECT_FALSE(read(record_of({.screening = -1}), -1.0).counted);
  EXPECT_FALSE(read(record_of({.screening = 0}), -0.0).counted);
  // -1 has the same 16 bits as 65535, so this fails if the field is read as unsigned.
  EXPECT_TRUE(read(record_of({.screening = -1}), 65535.0).counted);
}

TEST(UserRecord, TelephoneIsReadForSkippedUsersToo) {
  // The screening value equals the excluded one, yet the telephone failure must still be reported.
  const std::string skipped = record_of({.telephone = "99999%", .screening = 10});
  EXPECT_EQ(failure_of(skipped, 10.0, 3),
            "USERS.DAT record 3: telephone field: number before \"%\" is not a whole number "
            "from -32768 to 32767");
  const UserReading user = read(record_of({.telephone = "303.00001-555-0100"}), 10.0);
  EXPECT_FALSE(user.counted);
  EXPECT_EQ(user.area_code, 303.f);
}

TEST(UserRecord, AreaCodeIsRoundedToSinglePrecision) {
  // Floats of this size are 1024 apart, so both sides become 13035549696.
  EXPECT_EQ(read(record_of({.telephone = "+1 303 555 0100"}), 0).area_code, 13035550100.f);
  // Near 704 floats are about 0.00006 apart: 0.00001 is lost in rounding, while 0.0001 in the next
  // check is not.
  EXPECT_EQ(read(record_of({.telephone = "704.00001"}), 0).area_code, 704.f);
  EXPECT_NE(read(record_of({.telephone = "704.0001"}), 0).area_code, 704.f);
  EXPECT_EQ(read(record_of({.telephone = "1E300"}), 0).area_code,
            std::numeric_limits<float>::infinity());
}

TEST(RoundToSingle, RoundsToNearestAtTheEdgeOfTheRange) {
  const float largest = std::numeric_limits<float>::max();
  // Halfway between the largest float, 2^128 - 2^104, and 2^128. The tie goes to the even
  // neighbour, which is out of range and so gives infinity, while the next double below still
  // gives the largest float.
  const double midpoint = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  EXPECT_EQ(round_to_single(largest), largest);
  EXPECT_EQ(round_to_single(std::nextafter(midpoint, 0.0)), largest);
  EXPECT_EQ(round_to_single(-std::nextafter(midpoint, 0.0)), -largest);
  EXPECT_EQ(round_to_single(midpoint), std::numeric_limits<float>::infinity());
  EXPECT_EQ(round_to_single(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(round_to_single(0.1), 0.1f);
}

}  // namespace
}  // namespace marvol::survey
