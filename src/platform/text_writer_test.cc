/*
 * Checks on a POSIX system, with real files in a scratch directory, what the two writers leave on
 * disk: line ends, order across flushes, and either the whole old file or the whole new one. A
 * test usually ends its writer by close, commit or an exception before it reads the file back,
 * since written text may still be pending in memory. The scratch directory is declared before the
 * writer and so outlives it. Failures are told apart by parts of their message, because the
 * scratch directory's name differs from run to run.
 */
#include "platform/text_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::read_bytes;
using testing::ScratchDirectory;
using testing::write_bytes;

TEST(TextWriter, EndsEveryLineWithCrLfAndAddsNothingAfterTheLast) {
  ScratchDirectory dir;
  // These 32 bytes outlast the 11 written below, so a file opened without being emptied would
  // still show its old tail.
  write_bytes(dir / "out", "an older and much longer content");
  TextWriter writer(dir / "out");
  writer.write_line("one");
  // write adds no line end: the first empty write_line ends this line, and only the second makes
  // an empty one.
  writer.write("\xdb\xdb");
  writer.write_line("");
  writer.write_line("");
  writer.close();
  EXPECT_EQ(read_bytes(dir / "out"), "one\r\n\xdb\xdb\r\n\r\n");
}

TEST(TextWriter, KeepsWhatWasWrittenWhenDestroyedByAFailure) {
  ScratchDirectory dir;
  try {
    // The six bytes written here are far below the 64 KiB flush point, so they reach the file only
    // through the flush in the destructor, which runs as the exception leaves this block.
    TextWriter writer(dir / "out");
    writer.write_line("kept");
    throw Failure("later failure");
  } catch (const Failure&) {
  }
  EXPECT_EQ(read_bytes(dir / "out"), "kept\r\n");
}

// Past the largest step in which pending text goes to the file, every line once and in order.
TEST(TextWriter, LargeOutputIsWrittenWhole) {
  ScratchDirectory dir;
  std::string expected;
  {
    TextWriter writer(dir / "out");
    for (int i = 0; i < 50'000; ++i) {
      std::string line = std::to_string(i);
      // With CR LF a line takes 63 bytes, so flushes do not fall on round sizes: the first comes
      // after 1041 lines, at 65,583 bytes. The 3,150,000 bytes in all pass every doubling step,
      // reach the 1 MiB step twice and leave a rest for close.
      line.resize(61, 'x');
      writer.write_line(line);
      expected += line + "\r\n";
    }
    writer.close();
  }
  EXPECT_EQ(read_bytes(dir / "out"), expected);
}

// A line built in place keeps the bytes the builder says it wrote and no more, in order with
// the other writes, across the points where the pending text goes to the file.
TEST(TextWriter, LinesBuiltInPlaceTakeTheirPlaceAmongTheOthers) {
  ScratchDirectory dir;
  std::string expected;
  {
    TextWriter writer(dir / "out");
    for (int i = 0; i < 5000; ++i) {
      const std::string text = "line " + std::to_string(i);
      if (i % 3 == 0) {
        const std::size_t size = writer.write_in_place(100, [&text](char* at) {
          // The builder may touch all the room it asked for, though fewer bytes are kept. A '#' in
          // the file would mean that more than the returned count was taken.
          std::fill(at, at + 100, '#');
          text.copy(at, text.size());
          return text.size();
        });
        EXPECT_EQ(size, text.size());
        expected += text;
      } else {
        writer.write_line(text);
        expected += text + "\r\n";
      }
    }
    writer.close();
  }
  EXPECT_EQ(read_bytes(dir / "out"), expected);
}

TEST(TextWriter, MissingDirectoryFailsNamingTheFile) {
  ScratchDirectory dir;
  try {
    // Opening happens in the constructor, so the failure is expected here, before anything is
    // written. FAIL is reached only if nothing was thrown.
    TextWriter writer(dir / "no/such/TOWNS.BBS");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("no/such/TOWNS.BBS: cannot open for writing"),
              std::string::npos)
        << failure.what();
  }
}

