#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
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

// Every name on the way is looked at: a directory of the path, or of a link's target, that is a
// link of another user is not followed, however the path reaches it.
TEST(FollowOwnLinks, LooksAtEveryDirectoryOnTheWay) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ScratchDirectory dir;
  const std::string base = std::filesystem::canonical(dir.path()).string() + "/";
  ASSERT_EQ(::mkdir((base + "real").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((base + "real/deep").c_str(), 0700), 0);
  testing::write_bytes(base + "real/deep/file", "x");
  const struct {
    const char* name;
    const char* target;
    uid_t owner;
  } links[] = {
      {"mine", "real", 0},
      {"theirs", "real", 65534},
      {"mine-to-theirs", "theirs", 0},
      {"last", "mine/deep/file", 0},
      {"last-through-theirs", "theirs/deep/file", 0},
      {"to-nothing", "mine/deep/none", 0},
  };
  for (const auto& link : links) {
    ASSERT_EQ(::symlink(link.target, (base + link.name).c_str()), 0) << link.name;
    ASSERT_EQ(::lchown((base + link.name).c_str(), link.owner, link.owner), 0) << link.name;
  }
  const struct {
    std::string path;
    std::string leads_to;  // the path returned, or
    std::string refused;   // a part of the reason it is refused with
  } cases[] = {
      // Links along the directories alone: the name as it was, the system follows the same ones.
      {base + "mine/deep/file", base + "mine/deep/file", ""},
      {base + "mine/deep/../deep/./file", base + "mine/deep/../deep/./file", ""},
      {base + "mine/deep/new", base + "mine/deep/new", ""},
      {base + "missing/new", base + "missing/new", ""},
      // A link in place of the last name: the real path of its file.
      {base + "last", base + "real/deep/file", ""},
      {base + "theirs/deep/file", "",
       base + "theirs/deep/file: leads through " + base +
           "theirs, a symbolic link of another user (uid 65534); it is not followed"},
      {base + "mine-to-theirs/deep/new", "", ": leads through " + base + "theirs, a symbolic"},
      {base + "last-through-theirs", "", ": leads through " + base + "theirs, a symbolic"},
      {base + "to-nothing", "", "to-nothing: cannot open: it is a symbolic link to nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      EXPECT_EQ(follow_own_links(c.path, "cannot open"), c.leads_to);
      EXPECT_EQ(c.refused, "") << "followed";
    } catch (const Failure& failure) {
      EXPECT_NE(c.refused, "") << failure.what();
      EXPECT_NE(std::string(failure.what()).find(c.refused), std::string::npos) << failure.what();
    }
  }
}

}  // namespace
}  // namespace marvol::platform
