/*
 * Checks reading of WWIV records by encoding a user, damaging or changing bytes where a case needs
 * it, and decoding the result through the file entry of kWwivHost. The cases cover field values,
 * the inact bits, a missing last call and texts without a NUL.
 */
#include "hosts/wwiv.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/testing/host_files.h"

namespace marvol::survey {
namespace {

using testing::decoded;

std::string record_of(const HostUser& user) {
  // Filled with 'x' so that the zeros and NULs in the result come from the encoder, not from a
  // fresh buffer.
  std::string record(kWwivRecordLength, 'x');
  encode_wwiv_record(user, record.data());
  return record;
}

std::string caller_record() {
  // Values that show a wrong width or sign: 40000 is past the signed 16-bit limit, 300 needs both
  // bytes, and the telephone's 12 characters leave room for just the NUL.
  return record_of({.city = "Raleigh",
                    .state = "NC",
                    .country = "USA",
                    .telephone = "919-555-0100",
                    .level = 255,
                    .calls = 40000,
                    .messages = 65535,
                    .uploads = 2,
                    .downloads = 300,
                    .last_call = 0xF0000000LL});  // past 2^31: unsigned
}

TEST(WwivUser, TakesTheFieldsAtTheirOffsets) {
  const std::string record = caller_record();
  const HostRecord user = decoded(kWwivHost.files[0], record.data());
  ASSERT_EQ(user.failure, nullptr);
  ASSERT_TRUE(user.caller);
  EXPECT_EQ(user.level, 255);
  EXPECT_EQ(user.telephone, "919-555-0100");
  EXPECT_EQ(user.city, "Raleigh");
  EXPECT_EQ(user.state, "NC");
  EXPECT_EQ(user.country, "USA");
  EXPECT_EQ(user.messages, 65535);
  EXPECT_EQ(user.uploads, 2);
  EXPECT_EQ(user.downloads, 300);
  EXPECT_EQ(user.calls, 40000);
  EXPECT_EQ(user.last_call, 0xF0000000LL);
}

TEST(WwivUser, DeletedAndInactiveUsersAreNoCallers) {
  for (const int inact : {0x01, 0x02, 0x03, 0xFF}) {
    std::string record = caller_record();
    record[wwiv::kInactOffset] = static_cast<char>(inact);
    // A city without a NUL would be a failure if it were read, so a null failure shows that
    // decoding stopped at the inact byte.
    record.replace(wwiv::kCityOffset, 31, std::string(31, 'x'));  // not read
    const HostRecord user = decoded(kWwivHost.files[0], record.data());
    EXPECT_EQ(user.failure, nullptr);
    EXPECT_FALSE(user.caller) << inact;
  }
  std::string other_bits = caller_record();
  other_bits[wwiv::kInactOffset] = static_cast<char>(0xFC);
  EXPECT_TRUE(decoded(kWwivHost.files[0], other_bits.data()).caller);
  const std::string never = record_of({.city = "Raleigh"});
  EXPECT_EQ(decoded(kWwivHost.files[0], never.data()).last_call, kNeverCalled);
}

TEST(WwivUser, ATextWithoutItsEndIsAFailureNamingTheField) {
  using namespace wwiv;
  const std::pair<std::size_t, std::size_t> fields[] = {{kTelephoneOffset, kTelephoneLength},
                                                        {kCityOffset, kCityLength},
                                                        {kStateOffset, kStateLength},
                                                        {kCountryOffset, kCountryLength}};
  for (const auto& [offset, length] : fields) {
    std::string record = caller_record();
    // Fills exactly one field. City ends at byte 147, where state begins, so a search running past
    // its field would find the NUL after "NC" and miss the failure.
    record.replace(offset, length, std::string(length, 'A'));
    const HostRecord user = decoded(kWwivHost.files[0], record.data());
    // Stops the test on null, since the next check builds a std::string from the pointer.
    ASSERT_NE(user.failure, nullptr) << offset;
    EXPECT_NE(std::string(user.failure).find("(offset " + std::to_string(offset) + ") has no end"),
              std::string::npos)
        << user.failure;
  }
}

}  // namespace
}  // namespace marvol::survey
