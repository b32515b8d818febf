/*
 * Fills a fresh scratch directory with chosen names, asks dos_name() for a path in it and checks
 * the path or the failure that comes back. A single name differing only in case is returned in
 * place of the wanted one, an exact match wins, and with no match the path comes back as given.
 * Several variants with no exact match, or a directory that cannot be listed, raise Failure
 * instead.
 */
#include "platform/dos_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::platform {
namespace {

using testing::ScratchDirectory;

TEST(DosName, FindsTheOneNameThatDiffersOnlyInCase) {
  const struct {
    const char* name;
    std::vector<std::string>
        files;  // made in the directory; a name ending in "@" is a dangling link
    const char* wanted;
    const char* found;
  } cases[] = {
      {"ExactName", {"USERS.DAT", "users.dat"}, "USERS.DAT", "USERS.DAT"},
      {"LowerCase", {"users.dat"}, "USERS.DAT", "users.dat"},
      {"MixedCase", {"Users.Dat", "OTHER.DAT"}, "USERS.DAT", "Users.Dat"},
      {"NoneAtAll", {"USERS.BAK"}, "USERS.DAT", "USERS.DAT"},
      {"LongerName", {"users.data"}, "USERS.DAT", "USERS.DAT"},
      {"DanglingLinkHasTheExactName", {"USERS.DAT@", "users.dat"}, "USERS.DAT", "USERS.DAT"},
      {"DanglingLinkIsTheVariant", {"users.dat@"}, "USERS.DAT", "users.dat"},
      {"DirectoryIsTheVariant", {"marvol.cfg/"}, "MARVOL.CFG", "marvol.cfg"},
      {"OnlyLettersFold", {"users_dat"}, "USERS-DAT", "USERS-DAT"},
      {"PrefixFromTheConfiguration", {"hostusers.dat"}, "HOSTUSERS.DAT", "hostusers.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    for (std::string file : c.files) {
      if (file.ends_with("@")) {
        // The mark is dropped first: "users.dat@" becomes a link named users.dat whose target does
        // not exist.
        file.pop_back();
        ASSERT_EQ(::symlink("nowhere", (dir / file).c_str()), 0);
      } else if (file.ends_with("/")) {
        ASSERT_EQ(::mkdir((dir / file).c_str(), 0700), 0);
      } else {
        testing::write_bytes(dir / file, "x");
      }
    }
    EXPECT_EQ(dos_name(dir / c.wanted), dir / c.found);
  }
}

TEST(DosName, TwoOrMoreVariantsFailNamingThemAll) {
  ScratchDirectory dir;
  // None of the three is an exact match, so no name wins. They are made in another order than the
  // reason lists them: byte order puts 'USERS.dat' before 'Users.dat' because 'S' sorts before
  // 's'.
  for (const char* file : {"users.dat", "Users.dat", "USERS.dat"})
    testing::write_bytes(dir / file, "");
  try {
    dos_name(dir / "USERS.DAT");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              dir / "USERS.DAT" +
                  ": not found under that name, and 3 names in its directory differ from it only "
                  "in case: 'USERS.dat', 'Users.dat', 'users.dat'; rename or remove all but one");
  }
}

TEST(DosName, ControlBytesOfTheNamesAreEscapedInTheReason) {
  ScratchDirectory dir;
  for (const char* file : {"t\x1b[2Jusers.dat", "T\x1b[2JUSERS.dat"}) {
    testing::write_bytes(dir / file, "");
  }
  try {
    dos_name(dir / "T\x1b[2JUSERS.DAT");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    const std::string reason = failure.what();
    // The doubled backslash matches the four visible characters \x1b, not the ESC byte the names
    // hold.
    EXPECT_NE(reason.find("'T\\x1b[2JUSERS.dat', 't\\x1b[2Jusers.dat'"), std::string::npos)
        << reason;
  }
}

TEST(DosName, MissingDirectoryGivesThePathUnchanged) {
  ScratchDirectory dir;
  testing::write_bytes(dir / "file", "");
  EXPECT_EQ(dos_name(dir / "nowhere/USERS.DAT"), dir / "nowhere/USERS.DAT");
  // Here the parent exists but is a regular file, which must give the same result.
  EXPECT_EQ(dos_name(dir / "file/USERS.DAT"), dir / "file/USERS.DAT");
}

TEST(DosName, UnreadableDirectoryFailsWithTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  ScratchDirectory dir;
  // Mode 0300 lets the owner enter and write the directory but not list it, so looking for
  // variants fails.
  ASSERT_EQ(::mkdir((dir / "host").c_str(), 0300), 0);
  EXPECT_THROW(dos_name(dir / "host/USERS.DAT"), Failure);
  ::chmod((dir / "host").c_str(), 0700);
}

}  // namespace
}  // namespace marvol::platform