// The names directly inside dir, dotted ones included, so that a temporary file left behind shows
// up. They are sorted because a directory is listed in no particular order; symbolic links are
// listed as themselves, even when they lead nowhere.
std::vector<std::string> entries(const ScratchDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacingTextWriter, ReplacesOnlyOnCommitKeepingThePermissionBits) {
  ScratchDirectory dir;
  write_bytes(dir / "TOWNS.BBS", "old");
  ::chmod((dir / "TOWNS.BBS").c_str(), 0640);
  {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    writer.write_line("new");
    // Neither the writer's construction nor a write may touch the target; the new text shows only
    // after commit.
    EXPECT_EQ(read_bytes(dir / "TOWNS.BBS"), "old");
    writer.commit();
  }
  EXPECT_EQ(read_bytes(dir / "TOWNS.BBS"), "new\r\n");
  struct stat status {};
  ASSERT_EQ(::stat((dir / "TOWNS.BBS").c_str(), &status), 0);
  // The mask drops the file type, which st_mode also holds. 0640 differs from the 0644 a new file
  // gets under the usual mask of 022, so a mode that was not carried over would be noticed there.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(dir), std::vector<std::string>{"TOWNS.BBS"});
}

TEST(ReplacingTextWriter, WithoutCommitLeavesTheOldFileAndNoTemporaryFile) {
  ScratchDirectory dir;
  write_bytes(dir / "TOWNS.BBS", "old");
  try {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    // 100,002 bytes with the line end pass the 64 KiB flush point, so the temporary file already
    // has content when the failure comes. Text still in memory would not test that case.
    writer.write_line(std::string(100'000, 'x'));
    throw Failure("failure while writing");
  } catch (const Failure&) {
  }
  EXPECT_EQ(read_bytes(dir / "TOWNS.BBS"), "old");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"TOWNS.BBS"});
}

TEST(ReplacingTextWriter, NewFileGetsUmaskedDefaultMode) {
  ScratchDirectory dir;
  // The mask belongs to the whole process. A known one is set, so that 0666 becomes 0644, and the
  // old one is put back before an ASSERT below can end the test early.
  const mode_t old_mask = ::umask(022);
  {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    // Nothing was written, so the flush returns at once; the commit must still create the file,
    // empty.
    writer.commit();
  }
  ::umask(old_mask);
  struct stat status {};
  ASSERT_EQ(::stat((dir / "TOWNS.BBS").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
  EXPECT_EQ(read_bytes(dir / "TOWNS.BBS"), "");
}

TEST(ReplacingTextWriter, ReadOnlyBulletinIsRefusedAndKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file; the refusal is for other users";
  ScratchDirectory dir;
  write_bytes(dir / "TOWNS.BBS", "old");
  ::chmod((dir / "TOWNS.BBS").c_str(), 0444);
  // Putting another file under a name takes write permission on the directory, not on the old
  // file, so the system alone would not prevent it here. The refusal must come at construction.
  EXPECT_THROW(ReplacingTextWriter(dir / "TOWNS.BBS"), Failure);
  EXPECT_EQ(read_bytes(dir / "TOWNS.BBS"), "old");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"TOWNS.BBS"});
}

TEST(ReplacingTextWriter, SymbolicLinkKeepsPointingAtTheReplacedFile) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir / "real");
  write_bytes(dir / "real/TOWNS.BBS", "old");
  // A relative link is read from the directory that holds it, so this one leads to real/TOWNS.BBS
  // in the scratch directory whatever the working directory is.
  std::filesystem::create_symlink("real/TOWNS.BBS", dir / "TOWNS.BBS");
  {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    writer.write_line("new");
    writer.commit();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "TOWNS.BBS"));
  EXPECT_EQ(read_bytes(dir / "real/TOWNS.BBS"), "new\r\n");
  // Capital letters sort before small ones, hence this order. The listing does not go down into
  // real.
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"TOWNS.BBS", "real"}));
}

TEST(ReplacingTextWriter, DanglingSymbolicLinkIsRefused) {
  ScratchDirectory dir;
  std::filesystem::create_symlink("nowhere/TOWNS.BBS", dir / "TOWNS.BBS");
  try {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("symbolic link to nothing"), std::string::npos);
  }
  EXPECT_EQ(entries(dir), std::vector<std::string>{"TOWNS.BBS"});
}

