/*
 * Checks the tally file down to its bytes: where the texts and counts lie in a record, the order
 * of the records, and which users are refused because a sum would leave its range. The tests add
 * users to a TallyFile, end it with close() or by destroying it, and only then read the file,
 * because the tally stays in memory until that point. The larger tests compare the file with a
 * simple model or with the file of an undivided tally. The last group repeats the layout and range
 * checks for wide records with 64-bit counts.
 */
#include "tally/tally_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/testing/scratch.h"
#include "tally/tally_record.h"

namespace marvol::survey {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xFF would be -1 and give a negative index into digits.
    // As an unsigned char it gives 15 and 15, so "FF".
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// The tally file a fresh tally leaves when it is destroyed after the adds (a failing add is
// left out, as a survey would have stopped there).
struct Add {
  std::string town, region;
  std::int16_t calls;
  std::int32_t downloads, uploads, messages;
};
// The inner block ends the tally before the file is read. There is no close(), so the records are
// written by the destructor. What add() returns is ignored, so a refused user simply leaves no
// trace in the file.
std::string file_after(const ScratchDirectory& dir, const std::vector<Add>& adds) {
  {
    TallyFile tally(dir / "CITY.DAT");
    for (const Add& one : adds) {
      tally.add(one.town, one.region, one.calls, one.downloads, one.uploads, one.messages);
    }
  }
  return read_bytes(dir / "CITY.DAT");
}

// record counts from 1, so record 2 is bytes 128 to 255. The copy in bytes has to outlive the span
// that points into it, which is why it is a named variable.
TallyCounts counts_of(const std::string& file, std::size_t record) {
  const std::string bytes = file.substr((record - 1) * kTallyRecordLength, kTallyRecordLength);
  return decode_tally_record(std::span<const char, kTallyRecordLength>(bytes.data(), 128), "t",
                             record)
      .counts;
}

TEST(TallyFile, OakdaleRecordByteForByteAfterOneUserAndAfterASecond) {
  ScratchDirectory dir;
  TallyFile tally(dir / "CITY.DAT");
  tally.add("Oakdale", "NC", 12, 6, 1, 40);
  tally.close();
  // The town field takes 7 + 26 = 33 bytes and the region field 2 + 39 = 41, so the counts begin
  // at byte 74.
  std::string expected = "Oakdale" + std::string(26, '\0') + "NC" + std::string(39, '\0');
  // Users, calls, downloads, uploads and messages, each in 16 bits with the low byte first: 1, 12,
  // 6, 1 and 40 (0x28). The 44 NULs after them fill the record up to 128 bytes.
  expected += std::string("\x01\x00\x0C\x00\x06\x00\x01\x00\x28\x00", 10);
  expected += std::string(44, '\0');
  ASSERT_EQ(expected.size(), 128u);
  EXPECT_EQ(hex(read_bytes(dir / "CITY.DAT")), hex(expected));

  const std::string after =
      file_after(dir, {{"Oakdale", "NC", 12, 6, 1, 40}, {"Oakdale", "NC", 5, 3, 2, 7}});
  ASSERT_EQ(after.size(), 128u);
  // The second user brings the sums to 2 users, 12 + 5 = 17 (0x11) calls, 6 + 3 = 9 downloads, 1 +
  // 2 = 3 uploads and 40 + 7 = 47 (0x2F) messages. The bytes around the counts must not change.
  EXPECT_EQ(hex(after.substr(74, 10)), "02 00 11 00 09 00 03 00 2F 00");
  EXPECT_EQ(after.substr(0, 74), expected.substr(0, 74));
  EXPECT_EQ(after.substr(84), expected.substr(84));
}

// Places are compared byte by byte: another case, a space at the end or an empty text makes
// another place, and "Oak" does not match "Oakdale".
TEST(TallyFile, DistinctPairsGetRecordsInOrderOfFirstAppearance) {
  ScratchDirectory dir;
  TallyFile tally(dir / "CITY.DAT");
  const std::pair<std::string, std::string> users[] = {
      {"Oakdale", "NC"}, {"OAKDALE", "NC"}, {"Oakdale ", "NC"}, {"Oakdale", "OH"},
      {"Oakdale", ""},   {"", "NC"},        {"", ""},           {"Oak", "NC"},
      {"Oakdale", "NC"}, {"", ""},          {"Oakdale", ""}};
  for (const auto& [town, region] : users) tally.add(town, region, 1, 0, 0, 0);
  tally.close();

  const std::string file = read_bytes(dir / "CITY.DAT");
  ASSERT_EQ(file.size(), 8 * kTallyRecordLength);
  // The first eight users are all different, so they give the records and their order. The last
  // three repeat records 1, 7 and 5, which is why i of 0, 4 and 6 has two users.
  const std::vector<std::pair<std::string, std::string>> expected_pairs(users, users + 8);
  for (std::size_t i = 0; i < 8; ++i) {
    const std::string bytes = file.substr(i * kTallyRecordLength, kTallyRecordLength);
    const TallyRecord record =
        decode_tally_record(std::span<const char, 128>(bytes.data(), 128), "t", i + 1);
    EXPECT_EQ(record.town, expected_pairs[i].first) << i;
    EXPECT_EQ(record.region, expected_pairs[i].second) << i;
    const int users_expected = (i == 0 || i == 4 || i == 6) ? 2 : 1;
    EXPECT_EQ(record.counts.users, users_expected) << i;
  }
  // The pair of two empty texts is a place like others: 74 NULs for the texts, then 2 users and 2
  // calls, then three counts of 0.
  EXPECT_EQ(file.substr(6 * 128, 84),
            std::string(74, '\0') + std::string("\x02\x00\x02\x00", 4) + std::string(6, '\0'));
}

TEST(TallyFile, UserWhoseSumsLeaveTheRangeIsLeftOutAndTheRecordStaysAsItWas) {
  ScratchDirectory dir;
  // The calls start 7 below the upper limit and the downloads 5 below zero, so that small figures
  // reach both ends of the range.
  const std::vector<Add> before = {{"Oakdale", "NC", 32760, -5, 7, 9}, {"Elm", "", 1, 1, 1, 1}};
  const std::string file_before = file_after(dir, before);
  EXPECT_EQ(counts_of(file_before, 1).calls, 32760);
  struct Case {
    Add user;
    const char* reason;
  };
  // Every count is checked, the first out of range named; an earlier count that fits is not
  // written either. The range is -9999..32767, what a list line's columns show.
  const Case cases[] = {
      {{"Oakdale", "NC", 8, 1, 1, 1}, "calls count 32760 + 8 leaves -9999..32767 for Oakdale, NC"},
      {{"Oakdale", "NC", 0, -9995, 0, 0},
       "downloads count -5 - 9995 leaves -9999..32767 for Oakdale, NC"},
      {{"Oakdale", "NC", 0, 0, 32761, 0},
       "uploads count 7 + 32761 leaves -9999..32767 for Oakdale, NC"},
      {{"Oakdale", "NC", 0, 0, 0, -2147483647 - 1},
       "messages count 9 - 2147483648 leaves -9999..32767 for Oakdale, NC"},
      {{"Elm", "", -10001, 0, 0, 0}, "calls count 1 - 10001 leaves -9999..32767 for Elm"},
  };
  {
    TallyFile tally(dir / "CITY.DAT");
    for (const Add& one : before) {
      tally.add(one.town, one.region, one.calls, one.downloads, one.uploads, one.messages);
    }
    for (const Case& c : cases) {
      const Add& u = c.user;
      // In each case the refused figure lands just outside the range or far from it, for example
      // 32760 + 8 = 32768 or -5 - 9995 = -10000. The figures of one case do not add to the next,
      // since a refused user changes nothing.
      EXPECT_FALSE(tally.add(u.town, u.region, u.calls, u.downloads, u.uploads, u.messages))
          << c.reason;
      // The place is in the index already, so id_of() finds its number again. The reason is worked
      // out from the sums as they stand, which is why it can be asked for after the refusal.
      const std::uint32_t place = tally.places().id_of(PlaceKey(u.town, u.region));
      EXPECT_EQ(tally.left_out_reason(place, u.calls, u.downloads, u.uploads, u.messages),
                c.reason);
    }
  }
  EXPECT_EQ(read_bytes(dir / "CITY.DAT"), file_before);

  std::vector<Add> fitting = before;
  // The same sums taken exactly to the limits, which still belong to the range: 32760 + 7, 7 +
  // 32760 and 9 + 32758 give 32767, and -5 - 9994 gives -9999.
  fitting.push_back({"Oakdale", "NC", 7, -9994, 32760, 32758});
  const TallyCounts counts = counts_of(file_after(dir, fitting), 1);
  EXPECT_EQ(counts.users, 2);
  EXPECT_EQ(counts.calls, 32767);
  EXPECT_EQ(counts.downloads, -9999);
  EXPECT_EQ(counts.uploads, 32767);
  EXPECT_EQ(counts.messages, 32767);
}

// The number of users has the same upper limit as the other counts, so a town can be full even
// when its users have no figures. Other towns are not affected.
TEST(TallyFile, The32768thUserOfATownIsLeftOut) {
  ScratchDirectory dir;
  {
    TallyFile tally(dir / "CITY.DAT");
    // ASSERT stops at the first refusal instead of reporting it again for up to 32767 users.
    for (int i = 0; i < 32767; ++i) ASSERT_TRUE(tally.add("Oakdale", "NC", 0, 0, 0, 0));
    EXPECT_FALSE(tally.add("Oakdale", "NC", 0, 0, 0, 0));
    EXPECT_TRUE(tally.add("Elm", "NC", 0, 0, 0, 0));
  }
  const std::string file = read_bytes(dir / "CITY.DAT");
  EXPECT_EQ(counts_of(file, 1).users, 32767);
  EXPECT_EQ(counts_of(file, 2).users, 1);
}

TEST(TallyFile, NewPlaceWithAFigureOutOfRangeGetsNoRecord) {
  ScratchDirectory dir;
  struct Case {
    std::int16_t calls;
    std::int32_t downloads, uploads, messages;
    const char* reason;
  };
  // Each figure is just outside the range or well past it when added to 0. In the last case three
  // counts are out of range, and the reason names downloads because they are checked before
  // uploads and messages.
  const Case cases[] = {{1, 40000, 0, 0, "downloads count 0 + 40000"},
                        {1, 0, -10000, 0, "uploads count 0 - 10000"},
                        {1, 0, 0, 32768, "messages count 0 + 32768"},
                        {-10000, 0, 0, 0, "calls count 0 - 10000"},
                        {1, 40000, 40000, 40000, "downloads count 0 + 40000"}};
  {
    TallyFile tally(dir / "CITY.DAT");
    tally.add("Oakdale", "NC", 1, -9000, 0, 0);
    for (const Case& c : cases) {
      EXPECT_FALSE(tally.add("Elm", "NC", c.calls, c.downloads, c.uploads, c.messages)) << c.reason;
      // id_of() gives Elm a place number even though it has no record yet. The sums of such a
      // place count as 0 in the reason.
      EXPECT_EQ(tally.left_out_reason(tally.places().id_of(PlaceKey("Elm", "NC")), c.calls,
                                      c.downloads, c.uploads, c.messages),
                std::string(c.reason) + " leaves -9999..32767 for Elm, NC");
      // A place number alone must not make a record, or the file would show a town with no users.
      EXPECT_EQ(tally.record_count(), 1u);
    }
    // The sum is exact: a stored -9000 and a figure of 40000 give 31000.
    EXPECT_TRUE(tally.add("Oakdale", "NC", 1, 40000, 0, 0));
    // A place first met with a user left out gets its record, in its turn, from a user who fits.
    EXPECT_TRUE(tally.add("Ash", "NC", 1, 0, 0, 0));
    // Elm was met before Ash, but only its first fitting user counts for the order, so its record
    // comes third, after the one for Ash.
    EXPECT_TRUE(tally.add("Elm", "NC", 1, 0, 0, 0));
    tally.close();
  }
  const std::string file = read_bytes(dir / "CITY.DAT");
  EXPECT_EQ(file.size(), 3 * kTallyRecordLength);
  EXPECT_EQ(counts_of(file, 1).downloads, 31000);
  EXPECT_EQ(file.substr(2 * kTallyRecordLength, 3), "Elm");
  // The five refused users left nothing behind, so the count starts with the one who fitted.
  EXPECT_EQ(counts_of(file, 3).users, 1);
}

TEST(TallyFile, DestroyedByAFailureItHoldsExactlyTheUsersBefore) {
  ScratchDirectory dir;
  try {
    // Declared inside the try block, so the exception destroys it before the handler ends the
    // test's wait for the file. No close() has run, so it is the destructor that writes the three
    // users.
    TallyFile tally(dir / "CITY.DAT");
    tally.add("Oakdale", "NC", 1, 0, 0, 0);
    tally.add("Elm", "NC", 1, 0, 0, 0);
    tally.add("Oakdale", "NC", 1, 0, 0, 0);
    throw Failure("a later step failed");
  } catch (const Failure&) {
  }
  const std::string left = read_bytes(dir / "CITY.DAT");
  EXPECT_EQ(left.size(), 256u);
  EXPECT_EQ(left, file_after(dir, {{"Oakdale", "NC", 1, 0, 0, 0},
                                   {"Elm", "NC", 1, 0, 0, 0},
                                   {"Oakdale", "NC", 1, 0, 0, 0}}));
}

TEST(TallyFile, OpeningEmptiesATallyFileLeftByAnEarlierRun) {
  ScratchDirectory dir;
  {
    TallyFile earlier(dir / "CITY.DAT");
    earlier.add("Oakdale", "NC", 12, 6, 1, 40);
    earlier.add("Elm", "NC", 1, 1, 1, 1);
  }
  // 2 records and 44 bytes make 300, which is not a whole number of records. Opening has to cope
  // with such a file as well.
  write_bytes(dir / "CITY.DAT", read_bytes(dir / "CITY.DAT") + std::string(44, 'x'));
  TallyFile tally(dir / "CITY.DAT");
  // The file is empty as soon as it is opened, before any user is added, so nothing of the earlier
  // run can be mistaken for this one's.
  EXPECT_EQ(read_bytes(dir / "CITY.DAT"), "");
  tally.add("Oakdale", "NC", 5, 3, 2, 7);
  tally.close();
  const std::string file = read_bytes(dir / "CITY.DAT");
  ASSERT_EQ(file.size(), 128u);
  EXPECT_EQ(counts_of(file, 1).users, 1);
  EXPECT_EQ(counts_of(file, 1).calls, 5);
}

TEST(TallyFile, LongestTextsKeepANulAfterThemInTheirFields) {
  ScratchDirectory dir;
  const std::string file =
      file_after(dir, {{std::string(30, 'a'), std::string(16, 'b'), 1, 0, 0, 0}});
  ASSERT_EQ(file.size(), kTallyRecordLength);
  // 30 bytes and 3 NULs fill the town field of 33, 16 bytes and 25 NULs the region field of 41.
  EXPECT_EQ(file.substr(0, 74), std::string(30, 'a') + std::string(3, '\0') + std::string(16, 'b') +
                                    std::string(25, '\0'));
}

// The index must give what a search of the records from the first would give, also while it
// and the records in memory grow.
TEST(TallyFile, IndexGivesTheSameFileAsALinearSearch) {
  ScratchDirectory dir;
  TallyFile tally(dir / "CITY.DAT");
  struct Model {
    std::string town, region;
    int users = 0, calls = 0;
  };
  std::vector<Model> model;  // records in order of first appearance
  std::map<std::pair<std::string, std::string>, std::size_t> record_of;
  std::mt19937 random(7);
  const char* regions[] = {"", "NC", "OH", "British Columbia"};
  for (int i = 0; i < 60000; ++i) {
    // One number gives both texts: key % 3000 the town and key / 3000 the region, so each of the
    // 9000 keys is a place of its own. Key 3001 gives "T1" in NC, for example.
    const auto key = static_cast<unsigned>(random() % 9000);
    std::string town = "T";
    town += std::to_string(key % 3000);
    // Some towns differ from others only by a space at the end, which the index has to keep apart.
    if (key % 7 == 0) town += ' ';
    const std::string region = regions[(key / 3000) % 4];
    const auto calls = static_cast<std::int16_t>(random() % 3);
    tally.add(town, region, calls, 0, 0, 0);
    // try_emplace() stores model.size() only if the pair is new, which is exactly the index its
    // record will get. For a known pair it leaves the map alone and returns the earlier index.
    const auto [position, is_new] = record_of.try_emplace({town, region}, model.size());
    if (is_new) model.push_back(Model{town, region});
    model[position->second].users += 1;
    model[position->second].calls += calls;
  }
  tally.close();
  const std::string file = read_bytes(dir / "CITY.DAT");
  ASSERT_GT(model.size(), 4096u);  // past the first block of records in memory
  // Checked before the loop, which would otherwise read past the end of a file that is too short.
  ASSERT_EQ(file.size(), model.size() * kTallyRecordLength);
  for (std::size_t i = 0; i < model.size(); ++i) {
    const TallyRecord record = decode_tally_record(
        std::span<const char, 128>(file.data() + i * kTallyRecordLength, 128), "t", i + 1);
    ASSERT_EQ(record.town, model[i].town) << i;
    ASSERT_EQ(record.region, model[i].region) << i;
    ASSERT_EQ(record.counts.users, model[i].users) << i;
    ASSERT_EQ(record.counts.calls, model[i].calls) << i;
  }
}

// A tally divided into parts, each user added to the part of his place with his record number,
// writes the file a tally in one part writes: records in the order of their first users, the
// same users left out.
TEST(TallyFile, PartsWriteTheFileOfOnePass) {
  ScratchDirectory dir;
  struct User {
    std::string town;
    std::int64_t calls, downloads;
  };
  std::vector<User> users;
  std::mt19937 random(11);
  for (int i = 0; i < 30000; ++i) {
    const auto town = static_cast<unsigned>(random() % 5000);
    // Now and then a user whose downloads take his town past the range.
    users.push_back({"T" + std::to_string(town), static_cast<std::int64_t>(random() % 3),
                     random() % 97 == 0 ? 20000 : 1});
  }
  std::string one_part;
  {
    TallyFile tally(dir / "CITY.DAT");
    for (const User& u : users) tally.add(u.town, "NC", u.calls, u.downloads, 0, 0);
    tally.close();
    one_part = read_bytes(dir / "CITY.DAT");
  }
  for (const std::size_t parts : {2u, 3u, 16u}) {
    SCOPED_TRACE(parts);
    TallyFile tally(dir / "CITY.DAT");
    // divide() starts the tally again empty, so it has to come before the first user.
    tally.divide(parts);
    std::uint64_t left_out = 0;
    for (std::size_t n = 0; n < users.size(); ++n) {
      const PlaceKey key(users[n].town, "NC");
      // part_of() scales the 32-bit hash to the number of parts: with 2 parts, hashes from
      // 0x80000000 up go to part 1. A place always has the same hash, so all its users meet in one
      // part and its limits are checked against its full sums.
      PlaceTallies& part = tally.part(TallyFile::part_of(key.hash, parts));
      // n + 1 is the user's number in the whole file, not within his part. The parts are merged by
      // these numbers, so numbering each part from 1 would put the records in another order.
      if (!part.add(part.places().id_of(key), {users[n].calls, users[n].downloads, 0, 0}, n + 1)) {
        ++left_out;
      }
    }
    // Makes sure that the users drawn did include some who were refused, or the comparison below
    // would say nothing about them.
    EXPECT_GT(left_out, 0u);
    tally.close();
    EXPECT_TRUE(read_bytes(dir / "CITY.DAT") == one_part);  // not printed: binary
  }
}

// A signed 64-bit number stored least significant byte first at offset of bytes.
std::int64_t int64_at(const std::string& bytes, std::size_t offset) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    // The step through unsigned char keeps a byte of 0x80 or more from being extended with its
    // sign, which would set all the bits above it. -70000 is stored as 90 EE FE and five bytes of
    // FF.
    value |= std::uint64_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  }
  return static_cast<std::int64_t>(value);
}

