#include "platform/file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::read_bytes;
using testing::ScratchDirectory;
using testing::write_bytes;

TEST(FileReadAt, GivesWhatLiesBetweenTheOffsetAndTheEndOfTheFile) {
  ScratchDirectory dir;
  write_bytes(dir / "f", "0123456789");
  const File file(dir / "f", OpenMode::kRead);
  struct Case {
    std::uint64_t offset;
    std::size_t size;
    std::string expected;
  };
  const Case cases[] = {
      {0, 10, "0123456789"},  // all of it
      {3, 4, "3456"},         // inside
      {7, 10, "789"},         // across the end: fewer bytes, no failure
      {10, 5, ""},            // at the end
      {1'000'000, 5, ""},     // far past it
      {4, 0, ""},             // nothing asked
  };
  for (const Case& c : cases) {
    std::string buffer(c.size, '-');
    const std::size_t got = file.read_at(c.offset, buffer.data(), buffer.size());
    EXPECT_EQ(buffer.substr(0, got), c.expected) << "offset " << c.offset << " size " << c.size;
  }
}

TEST(FileWrites, WriteAtPutsBytesWhereAskedAndAppendAlwaysAtTheEnd) {
  ScratchDirectory dir;
  {
    File file(dir / "f", OpenMode::kReadWriteEmpty);
    file.write_at(0, "abcdef", 6);
    file.write_at(2, "XY", 2);  // over bytes already there
    file.write_at(8, "Z", 1);   // past the end: the gap reads as zero bytes
    file.close();
  }
  EXPECT_EQ(read_bytes(dir / "f"), std::string("abXYef\0\0Z", 9));

  write_bytes(dir / "log", "first\n");
  File log(dir / "log", OpenMode::kAppend);
  log.append("second\n", 7);
  // Another writer lengthens the file meanwhile: the next append still goes after its bytes.
  {
    File other(dir / "log", OpenMode::kReadWriteKeep);
    other.write_at(13, "third\n", 6);
  }
  log.append("fourth\n", 7);
  log.close();
  EXPECT_EQ(read_bytes(dir / "log"), "first\nsecond\nthird\nfourth\n");
}

}  // namespace
}  // namespace marvol::platform
