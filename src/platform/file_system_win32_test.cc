#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::ScratchDirectory;

TEST(PathKind, TellsWhatStandsAtADosName) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "FILE", "x");
  const std::string base = dir.path().string() + "\\";
  const struct {
    std::string name;
    PathKind kind;
  } cases[] = {
      {base + "FILE", PathKind::kRegularFile},
      {base + "file", PathKind::kRegularFile},  // names are compared without case
      {base, PathKind::kDirectory},
      {base + "MISSING", PathKind::kMissing},
      {base + "FILE\\BELOW", PathKind::kMissing},  // a file where a directory should be
      {base + "MISSING\\BELOW", PathKind::kMissing},
      {"Q:\\NO\\SUCH\\DRIVE\\", PathKind::kMissing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_kind(c.name), c.kind) << c.name;
  }
}

TEST(SameFile, TellsOneFileWhateverItsNamesCaseOrSpelling) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "TOWNS.BBS", "x");
  std::filesystem::create_directory(dir / "SUB");
  const std::string base = dir.path().string() + "\\";
  const struct {
    std::string other;
    bool same;
  } cases[] = {
      {base + "TOWNS.BBS", true},
      {base + "towns.bbs", true},
      {base + "SUB\\..\\TOWNS.BBS", true},
      {base + "SUB/../Towns.BBS", true},
      {base + "MAP.BBS", false},
      {base + "SUB\\TOWNS.BBS", false},
      {base + "MISSING\\TOWNS.BBS", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_file(base + "TOWNS.BBS", c.other), c.same) << c.other;
  }
  // Names compared before either file exists.
  EXPECT_TRUE(same_file(base + "NEW.BBS", base + "new.bbs"));
  EXPECT_FALSE(same_file(base + "NEW.BBS", base + "OLD.BBS"));
}

TEST(DirectoryOf, KeepsTheDosFormsDirectoryPart) {
  const struct {
    std::string path;
    std::string directory;
  } cases[] = {
      {"C:\\BBS\\GEN\\TOWNS.BBS", "C:\\BBS\\GEN\\"},
      {"C:/BBS/TOWNS.BBS", "C:/BBS/"},
      {"C:TOWNS.BBS", "C:"},
      {"TOWNS.BBS", ""},
      {"\\\\HOST\\SHARE\\TOWNS.BBS", "\\\\HOST\\SHARE\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(directory_of(c.path), c.directory) << c.path;
  }
}

// Names are bytes in the console's OEM code page, code page 437 here: byte 0x82 is e with an
// acute accent. Taken in the ANSI code page instead it would be a low quotation mark, and the
// sysop's accented directory would not be found.
TEST(Names, CodePage437LettersReachTheSystemAsTheirCharacters) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() / L"G\u00e9n\u00e9ral");
  const std::string users = dir.path().string() + "\\G\x82n\x82ral\\USERS.DAT";
  {
    File file(users, OpenMode::kWriteEmpty);
    file.write_at(0, "abc", 3);
  }
  EXPECT_EQ(std::filesystem::file_size(dir.path() / L"G\u00e9n\u00e9ral" / L"USERS.DAT"), 3u);
  EXPECT_EQ(path_kind(users), PathKind::kRegularFile);
  delete_file(users);
  EXPECT_EQ(path_kind(users), PathKind::kMissing);
}

TEST(DeleteFile, MissingFileIsAFailureNamingIt) {
  ScratchDirectory dir;
  try {
    delete_file(dir / "CITY.DAT");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("CITY.DAT: cannot delete: "), std::string::npos)
        << failure.what();
  }
}

}  // namespace
}  // namespace marvol::platform