TEST(ReplacingTextWriter, MissingDirectoryFailsNamingTheTarget) {
  ScratchDirectory dir;
  try {
    ReplacingTextWriter writer(dir / "gone/TOWNS.BBS");
    FAIL();
  } catch (const Failure& failure) {
    // The message must carry the name the caller gave, not that of a temporary file the caller
    // never heard of.
    EXPECT_NE(std::string(failure.what()).find("gone/TOWNS.BBS: cannot create"), std::string::npos)
        << failure.what();
  }
}

// Another program that may write the directory puts a link to a file of its choice where the
// temporary file was: nothing is done to that file, and it never becomes the bulletin.
TEST(ReplacingTextWriter, TemporaryFileSwappedForALinkIsNotPutInPlace) {
  ScratchDirectory dir;
  write_bytes(dir / "TOWNS.BBS", "old");
  // The two files get different modes, so permission bits applied through the link would show:
  // secret would turn from 0600 to 0666.
  write_bytes(dir / "secret", "root only");
  ::chmod((dir / "secret").c_str(), 0600);
  ::chmod((dir / "TOWNS.BBS").c_str(), 0666);
  std::string reason;
  {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    writer.write_line("new");
    const std::string temporary = writer.temporary_path();
    // Unlinking takes away only the name. The writer's file stays open, so its pending line can
    // still be written there, and the swap is a matter of what the name now leads to.
    ASSERT_EQ(::unlink(temporary.c_str()), 0);
    ASSERT_EQ(::symlink((dir / "secret").c_str(), temporary.c_str()), 0);
    // Caught inside the block, so that the link can be looked at while the writer still exists.
    try {
      writer.commit();
    } catch (const Failure& failure) {
      reason = failure.what();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(temporary)) << "another program's link is left to it";
    // Removes the link itself, not the file it names.
    std::filesystem::remove(temporary);
  }
  EXPECT_NE(reason.find("replaced by another program"), std::string::npos) << reason;
  struct stat secret {};
  ASSERT_EQ(::stat((dir / "secret").c_str(), &secret), 0);
  EXPECT_EQ(secret.st_mode & 07777, 0600u);
  EXPECT_EQ(read_bytes(dir / "secret"), "root only");
  EXPECT_EQ(read_bytes(dir / "TOWNS.BBS"), "old");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "TOWNS.BBS"));
}

// A killed run's temporary file is recognised by its name alone and removed; one a live run still
// writes (it holds the file's lock) is left, and so is every other name.
TEST(ReplacingTextWriter, RemovesTheTemporaryFilesOfKilledRunsOnly) {
  ScratchDirectory dir;
  // The first name has the form of a temporary file and is kept only because it is locked below.
  // The others miss the form: five or seven characters after the prefix, characters other than
  // letters and digits, or another beginning.
  const std::vector<std::string> kept = {".marvol-L1ve00", ".marvol-short",    ".marvol-toolong",
                                         ".marvol-a.b-cd", "TOWNS.BBS.Ab12Cd", "marvol-Ab12Cd"};
  for (const std::string& name : kept) write_bytes(dir / name, "kept");
  write_bytes(dir / ".marvol-Ab12Cd", "left by a killed run");
  write_bytes(dir / ".marvol-zz99ZZ", "left by another killed run");
  const int live = ::open((dir / ".marvol-L1ve00").c_str(), O_RDONLY);
  // An flock lock belongs to one opening of the file, so it also conflicts with another opening in
  // this same process, which lets the test play the live run. A failed open is caught here too,
  // since flock refuses -1.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    writer.commit();
  }
  ::close(live);
  std::vector<std::string> expected = kept;
  expected.push_back("TOWNS.BBS");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(dir), expected);
}

TEST(ReplacingTextWriter, TemporaryNamesAreShortAndRecognised) {
  for (const auto& [name, is_temporary] :
       std::vector<std::pair<std::string, bool>>{{".marvol-Ab12Cd", true},
                                                 {".marvol-000000", true},
                                                 {".marvol-Ab12C", false},
                                                 {".marvol-Ab12Cde", false},
                                                 {".marvol-Ab 2Cd", false},
                                                 {"x.marvol-Ab12Cd", false},
                                                 {"TOWNS.BBS.Ab12Cd", false},
                                                 {".BBS.Ab12Cd", false}}) {
    // The form is ".marvol-" at the very start, then exactly six letters or digits; digits alone
    // will do.
    EXPECT_EQ(is_temporary_name(name), is_temporary) << name;
  }
}

