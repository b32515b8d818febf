#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::ScratchDirectory;

TEST(SameFile, TellsOneFileByAnyPathToIt) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "TOWNS.BBS", "x");
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("TOWNS.BBS", (dir / "link.BBS").c_str()), 0);
  ASSERT_EQ(::link((dir / "TOWNS.BBS").c_str(), (dir / "hard.BBS").c_str()), 0);
  const std::string base = dir.path().string() + "/";
  const struct {
    std::string other;
    bool same;
  } cases[] = {
      {base + "TOWNS.BBS", true},
      {base + "./TOWNS.BBS", true},
      {base + "sub/../TOWNS.BBS", true},
      {base + "link.BBS", true},
      {base + "hard.BBS", true},
      {base + "towns.bbs", false},  // another name on a file system that tells case
      {base + "sub/TOWNS.BBS", false},
      {base + "missing/TOWNS.BBS", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_file(base + "TOWNS.BBS", c.other), c.same) << c.other;
  }
  // Before either file exists: the same name in the same directory.
  EXPECT_TRUE(same_file(base + "NEW.BBS", base + "sub/../NEW.BBS"));
  EXPECT_FALSE(same_file(base + "NEW.BBS", base + "sub/NEW.BBS"));
}

TEST(PathKind, TellsWhatStandsAtAName) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "file", "x");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("file", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  const struct {
    std::string name;
    PathKind kind;
  } cases[] = {
      {"file", PathKind::kRegularFile},
      {"link", PathKind::kRegularFile},
      {"", PathKind::kDirectory},
      {"fifo", PathKind::kOther},
      {"missing", PathKind::kMissing},
      {"dangling", PathKind::kMissing},
      {"file/below", PathKind::kMissing},  // a file where a directory should be
      {"missing/below", PathKind::kMissing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_kind(dir / c.name), c.kind) << c.name;
  }
}

// A loop of links cannot be examined: it is not a missing file, which a run would take as
// an empty users file.
TEST(PathKind, NameThatCannotBeExaminedIsAFailureNotMissing) {
  ScratchDirectory dir;
  ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
  try {
    path_kind(dir / "loop");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    const std::string reason = failure.what();
    EXPECT_NE(reason.find(dir / "loop"), std::string::npos) << reason;
    EXPECT_NE(reason.find("cannot examine"), std::string::npos) << reason;
  }
}

}  // namespace
}  // namespace marvol::platform