TEST(WideTally, RecordsHoldTheExactSumsAtTheirOffsetsAndTheCutOnesInSixteenBits) {
  ScratchDirectory dir;
  {
    TallyFile tally(dir / "CITY.DAT", CountWidth::kWide);
    // Two such users pass 32767 in calls and downloads, and 5'000'000'000 messages do not even fit
    // 32 bits, so a sum cut anywhere on the way would show.
    tally.add("Oakdale", "NC", 20000, 40000, 3, 5'000'000'000);
    tally.add("Oakdale", "NC", 20000, 40000, 3, 5'000'000'000);
    tally.add("Elm", "OH", 1, -70000, 0, 0);
    // Past the 32767 users of a 16-bit count.
    for (int i = 0; i < 40000; ++i) tally.add("Ash", "", 0, 0, 0, 0);
    tally.close();
  }
  const std::string file = read_bytes(dir / "CITY.DAT");
  ASSERT_EQ(file.size(), 3 * kTallyRecordLength);
  struct Expected {
    const char* town;
    const char* region;
    std::int64_t users, calls, downloads, uploads, messages;
    const char* sixteen_bits;  // bytes 74 to 83 in hexadecimal
  };
  // The 16-bit counts are still filled in, held at their nearest limit: 40000 becomes FF 7F
  // (32767) and -70000 becomes 00 80 (-32768). Sums that fit, such as 6, are the same in both
  // places.
  const Expected expected[] = {
      {"Oakdale", "NC", 2, 40000, 80000, 6, 10'000'000'000, "02 00 FF 7F FF 7F 06 00 FF 7F"},
      {"Elm", "OH", 1, 1, -70000, 0, 0, "01 00 01 00 00 80 00 00 00 00"},
      {"Ash", "", 40000, 0, 0, 0, 0, "FF 7F 00 00 00 00 00 00 00 00"}};
  for (std::size_t n = 0; n < 3; ++n) {
    const std::string record = file.substr(n * kTallyRecordLength, kTallyRecordLength);
    const Expected& e = expected[n];
    EXPECT_EQ(record.substr(0, 33),
              std::string(e.town) + std::string(33 - std::strlen(e.town), '\0'));
    EXPECT_EQ(record.substr(33, 41),
              std::string(e.region) + std::string(41 - std::strlen(e.region), '\0'));
    EXPECT_EQ(hex(record.substr(74, 10)), e.sixteen_bits) << n;
    // The five exact sums take 40 bytes from 84 on, and the mark "WIDE" takes the last 4, so they
    // fill the 44 bytes that are NUL in a record with 16-bit counts only.
    EXPECT_EQ(int64_at(record, 84), e.users) << n;
    EXPECT_EQ(int64_at(record, 92), e.calls) << n;
    EXPECT_EQ(int64_at(record, 100), e.downloads) << n;
    EXPECT_EQ(int64_at(record, 108), e.uploads) << n;
    EXPECT_EQ(int64_at(record, 116), e.messages) << n;
    EXPECT_EQ(record.substr(124), "WIDE") << n;

    // The decoder has to recognise the wide record and return the exact sums, not the cut ones:
    // 40000 users for Ash and not 32767.
    const TallyRecord decoded =
        decode_tally_record(std::span<const char, 128>(record.data(), 128), "t", n + 1);
    EXPECT_TRUE(decoded.wide);
    EXPECT_EQ(decoded.counts.users, e.users);
    EXPECT_EQ(decoded.counts.downloads, e.downloads);
    EXPECT_EQ(decoded.counts.messages, e.messages);
  }
}

TEST(WideTally, AUserWhoWouldTakeASumPastSixtyFourBitsIsLeftOut) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  ScratchDirectory dir;
  {
    TallyFile tally(dir / "CITY.DAT", CountWidth::kWide);
    // Takes the messages of one town to the largest 64-bit number in a single step, so that one
    // more is already too many.
    tally.add("Oakdale", "NC", 0, 0, 0, kMost);
    EXPECT_FALSE(tally.add("Oakdale", "NC", 0, 0, 0, 1));
    const std::uint32_t oakdale = tally.places().id_of(PlaceKey("Oakdale", "NC"));
    EXPECT_EQ(tally.left_out_reason(oakdale, 0, 0, 0, 1),
              "messages count " + std::to_string(kMost) +
                  " + 1 leaves the 64 bits of a wide count, for the town or all towns for "
                  "Oakdale, NC");
    // Each town's sum fits, that of all towns would not: the exports' totals stay exact.
    EXPECT_TRUE(tally.add("Elm", "NC", 0, kMost, 0, 0));
    // Ash itself would have just 1 download, but Elm already has the most that all towns together
    // may have.
    EXPECT_FALSE(tally.add("Ash", "NC", 0, 1, 0, 0));
    EXPECT_EQ(tally.record_count(), 2u);
    // Taking messages away is allowed: the sum over all towns falls back from the maximum to 0.
    // Ash gets its record only now, so it is the third.
    EXPECT_TRUE(tally.add("Ash", "NC", 0, 0, 0, -kMost));
    tally.close();
  }
  const std::string file = read_bytes(dir / "CITY.DAT");
  ASSERT_EQ(file.size(), 3 * kTallyRecordLength);
  EXPECT_EQ(int64_at(file, 84), 1);
  EXPECT_EQ(int64_at(file, 116), kMost);
  // Elm's record starts at byte 128 and the exact downloads lie 100 bytes into a record. Ash's
  // starts at 256, with its messages 116 bytes in.
  EXPECT_EQ(int64_at(file, 128 + 100), kMost);
  EXPECT_EQ(int64_at(file, 256 + 116), -kMost);
}

}  // namespace
}  // namespace marvol::survey
