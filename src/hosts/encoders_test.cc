// The hosts' encoders, which make-users and the tests write files with: each field at the
// offset or position the host documents, checked here byte by byte.
// The hosts' files as make-users writes them, each field read back at the offset or position the
// hosts document, and whole files read by marvol's own readers of those hosts.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/enigma.h"
#include "hosts/field_readers.h"
#include "hosts/synchronet.h"
#include "hosts/wwiv.h"

namespace marvol::survey {
namespace {

using Status = HostUser::Status;

// 2026-11-30 21:45:07 UTC.
constexpr std::int64_t kLastCall = 1'796'075'107;

// A user whose figures press on the formats' limits: 123456 calls need six digits and more than 16
// bits, while 70000 uploads fit in five digits but not in 16 bits. The accented letters show
// whether a format gets UTF-8 or code page 437.
HostUser sample_user(Status status) {
  HostUser user;
  // The ENiGMA½ rows derive the time's offset and milliseconds from this number, so changing it
  // changes the last login expected below.
  user.number = 17;
  user.alias = "Raven17";
  user.location = "Montr\u00e9al, Qu\u00e9bec";
  user.city = "Montr\u00e9al";
  user.state = "QC";
  user.country = "CAN";
  user.telephone = "514-555-0147";
  user.status = status;
  user.level = 30;
  user.calls = 123'456;
  user.messages = 4'321;
  user.uploads = 70'000;
  user.downloads = 9;
  user.last_call = kLastCall;
  return user;
}

// Splits a line at its tabs and keeps empty fields, so that an index is the field's position; the
// line end at byte 999 is left out.
std::vector<std::string> tab_fields(const std::string& line) {
  // One empty field is there from the start, so back() is valid before the first tab.
  std::vector<std::string> fields(1);
  for (const char c : line.substr(0, 999)) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::uint64_t le_at(const std::string& bytes, std::size_t offset, std::size_t length) {
  std::uint64_t value = 0;
  // The test comes before the decrement, so the unsigned index stops after 0 without wrapping.
  // Going from the last byte down, E1 10 gives 0x10E1 = 4321.
  for (std::size_t i = length; i-- > 0;) {
    // Without the cast, a byte above 127 could be sign-extended and set all the higher bits of the
    // value.
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

// The field of a user.dat record before its padding of byte 3.
std::string dat_field(const std::string& record, std::size_t offset, std::size_t length) {
  const std::string field = record.substr(offset, length);
  // A field that is full has no padding; find then gives npos and the whole field is kept, as with
  // "99999" in five bytes.
  return field.substr(0, field.find('\x03'));
}

// What each format must hold for one status. A row that differs from the active one in a single
// column shows where that format keeps the status.
struct StatusCase {
  Status status;
  const char* misc;          // Synchronet's misc flags
  const char* restrictions;  // user.tab's letters
  const char* dat_restrictions;
  unsigned char inact;  // WWIV
};
constexpr StatusCase kStatuses[] = {
    {Status::kActive, "0", "", "0", 0x00},
    {Status::kDeleted, "1", "", "0", 0x01},
    {Status::kInactive, "40", "", "0", 0x02},
    {Status::kNetwork, "0", "Q", "10000", 0x00},
};

TEST(SynchronetLine, FieldsStandAtTheirPositionsInOneThousandBytes) {
  for (const StatusCase& c : kStatuses) {
    // The encoder gets only a pointer, so the buffer must have its full length beforehand. Filling
    // it with 'x' makes bytes the encoder leaves alone show up as wrong.
    std::string line(kSynchronetLineLength, 'x');
    encode_synchronet_line(sample_user(c.status), line.data());
    EXPECT_EQ(line[999], '\n');
    // The length 4 keeps the zero byte in the set, where a plain C string would end before it.
    // Finding the first match at 999 proves that no line end, zero or padding byte comes earlier.
    EXPECT_EQ(line.find_first_of(std::string("\r\n\0\x03", 4)), 999u);
    const std::vector<std::string> fields = tab_fields(line);
    // An assertion that stops the test, because the fields are indexed up to 55 below.
    ASSERT_GT(fields.size(), 55u);
    EXPECT_EQ(fields[0], "17");
    EXPECT_EQ(fields[1], "Raven17");
    EXPECT_EQ(fields[9],
              "Montr\x82"
              "al, Qu\x82"
              "bec");  // code page 437
    EXPECT_EQ(fields[11], "514-555-0147");
    EXPECT_EQ(fields[16], c.misc);
    EXPECT_EQ(fields[30], "20261130T214507Z");
    EXPECT_EQ(fields[32], "123456");
    EXPECT_EQ(fields[37], "4321");
    EXPECT_EQ(fields[43], "70000");
    EXPECT_EQ(fields[45], "9");
    EXPECT_EQ(fields[49], "30");
    EXPECT_EQ(fields[55], c.restrictions);
  }
}

TEST(SynchronetLine, LongLocationIsCutToThirtyAndNoCallLeavesTheDateEmpty) {
  HostUser user = sample_user(Status::kActive);
  user.location = "Rancho Santa Margarita, California USA";
  user.last_call.reset();
  std::string line(kSynchronetLineLength, 'x');
  encode_synchronet_line(user, line.data());
  const std::vector<std::string> fields = tab_fields(line);
  // The 38 characters are cut at exactly 30, in the middle of a word.
  EXPECT_EQ(fields[9], "Rancho Santa Margarita, Califo");
  // The field is empty but still has its place, so the positions after it do not shift.
  EXPECT_EQ(fields[30], "");
}

TEST(SynchronetRecord, FieldsStandAtTheirOffsetsPaddedWithByteThree) {
  for (const StatusCase& c : kStatuses) {
    std::string record(kSynchronetRecordLength, 'x');
    encode_synchronet_record(sample_user(c.status), record.data());
    // The offsets are fixed, so unlike in the tab-separated line a long value cannot move the
    // fields after it.
    EXPECT_EQ(dat_field(record, 0, 25), "Raven17");
    EXPECT_EQ(dat_field(record, 276, 30),
              "Montr\x82"
              "al, Qu\x82"
              "bec");
    EXPECT_EQ(dat_field(record, 326, 12), "514-555-0147");
    EXPECT_EQ(dat_field(record, 354, 8), "6B0DEE63");  // hexadecimal Unix time
    // Five digits hold at most 99999.
    EXPECT_EQ(dat_field(record, 388, 5), "99999");
    EXPECT_EQ(dat_field(record, 418, 5), "4321");
    EXPECT_EQ(dat_field(record, 455, 5), "70000");
    EXPECT_EQ(dat_field(record, 470, 5), "9");
    EXPECT_EQ(dat_field(record, 497, 2), "30");
    EXPECT_EQ(dat_field(record, 525, 8), c.dat_restrictions);
    EXPECT_EQ(dat_field(record, 538, 8), c.misc);
  }
}

TEST(WwivRecord, FieldsStandAtTheirOffsetsLeastSignificantByteFirst) {
  for (const StatusCase& c : kStatuses) {
    std::string record(kWwivRecordLength, 'x');
    encode_wwiv_record(sample_user(c.status), record.data());
    // Reading up to the zero byte also checks that the encoder ends its strings: over the 'x'
    // filling, a missing zero would make the text run on.
    EXPECT_EQ(std::string(record.c_str()), "Raven17");
    EXPECT_EQ(std::string(record.c_str() + 59), "514-555-0147");
    EXPECT_EQ(std::string(record.c_str() + 116),
              "Montr\x82"
              "al");
    EXPECT_EQ(std::string(record.c_str() + 147), "QC");
    EXPECT_EQ(std::string(record.c_str() + 150), "CAN");
    EXPECT_EQ(std::string(record.c_str() + 174), "11/30/26");
    EXPECT_EQ(static_cast<unsigned char>(record[576]), c.inact);
    EXPECT_EQ(static_cast<unsigned char>(record[584]), 30);
    EXPECT_EQ(le_at(record, 694, 2), 4321u);
    EXPECT_EQ(le_at(record, 714, 2), 65535u);  // 16 bits hold at most 65535 files
    EXPECT_EQ(le_at(record, 716, 2), 9u);
    // Held at the maximum rather than wrapped: 123456 cut to 16 bits would read as 57920.
    EXPECT_EQ(le_at(record, 720, 2), 65535u);
    EXPECT_EQ(le_at(record, 796, 4), static_cast<std::uint64_t>(kLastCall));
    // Nothing else is written: the record is zero past the last field.
    EXPECT_EQ(record.substr(800), std::string(224, '\0'));
  }
}

// The value of the property name in row, or "(none)".
std::string property_of(const EnigmaRow& row, const std::string& name) {
  // Gives the first property of that name; "(none)" lets a test tell a property that was not
  // written from one with an empty value.
  for (const auto& [key, value] : row.properties) {
    if (key == name) return value;
  }
  return "(none)";
}

TEST(EnigmaRows, StatusesFiguresAndLastLoginAsTheBoardsTexts) {
  const struct {
    Status status;
    const char* account_status;  // "" for no rows
  } cases[] = {{Status::kActive, "2"},
               {Status::kDisabled, "0"},
               {Status::kInactive, "1"},
               {Status::kLocked, "3"},
               {Status::kDeleted, ""}};
  for (const auto& c : cases) {
    const std::optional<EnigmaRow> row = enigma_row(sample_user(c.status));
    // An empty account_status in the table expects no row at all; for the other statuses a row
    // must be there before it is used below.
    ASSERT_EQ(row.has_value(), *c.account_status != '\0') << c.account_status;
    if (!row) continue;
    EXPECT_EQ(row->id, 17);
    EXPECT_EQ(row->user_name, "Raven17");
    EXPECT_EQ(property_of(*row, "account_status"), c.account_status);
    EXPECT_EQ(property_of(*row, "location"), "Montr\u00e9al, Qu\u00e9bec");
    EXPECT_EQ(property_of(*row, "login_count"), "123456");  // past 16 bits, as the board counts
    EXPECT_EQ(property_of(*row, "ul_total_count"), "70000");
    // The board's local time with its offset, the same moment for the reader.
    const std::string last_login = property_of(*row, "last_login_timestamp");
    // User 17 takes offset 17 % 7 = 3 of the table, -480 minutes, so 21:45:07 UTC becomes 13:45:07
    // at -08:00; the milliseconds .017 are his number.
    EXPECT_EQ(last_login, "2026-11-30T13:45:07.017-08:00");
    // Reading the text back gives whole seconds, so the milliseconds do not matter here.
    EXPECT_EQ(iso_8601_time(last_login), kLastCall);
    EXPECT_EQ(row->groups, std::vector<std::string>{"users"});
  }
  HostUser sysop = sample_user(Status::kActive);
  // Number 1 is the one that also gets the sysops group.
  sysop.number = 1;
  sysop.last_call.reset();
  const std::optional<EnigmaRow> row = enigma_row(sysop);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->groups, (std::vector<std::string>{"sysops", "users"}));
  // For a user who never called the property is left out, not written as an empty text.
  EXPECT_EQ(property_of(*row, "last_login_timestamp"), "(none)");
}

TEST(EnigmaRows, LocationIsCutAtSixtyFourCharactersNotBytes) {
  std::string accented;
  for (int i = 0; i < 64; ++i) accented += "\u00e9";  // 64 characters of 2 bytes
  // The 64 characters take 128 bytes; a cut at 64 bytes would keep only 32 of them.
  EXPECT_EQ(enigma_location(accented + "xyz"), accented);
  EXPECT_EQ(enigma_location("Brooklyn"), "Brooklyn");
}

}  // namespace
}  // namespace marvol::survey
