#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::read_bytes;
using testing::ScratchDirectory;
using testing::write_bytes;

// The names a library opens beside a file, as they may stand: only a regular file or nothing
// passes, and a link is not looked through.
TEST(NotRegularFileReason, SaysWhatStandsThereInsteadOfARegularFile) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "file", "x");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("file", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nothing", (dir / "dangling").c_str()), 0);
  const struct {
    std::string path;
    std::string reason;  // after the path
  } cases[] = {
      {dir / "file", ""},
      {dir / "missing", ""},
      {dir / "fifo", ": is a FIFO, not a regular file"},
      {dir / "link", ": is a symbolic link, not a regular file"},
      {dir / "dangling", ": is a symbolic link, not a regular file"},
      {dir.path().string(), kDirectoryReason},
      {"/dev/null", ": is a device, not a regular file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(not_regular_file_reason(c.path), c.reason.empty() ? "" : c.path + c.reason);
  }
}

// The open a library is given opens regular files and directories (and SQLite's source of random
// bytes) as the system's does, and refuses a FIFO, which the system's would wait on with no
// writer, and any other device, at once.
TEST(RegularFileOpenCall, NeverWaitsOnAFifoAndOpensOnlyFilesAndDirectories) {
  const OpenCall open_call = regular_file_open_call();
  ASSERT_NE(open_call, nullptr);
  ScratchDirectory dir;
  testing::write_bytes(dir / "file", "x");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const std::string& opened :
       {dir / "file", dir.path().string(), std::string("/dev/urandom")}) {
    const int descriptor = open_call(opened.c_str(), O_RDONLY, 0);
    ASSERT_GE(descriptor, 0) << opened;
    EXPECT_EQ(::fcntl(descriptor, F_GETFL) & O_NONBLOCK, 0) << opened;
    ::close(descriptor);
  }
  for (const std::string& refused : {dir / "fifo", std::string("/dev/null")}) {
    errno = 0;
    EXPECT_EQ(open_call(refused.c_str(), O_RDONLY, 0), -1) << refused;
    EXPECT_EQ(errno, ENXIO) << refused;
  }
  // Created as the system's open creates, with the mode asked for.
  const int created = open_call((dir / "new").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(created, 0);
  ::close(created);
  EXPECT_EQ(not_regular_file_reason(dir / "new"), "");
}

// A work file that a run empties is made anew, so a run that still holds the earlier one (one
// whose lock was deleted under it) and the run that made the new one never share a file.
std::string read_all(const File& file) {
  std::string bytes(file.length(), '\0');
  bytes.resize(file.read_at(0, bytes.data(), bytes.size()));
  return bytes;
}

TEST(WorkFile, EmptiedWorkFileIsANewFileAndTheEarlierHolderWritesOnlyIntoItsOwn) {
  for (const OpenMode mode : {OpenMode::kReadWriteEmpty, OpenMode::kWriteEmpty}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ScratchDirectory dir;
    const std::string path = dir / "CITY.DAT";
    write_bytes(path, "left by a run that failed");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

    File earlier(path, OpenMode::kReadWriteEmpty, Links::kRefuse);
    EXPECT_EQ(read_bytes(path), "");
    File later(path, mode, Links::kRefuse);
    earlier.write_at(0, "the first run's", 15);
    later.write_at(0, "the second", 10);

    EXPECT_EQ(read_bytes(path), "the second");
    EXPECT_EQ(read_all(earlier), "the first run's");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(status.st_nlink, 1u);
  }
}

}  // namespace
}  // namespace marvol::platform
