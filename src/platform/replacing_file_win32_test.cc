/*
 * Drives whole replacements through ReplacingTextWriter on real Windows files and checks two
 * things afterwards: which contents the target has, and which names remain in the directory. The
 * refusals are provoked with file attributes and with a second open handle, and the cleanup of
 * left temporaries with files made by hand beside a writer that is still open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/replacing_file.h"
#include "platform/testing/scratch.h"
#include "platform/text_writer.h"
#include "platform/win32_support.h"

namespace marvol::platform {
namespace {

using testing::ScratchDirectory;

// Sorted because directory_iterator promises no order, so that tests can compare whole lists.
std::vector<std::string> names_in(const ScratchDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Gives "" on success, otherwise the Failure's text. The writer lives inside the try block, so it
// is already destroyed when the reason is returned, and callers can check at once that its
// temporary file is gone.
std::string failure_of_writing(const std::string& target, const std::string& text) {
  try {
    ReplacingTextWriter writer(target);
    writer.write(text);
    writer.commit();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

TEST(ReplacingFile, ReplacesOnlyOnCommitAndLeavesNoTemporaryFile) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "TOWNS.BBS", "old");
  {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    writer.write("new bulletin");
    // Until commit() the text goes to the temporary file alone, so the target still reads as
    // before.
    EXPECT_EQ(testing::read_bytes(dir / "TOWNS.BBS"), "old");
    EXPECT_TRUE(
        is_temporary_name(std::filesystem::path(writer.temporary_path()).filename().string()))
        << writer.temporary_path();
    writer.commit();
  }
  EXPECT_EQ(testing::read_bytes(dir / "TOWNS.BBS"), "new bulletin");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"TOWNS.BBS"});

  // With no old file there are no attributes to take over, and the rename simply creates the name.
  EXPECT_EQ(failure_of_writing(dir / "NEW.BBS", "first"), "");
  EXPECT_EQ(testing::read_bytes(dir / "NEW.BBS"), "first");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"NEW.BBS", "TOWNS.BBS"}));
}

TEST(ReplacingFile, HiddenBulletinStaysHidden) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "TOWNS.BBS", "old");
  const std::wstring name = wide_name(dir / "TOWNS.BBS");
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(failure_of_writing(dir / "TOWNS.BBS", "new"), "");
  EXPECT_EQ(testing::read_bytes(dir / "TOWNS.BBS"), "new");
  // The rename brings in a different file with its own attributes; hidden survives only because
  // commit() copies it to the temporary file first.
  EXPECT_NE(GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(ReplacingFile, WithoutCommitTheOldFileStaysAndNoTemporaryFile) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "TOWNS.BBS", "old");
  {
    ReplacingTextWriter writer(dir / "TOWNS.BBS");
    // The scope ends without commit(), so destruction has to discard what was written.
    writer.write(std::string(200'000, 'x'));
  }
  EXPECT_EQ(testing::read_bytes(dir / "TOWNS.BBS"), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"TOWNS.BBS"});
}

TEST(ReplacingFile, ReadOnlyBulletinIsRefusedAndKept) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "TOWNS.BBS", "old");
  const std::wstring name = wide_name(dir / "TOWNS.BBS");
  ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string reason = failure_of_writing(dir / "TOWNS.BBS", "new");
  // Cleared again because a plain delete of a read-only file fails on Windows, which would hinder
  // cleaning up.
  SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
  // This reason comes from resolve_target(), which runs before any temporary file is created.
  EXPECT_NE(reason.find("TOWNS.BBS: cannot open for writing"), std::string::npos) << reason;
  EXPECT_EQ(testing::read_bytes(dir / "TOWNS.BBS"), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"TOWNS.BBS"});
}

// A caller's download or the host's display has the bulletin open without letting it be
// deleted: the replacement fails with its reason, and the earlier bulletin stays whole.
TEST(ReplacingFile, BulletinHeldOpenByAReaderIsKeptWholeAndNoTemporaryFileStays) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "TOWNS.BBS", "old");
  // Sharing reading but not deletion lets the replacement start and write its text; only the final
  // MoveFileExW fails.
  HANDLE reader = CreateFileW(wide_name(dir / "TOWNS.BBS").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const std::string reason = failure_of_writing(dir / "TOWNS.BBS", "new");
  CloseHandle(reader);
  EXPECT_NE(reason.find("TOWNS.BBS: cannot replace: "), std::string::npos) << reason;
  EXPECT_EQ(testing::read_bytes(dir / "TOWNS.BBS"), "old");
  // put_in_place() closes the temporary file before the rename, so after this failure it has to be
  // deleted by its path.
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"TOWNS.BBS"});
}

TEST(ReplacingFile, KilledRunsTemporaryFilesGoAndALiveRunsStays) {
  ScratchDirectory dir;
  // "Killed" has the six letters a temporary name needs and nobody holds a lock on the file, so it
  // counts as left behind.
  testing::write_bytes(dir / ".marvol-Killed", "left by a killed run");
  // "other" has five letters, so is_temporary_name() rejects it although the prefix matches.
  testing::write_bytes(dir / ".marvol-other", "not one of ours: a name of another length");
  // An optional, so that the writer stays open across the next replacement and can be destroyed at
  // a chosen point.
  std::optional<ReplacingTextWriter> live(std::in_place, dir / "OTHER.BBS");
  const std::string live_name = std::filesystem::path(live->temporary_path()).filename().string();
  // The cleanup that starts this replacement comes upon the live temporary file and must pass over
  // it.
  EXPECT_EQ(failure_of_writing(dir / "TOWNS.BBS", "new"), "");
  std::vector<std::string> expected{".marvol-other", live_name, "TOWNS.BBS"};
  // The live name ends in random characters, so its place relative to ".marvol-other" differs from
  // run to run.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir), expected);
  // The live writer must still be able to finish after another replacement has cleaned the
  // directory.
  live->commit();
  live.reset();
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{".marvol-other", "OTHER.BBS", "TOWNS.BBS"}));
}

}  // namespace
}  // namespace marvol::platform