// A link anyone able to write the directory could have made is not followed by a run of another
// user (root, say): it would replace whatever file the link names.
TEST(ReplacingTextWriter, SymbolicLinkOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ScratchDirectory dir;
  write_bytes(dir / "precious", "precious");
  std::filesystem::create_symlink(dir / "precious", dir / "TOWNS.BBS");
  // lchown changes the owner of the link; chown would follow it and give away precious instead.
  ASSERT_EQ(::lchown((dir / "TOWNS.BBS").c_str(), 65534, 65534), 0);
  try {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    FAIL() << "followed";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("symbolic link of another user (uid 65534)"),
              std::string::npos)
        << failure.what();
  }
  EXPECT_EQ(read_bytes(dir / "precious"), "precious");
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"TOWNS.BBS", "precious"}));
}

// The same for a link of another user further along: the sysop's own link leads to one in a
// directory the host's account may write.
TEST(ReplacingTextWriter, SymbolicLinkOfAnotherUserAlongTheWayIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  ScratchDirectory dir;
  write_bytes(dir / "precious", "precious");
  std::filesystem::create_directory(dir / "host");
  std::filesystem::create_symlink(dir / "precious", dir / "host/TOWNS.BBS");
  ASSERT_EQ(::lchown((dir / "host/TOWNS.BBS").c_str(), 65534, 65534), 0);
  // Both lead to the same link. The second goes through "." and "..", so those steps must not let
  // the other user's link slip by unchecked.
  for (const char* first_link : {"host/TOWNS.BBS", "./host/../host/TOWNS.BBS"}) {
    SCOPED_TRACE(first_link);
    // On the first pass nothing is there, and remove then returns false without throwing.
    std::filesystem::remove(dir / "TOWNS.BBS");
    std::filesystem::create_symlink(first_link, dir / "TOWNS.BBS");
    try {
      ReplacingTextWriter writer(dir / "TOWNS.BBS");
      FAIL() << "followed";
    } catch (const Failure& failure) {
      // Checked in two parts, the name given first and the offending link's owner after it, so
      // that the spelling of the path between them stays open.
      EXPECT_NE(std::string(failure.what()).find("TOWNS.BBS: leads to "), std::string::npos)
          << failure.what();
      EXPECT_NE(std::string(failure.what()).find(", a symbolic link of another user (uid 65534)"),
                std::string::npos)
          << failure.what();
    }
    EXPECT_EQ(read_bytes(dir / "precious"), "precious");
  }
  // Links of the running user or of root are followed to the end, relative ones from their own
  // directory.
  ASSERT_EQ(::lchown((dir / "host/TOWNS.BBS").c_str(), 0, 0), 0);
  std::filesystem::remove(dir / "host/TOWNS.BBS");
  // From host this leads to precious in the scratch directory; read from the first link's
  // directory it would lead outside. The whole way is now TOWNS.BBS, ./host/../host/TOWNS.BBS,
  // ../precious.
  std::filesystem::create_symlink("../precious", dir / "host/TOWNS.BBS");
  {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    writer.write_line("new");
    writer.commit();
  }
  EXPECT_EQ(read_bytes(dir / "precious"), "new\r\n");
  // Only the file at the end of the chain is replaced; both links stay links.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "TOWNS.BBS"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "host/TOWNS.BBS"));
}

TEST(ReplacingTextWriter, LoopOfSymbolicLinksIsRefused) {
  ScratchDirectory dir;
  std::filesystem::create_symlink("B.BBS", dir / "A.BBS");
  std::filesystem::create_symlink("A.BBS", dir / "B.BBS");
  // Each link names the other, so following them never reaches a file. It must end in a Failure
  // rather than go on for ever.
  EXPECT_THROW(ReplacingTextWriter(dir / "A.BBS"), Failure);
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"A.BBS", "B.BBS"}));
}

}  // namespace
}  // namespace marvol::platform
