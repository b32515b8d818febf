/*
 * Checks UsersFile and find_users_file against real files in a scratch directory that each test
 * makes for itself. The tests write a USERS.DAT, open it by the text that goes before that name,
 * and compare the record count and the bytes read with what they wrote. Opening fixes the count,
 * while a read goes to the file as it then stands, so the later tests use a file too long for
 * 32-bit offsets or shorten one between the two steps.
 */
#include "hosts/native_users_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::survey {
namespace {

using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

// A record whose bytes all tell its number, so a record read from the wrong offset shows.
std::string numbered_record(std::uint64_t n) {
  std::string record(kUserRecordLength, '\0');
  const std::string text = "#" + std::to_string(n);
  // Whole copies only: "#300" fills the 1024 bytes with 256 copies, while "#12" fits 341 times and
  // leaves the last byte zero.
  for (std::size_t at = 0; at + text.size() <= record.size(); at += text.size()) {
    record.replace(at, text.size(), text);
  }
  return record;
}

std::string read_records(const UsersFile& users, std::uint64_t first, std::size_t count) {
  std::vector<char> buffer(count * kUserRecordLength);
  const std::size_t got = users.read(first, count, buffer.data());
  // A short read gives a shorter string, not one padded with the buffer's zeros, so comparing it
  // with the expected bytes also checks how many records came back.
  return std::string(buffer.data(), got * kUserRecordLength);
}

TEST(UsersFile, CountsWholeRecordsOfTheFileLength) {
  ScratchDirectory dir;
  const std::string prefix = dir.path().string() + "/";
  // Lengths on both sides of a record's end: 1023 bytes hold no whole record, and 2047 hold one
  // with the odd 1023 left out.
  const std::pair<std::size_t, std::uint64_t> cases[] = {
      {0, 0}, {1023, 0}, {1024, 1}, {2047, 1}, {3 * 1024, 3}};
  for (const auto& [length, count] : cases) {
    write_bytes(dir / "USERS.DAT", std::string(length, '\0'));
    EXPECT_EQ(UsersFile(prefix).user_count(), count) << length;
  }
}

TEST(UsersFile, MissingFileFailsAndIsNotCreated) {
  ScratchDirectory dir;
  EXPECT_THROW(UsersFile(dir.path().string() + "/"), Failure);
  EXPECT_FALSE(std::filesystem::exists(dir / "USERS.DAT"));
}

// Another host's files beside the missing one are for the caller to name, through a hint.
TEST(UsersFile, EachHintAddsWhatItSaysToTheReasonOfAMissingFile) {
  ScratchDirectory dir;
  const std::string directory = dir.path().string() + "/";
  const std::vector<MissingUsersFileHint> hints = {
      [](const std::string&) { return std::string(); },
      [](const std::string& named) { return "looked in " + named; }};
  try {
    find_users_file(directory, hints);
    FAIL() << "a missing users file was found";
  } catch (const Failure& failure) {
    const std::string reason = failure.what();
    EXPECT_TRUE(reason.starts_with(directory + "USERS.DAT: the users file is not there")) << reason;
    EXPECT_TRUE(reason.ends_with("; looked in " + directory)) << reason;
    EXPECT_EQ(reason.find(";;"), std::string::npos) << "an empty hint left its mark: " << reason;
  }
}

TEST(UsersFile, MissingDirectoryFails) {
  ScratchDirectory dir;
  EXPECT_THROW(UsersFile(dir.path().string() + "/nowhere/"), Failure);
  EXPECT_THROW(UsersFile(dir.path().string() + "/nowhere/PREFIX"), Failure);
  // The argument is put straight before USERS.DAT, so "PREFIX" with no slash after it opens
  // PREFIXUSERS.DAT.
  write_bytes(dir / "PREFIXUSERS.DAT", std::string(1024, '\0'));
  EXPECT_EQ(UsersFile(dir.path().string() + "/PREFIX").user_count(), 1u);
}

TEST(UsersFile, ReadsAnyRunOfRecordsAndNothingOutsideTheFile) {
  ScratchDirectory dir;
  std::string bytes;
  for (std::uint64_t n = 1; n <= 300; ++n) bytes += numbered_record(n);
  // Four odd bytes after record 300 must not add to the count.
  write_bytes(dir / "USERS.DAT", bytes + "tail");
  const UsersFile users(dir.path().string() + "/");
  ASSERT_EQ(users.user_count(), 300u);
  const std::pair<std::uint64_t, std::size_t> runs[] = {{1, 1}, {1, 300}, {129, 128}, {300, 1}};
  for (const auto& [first, count] : runs) {
    EXPECT_EQ(read_records(users, first, count),
              bytes.substr((first - 1) * kUserRecordLength, count * kUserRecordLength))
        << first;
  }
  // Record numbers start at 1 and a run must end within the count taken at the opening; two
  // records from 300 would need a record 301.
  EXPECT_THROW(read_records(users, 300, 2), Failure);
  EXPECT_THROW(read_records(users, 0, 1), Failure);
}

TEST(UsersFile, RecordsPastFourGibibytesAreReadFromTheirOwnOffset) {
  ScratchDirectory dir;
  const std::uint64_t count = (std::uint64_t{1} << 22) + 5;  // 4 GiB + 5 records, sparse
  {
    std::ofstream out(dir / "USERS.DAT", std::ios::binary);
    const std::string last = numbered_record(count);
    // The last record starts at 4 GiB + 4096 bytes. An offset kept in 32 bits would wrap to 4096
    // and read zeros from the hole instead.
    out.seekp(static_cast<std::streamoff>((count - 1) * kUserRecordLength));
    out.write(last.data(), static_cast<std::streamsize>(last.size()));
    out << "x";
  }
  const UsersFile users(dir.path().string() + "/");
  EXPECT_EQ(users.user_count(), count);
  EXPECT_EQ(read_records(users, count, 1), numbered_record(count));
}

// The user count stays what it was at the opening; a read past a new end gets the records the
// file still holds whole.
TEST(UsersFile, FileCutShortAfterOpeningGivesTheRecordsItStillHoldsWhole) {
  struct Case {
    std::uint64_t length;  // set after the opening
    std::uint64_t first;   // of a read of 8 records
    std::size_t whole;
  };
  // Cut to 13 * 1024 + 1 bytes, the file still holds records 9 to 13 whole, so a read of 8 from 9
  // gives 5. A read that starts past the new end gives none and does not throw.
  const Case cases[] = {{20 * 1024, 1, 8}, {5 * 1024, 1, 5}, {5 * 1024 + 1000, 1, 5},
                        {5 * 1024, 9, 0},  {0, 1, 0},        {13 * 1024 + 1, 9, 5}};
  for (const Case& one : cases) {
    ScratchDirectory dir;
    std::string bytes;
    for (std::uint64_t n = 1; n <= 20; ++n) bytes += numbered_record(n);
    write_bytes(dir / "USERS.DAT", bytes);
    const UsersFile users(dir.path().string() + "/");
    std::filesystem::resize_file(dir / "USERS.DAT", one.length);
    EXPECT_EQ(users.user_count(), 20u);
    EXPECT_EQ(read_records(users, one.first, 8),
              bytes.substr((one.first - 1) * kUserRecordLength, one.whole * kUserRecordLength))
        << one.length << " " << one.first;
  }
  ScratchDirectory dir;
  write_bytes(dir / "USERS.DAT", "");
  EXPECT_EQ(UsersFile(dir.path().string() + "/").cut_short_reason(7),
            dir / "USERS.DAT" + " record 7: cut short (the file shrank while being read)");
}

}  // namespace
}  // namespace marvol::survey
