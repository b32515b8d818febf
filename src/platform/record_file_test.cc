/*
 * Checks how RecordFile turns record numbers, counted from 1, into byte positions, and what the
 * open modes do to a file that exists or is absent. Each test works in its own ScratchDirectory
 * and judges by the record count, the bytes or the Failure thrown.
 */
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::read_bytes;
using testing::ScratchDirectory;
using testing::write_bytes;

TEST(RecordFile, CountIsLengthDividedByRecordLengthRoundedDown) {
  ScratchDirectory dir;
  write_bytes(dir / "f", std::string(300, 'a'));
  RecordFile file(dir / "f", 128, OpenMode::kReadWriteKeep);
  // 300 / 128 gives 2 whole records; the 44 bytes after byte 256 are not counted.
  EXPECT_EQ(file.record_count(), 2u);
}

TEST(RecordFile, WriteAfterLastWholeRecordOverwritesTheRemainder) {
  ScratchDirectory dir;
  write_bytes(dir / "f", std::string(300, 'a'));
  RecordFile file(dir / "f", 128, OpenMode::kReadWriteKeep);
  const std::string record(128, 'b');
  // Record 3 starts at 2 * 128 = 256, so it covers the 44 odd bytes and the file grows to 384.
  file.write(3, record);
  file.close();
  EXPECT_EQ(read_bytes(dir / "f"), std::string(256, 'a') + record);
}

TEST(RecordFile, EmptyingModeDiscardsOldContents) {
  ScratchDirectory dir;
  write_bytes(dir / "f", std::string(300, 'a'));
  RecordFile file(dir / "f", 128, OpenMode::kReadWriteEmpty);
  EXPECT_EQ(file.record_count(), 0u);
}

TEST(RecordFile, ReadModeNeverCreates) {
  ScratchDirectory dir;
  EXPECT_THROW(RecordFile(dir / "USERS.DAT", 1024, OpenMode::kRead), Failure);
  // The refused open must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "USERS.DAT"));
}

TEST(RecordFile, RecordsPastFourGibibytesAreAddressed) {
  ScratchDirectory dir;
  constexpr std::uint64_t kRecord = 1024;
  // Record 4194309, which starts at 2^32 + 4096; an offset cut to 32 bits would land on record 5
  // instead.
  constexpr std::uint64_t kFar = (std::uint64_t{1} << 32) / kRecord + 5;  // past 4 GiB
  {
    RecordFile file(dir / "big", kRecord, OpenMode::kReadWriteEmpty);
    std::string record(kRecord, 'z');
    file.write(kFar, record);
    EXPECT_EQ(file.record_count(), kFar);
  }
  RecordFile file(dir / "big", kRecord, OpenMode::kRead);
  std::string record(kRecord, '\0');
  file.read(kFar, record);
  EXPECT_EQ(record, std::string(kRecord, 'z'));
  // The buffer still holds 'z', so zeros here prove that the unwritten gap was really read.
  file.read(1, record);
  EXPECT_EQ(record, std::string(kRecord, '\0'));
}

TEST(RecordFile, RecordCutShortIsAFailureNamingIt) {
  ScratchDirectory dir;
  // Record 1 is whole, but only 72 of record 2's 128 bytes exist.
  write_bytes(dir / "f", std::string(200, 'a'));
  RecordFile file(dir / "f", 128, OpenMode::kRead);
  std::string record(128, '\0');
  try {
    file.read(2, record);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("record 2: cut short"), std::string::npos);
  }
}

}  // namespace
}  // namespace marvol::platform
