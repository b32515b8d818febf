/*
 * Checks the reading of user records and of the file that holds them. The first tests build single
 * records in memory and look at their fields, failures and rounding. The later ones write a users
 * file into a scratch directory and check the count taken from its length, missing files and
 * directories, access by record number, offsets beyond 4 GiB, and a file that is cut short between
 * opening and reading.
 */
#include "survey/users_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::survey {
namespace {

using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

// Fields left out of a designated initializer keep their defaults here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

std::string numbered(const char* text, std::uint64_t n) {
  // Gives each user a text that tells its number, such as "T257", so that a wrong record can be
  // recognised.
  std::string name = text;
  name += std::to_string(n);
  return name;
}

struct Fields {
  std::string city;
  std::string telephone;
  // Differs from the excluded values 0 and 1 that the tests pass when they want a counted user.
  std::int16_t screening = 10;
  std::int16_t calls = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int32_t messages = 0;
};

void put(std::string& record, std::size_t offset, std::uint32_t bits, std::size_t width) {
  // Writes the low width bytes of bits, lowest first; with a width of 2 the upper half is dropped.
  for (std::size_t i = 0; i < width; ++i) record[offset + i] = static_cast<char>(bits >> (8 * i));
}

std::string record_of(const Fields& fields) {
  // Starting from NUL bytes ends every text shorter than its field and makes the unset parts 0.
  std::string record(kUserRecordLength, '\0');
  record.replace(kCityOffset, fields.city.size(), fields.city);
  record.replace(kTelephoneOffset, fields.telephone.size(), fields.telephone);
  // Casting to the unsigned type of the same width first keeps the bit pattern of a negative
  // number: -1 is stored as FF FF.
  put(record, kScreeningOffset, static_cast<std::uint16_t>(fields.screening), 2);
  put(record, kUserCallsOffset, static_cast<std::uint16_t>(fields.calls), 2);
  put(record, kUserUploadsOffset, static_cast<std::uint32_t>(fields.uploads), 4);
  put(record, kUserDownloadsOffset, static_cast<std::uint32_t>(fields.downloads), 4);
  put(record, kUserMessagesOffset, static_cast<std::uint32_t>(fields.messages), 4);
  return record;
}

UserReading read(const std::string& record, double excluded, std::uint64_t number = 1) {
  // The span has a fixed length, so the string must have exactly kUserRecordLength bytes, as those
  // from record_of() do. The number serves to name the record in a failure.
  return read_user_record(std::span<const char, kUserRecordLength>(record.data(), record.size()),
                          excluded, "USERS.DAT", number);
}

// Turns the exception into its text, so that a test can compare the whole message; a reading
// without failure gives a text that no expected message equals.
std::string failure_of(const std::string& record, double excluded, std::uint64_t number) {
  try {
    read(record, excluded, number);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "no failure";
}

TEST(UserRecord, TakesTheFieldsAtTheirOffsets) {
  // Uploads and downloads have the same width, so their different values are what tells the two
  // offsets apart.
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
  EXPECT_EQ(read(record_of({.city = std::string("Oak\0dale", 8)}), 0).town, "Oak");
  // Blanks at the start, inside and at the end all belong to the town; nothing is trimmed.
  EXPECT_EQ(read(record_of({.city = " Oak dale  "}), 0).town, " Oak dale  ");
  EXPECT_EQ(read(record_of({.city = std::string(30, 'x')}), 0).town, std::string(30, 'x'));
  // With no NUL in its 31 bytes the field must fail, and not run on into the bytes after it.
  EXPECT_EQ(failure_of(record_of({.city = std::string(31, 'x')}), 0, 17),
            "USERS.DAT record 17: city field has no end (31 bytes without a NUL)");
}

TEST(UserRecord, ScreeningComparesExactly) {
  // The city field here would fail if it were read, so the check below also proves that an
  // excluded user is dropped before that.
  const std::string ten = record_of({.city = std::string(31, 'x'), .screening = 10});
  EXPECT_FALSE(read(ten, 10.0).counted);  // skipped before its city field is looked at
  EXPECT_TRUE(read(record_of({.screening = 10}), 10.5).counted);
  EXPECT_TRUE(read(record_of({.screening = 10}), 10.000000000000002).counted);
  EXPECT_FALSE(read(record_of({.screening = -1}), -1.0).counted);
  // Negative zero compares equal to zero, so the user is excluded.
  EXPECT_FALSE(read(record_of({.screening = 0}), -0.0).counted);
  EXPECT_TRUE(read(record_of({.screening = -1}), 65535.0).counted);
}

TEST(UserRecord, TelephoneIsReadForSkippedUsersToo) {
  const std::string skipped = record_of({.telephone = "99999%", .screening = 10});
  EXPECT_EQ(failure_of(skipped, 10.0, 3),
            "USERS.DAT record 3: telephone field: number before \"%\" is not a whole number "
            "from -32768 to 32767");
  // Floats near 303 are about 0.00003 apart, so the extra 0.00001 rounds away. The area code is
  // set although the user is skipped.
  const UserReading user = read(record_of({.telephone = "303.00001-555-0100"}), 10.0);
  EXPECT_FALSE(user.counted);
  EXPECT_EQ(user.area_code, 303.f);
}

TEST(UserRecord, AreaCodeIsRoundedToSinglePrecision) {
  EXPECT_EQ(read(record_of({.telephone = "+1 303 555 0100"}), 0).area_code, 13035550100.f);
  EXPECT_EQ(read(record_of({.telephone = "704.00001"}), 0).area_code, 704.f);
  EXPECT_NE(read(record_of({.telephone = "704.0001"}), 0).area_code, 704.f);
  // A number far beyond the float range is no failure; it becomes infinity.
  EXPECT_EQ(read(record_of({.telephone = "1E300"}), 0).area_code,
            std::numeric_limits<float>::infinity());
}

TEST(RoundToSingle, RoundsToNearestAtTheEdgeOfTheRange) {
  const float largest = std::numeric_limits<float>::max();
  // The largest float is 2^128 - 2^104, and this is the middle between it and 2^128. From here on
  // values round to infinity, and the double just below still rounds down.
  const double midpoint = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  EXPECT_EQ(round_to_single(largest), largest);
  EXPECT_EQ(round_to_single(std::nextafter(midpoint, 0.0)), largest);
  EXPECT_EQ(round_to_single(-std::nextafter(midpoint, 0.0)), -largest);
  EXPECT_EQ(round_to_single(midpoint), std::numeric_limits<float>::infinity());
  EXPECT_EQ(round_to_single(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(round_to_single(0.1), 0.1f);
}

TEST(UsersFile, CountsWholeRecordsOfTheFileLength) {
  ScratchDirectory dir;
  // The file name is appended to this text as it stands, so the slash has to be part of it.
  const std::string prefix = dir.path().string() + "/";
  const std::pair<std::size_t, std::uint64_t> cases[] = {
      {0, 0}, {1023, 0}, {1024, 1}, {2047, 1}, {3 * 1024, 3}};
  // A last part shorter than 1024 bytes does not count: 1023 bytes hold no user and 2047 hold one.
  for (const auto& [length, count] : cases) {
    write_bytes(dir / "USERS.DAT", std::string(length, '\0'));
    EXPECT_EQ(UsersFile(prefix).user_count(), count) << length;
  }
}

TEST(UsersFile, MissingFileHoldsNoUsersAndIsNotCreated) {
  ScratchDirectory dir;
  UsersFile users(dir.path().string() + "/");
  // A missing file in an existing directory is an empty survey, not a failure, and opening must
  // leave the directory as it was.
  EXPECT_EQ(users.user_count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "USERS.DAT"));
}

TEST(UsersFile, MissingDirectoryFails) {
  ScratchDirectory dir;
  EXPECT_THROW(UsersFile(dir.path().string() + "/nowhere/"), Failure);
  // The text after the last slash is the start of a file name, so the directory looked for is
  // still "nowhere".
  EXPECT_THROW(UsersFile(dir.path().string() + "/nowhere/PREFIX"), Failure);
  // The same kind of prefix works when its directory exists: "PREFIX" and "USERS.DAT" join into
  // one file name.
  write_bytes(dir / "PREFIXUSERS.DAT", std::string(1024, '\0'));
  EXPECT_EQ(UsersFile(dir.path().string() + "/PREFIX").user_count(), 1u);
}

TEST(UsersFile, ReadsRecordsAcrossWindowsInAnyOrder) {
  ScratchDirectory dir;
  std::string bytes;
  constexpr int kUsers = 700;
  // Town and calls both carry the record number, so a read from the wrong position cannot go
  // unnoticed; 700 fits the 16 bits of calls.
  for (int i = 1; i <= kUsers; ++i) {
    bytes += record_of({.city = numbered("T", static_cast<std::uint64_t>(i)),
                        .calls = static_cast<std::int16_t>(i)});
  }
  // The four extra bytes are no whole record and must not raise the count to 701.
  write_bytes(dir / "USERS.DAT", bytes + "tail");
  UsersFile users(dir.path().string() + "/");
  ASSERT_EQ(users.user_count(), 700u);
  for (std::uint64_t n = 1; n <= kUsers; ++n) ASSERT_EQ(users.read_user(n, 0).calls, int(n));
  // Jumps backwards and forwards, so a record must be found whatever was read before it.
  for (const std::uint64_t n : {1u, 699u, 256u, 257u, 513u}) {
    const UserReading user = users.read_user(n, 0);
    EXPECT_EQ(user.town, numbered("T", n));
  }
  // Records are numbered from 1, so 0 is as much out of range as the one after the last.
  EXPECT_THROW(users.record(701), Failure);
  EXPECT_THROW(users.record(0), Failure);
}

TEST(UsersFile, FilesOver4GiBWork) {
  ScratchDirectory dir;
  const std::uint64_t count = (std::uint64_t{1} << 22) + 5;  // 4 GiB + 5 records, sparse
  {
    // The inner block closes the stream, so that its bytes are in the file before UsersFile takes
    // the length.
    std::ofstream out(dir / "USERS.DAT", std::ios::binary);
    const std::string last = record_of({.city = "Last", .calls = 7});
    // Seeking past the end leaves a gap that reads as zeros. The last record starts at 4 GiB +
    // 4096, so an offset cut to 32 bits would land on record 5, which has no town.
    out.seekp(static_cast<std::streamoff>((count - 1) * kUserRecordLength));
    out.write(last.data(), static_cast<std::streamsize>(last.size()));
    // One byte beyond the last record, which the count must leave out.
    out << "x";
  }
  UsersFile users(dir.path().string() + "/");
  EXPECT_EQ(users.user_count(), count);
  const UserReading user = users.read_user(count, 1);
  EXPECT_EQ(user.town, "Last");
  EXPECT_EQ(user.calls, 7);
}

// Touches the first byte of every record of a piece, as the survey reads it, or nothing.
struct PieceReading {
  std::span<const char> piece;
  bool touches = true;
};

// Takes its argument as an untyped pointer to fit the callback that read_guarded() is given.
void read_piece(void* context) {
  const auto& reading = *static_cast<const PieceReading*>(context);
  if (!reading.touches) return;
  // One byte in each 1024 is enough to reach every memory page the piece covers.
  for (std::size_t i = 0; i < reading.piece.size(); i += kUserRecordLength) {
    // The volatile access makes the compiler keep a read whose value is not used.
    [[maybe_unused]] const char byte = *static_cast<const volatile char*>(&reading.piece[i]);
  }
}

TEST(UsersFile, FileCutShortWhileAPieceIsReadGivesTheFirstRecordNoLongerWhole) {
  struct Case {
    const char* name;
    std::uint64_t records;
    std::uint64_t first;       // of the piece, of at most 64 records
    std::uint64_t length;      // the file length set once the piece is mapped
    bool touches;              // whether the reading touches the piece
    std::uint64_t first_lost;  // 0: none
  };
  constexpr std::uint64_t kRecord = kUserRecordLength;
  // The expected record is the first of the piece that the new length no longer holds whole. 10 *
  // 1024 + 100 bytes keep ten records, so 11 is lost; 9000 bytes keep eight, so 9 is. When the cut
  // lies before the piece, its own first record, 65, is the answer.
  const Case cases[] = {
      {"untouched file", 100, 1, 100 * kRecord, true, 0},
      {"grown file", 100, 65, 200 * kRecord + 3, true, 0},
      // Records 11 and 12 share the page of the new end and read as zeros; 13 faults.
      {"cut within the piece", 100, 1, 10 * kRecord + 100, true, 11},
      {"cut within a piece it did not touch", 100, 1, 10 * kRecord + 100, false, 11},
      // No page after the new end is left in the window: the file length shows the loss.
      {"cut in the last page of the file", 100, 65, 98 * kRecord + 5, true, 99},
      {"cut in a small file", 10, 1, 9000, true, 9},
      // The records before the piece were read whole before the cut.
      {"cut before the piece", 100, 65, 10 * kRecord, true, 65},
  };
  for (const Case& one : cases) {
    ScratchDirectory dir;
    write_bytes(dir / "USERS.DAT", "");
    // Growing the empty file fills it with zeros; the contents do not matter here.
    std::filesystem::resize_file(dir / "USERS.DAT", one.records * kRecord);
    UsersFile users(dir.path().string() + "/");
    const std::span<const char> piece = users.records(one.first, 64);
    // The order matters: the piece is obtained at the old length, and the change comes before the
    // guarded reading.
    std::filesystem::resize_file(dir / "USERS.DAT", one.length);
    PieceReading reading{piece, one.touches};
    // The case name is printed with a mismatch, since all cases share this line.
    EXPECT_EQ(users.read_guarded(piece, read_piece, &reading), one.first_lost) << one.name;
  }
}

TEST(UsersFile, WindowThatTheFileNoLongerHoldsIsNotMapped) {
  constexpr std::uint64_t kWindow = UsersFile::kWindowRecords;
  ScratchDirectory dir;
  const std::string path = dir / "USERS.DAT";
  write_bytes(path, "");
  std::filesystem::resize_file(path, (kWindow + 900) * kUserRecordLength);  // two windows
  UsersFile users(dir.path().string() + "/");
  // Reads from the first window while the file is whole, so the second is first asked for after
  // the cut.
  users.record(1);
  // Leaves four whole records of the second window and 7 bytes of the fifth, so kWindow + 5 is the
  // first one lost.
  std::filesystem::resize_file(path, (kWindow + 4) * kUserRecordLength + 7);
  try {
    users.records(kWindow + 1, 64);
    // Without this line a call that returns normally would let the test pass.
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.what(), path + " record " + std::to_string(kWindow + 5) +
                                  ": cut short (the file shrank while being read)");
  }
}

}  // namespace
}  // namespace marvol::survey
