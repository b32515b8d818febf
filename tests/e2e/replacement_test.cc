// How a run puts its new bulletin in place of the old one: owner, group and permission bits of
// the old file, a temporary file with a short name of its own, and the temporary files of killed
// runs removed.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

void set_up(const ScratchDirectory& dir, const std::string& bulletin_base_name) {
  write_file(dir / "MARVOL.CFG", configuration_text("", bulletin_base_name, "0"));
  write_file(dir / "USERS.DAT", users_file({{.city = "Oakdale", .telephone = "919-555-0100"}}));
}

struct Ownership {
  const char* name;
  mode_t old_mode;
  uid_t owner;
  gid_t group;
  mode_t new_mode;
};

class OwnershipTest : public testing::TestWithParam<Ownership> {};

TEST_P(OwnershipTest, RunAsRootKeepsTheHostsOwnershipAndNoSetIdBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "a bulletin of another user needs a run as root";
  const Ownership& c = GetParam();
  ScratchDirectory dir;
  set_up(dir, "TOWNS");
  write_file(dir / "TOWNS.BBS", "an earlier bulletin\r\n");
  ASSERT_EQ(::chown((dir / "TOWNS.BBS").c_str(), c.owner, c.group), 0);
  ASSERT_EQ(::chmod((dir / "TOWNS.BBS").c_str(), c.old_mode), 0);

  const RunResult run = run_marvol(dir.path());

  ASSERT_EQ(run.exit_status, 0) << run.err;
  struct stat status {};
  ASSERT_EQ(::lstat((dir / "TOWNS.BBS").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_uid, c.owner);
  EXPECT_EQ(status.st_gid, c.group);
  EXPECT_EQ(status.st_mode & 07777, c.new_mode);
  EXPECT_NE(read_file(dir / "TOWNS.BBS").find("Oakdale, NC"), std::string::npos);
}

// 65534 is the host's usual account (nobody, nogroup).
INSTANTIATE_TEST_SUITE_P(Replacement, OwnershipTest,
                         testing::Values(Ownership{"HostsBulletin", 0640, 65534, 65534, 0640},
                                         Ownership{"SetUserAndGroupId", 06755, 65534, 65534, 0755},
                                         Ownership{"StickyAndSetUserId", 05666, 65534, 0, 0666}),
                         [](const auto& test) { return std::string(test.param.name); });

// A bulletin another account left, the running account (the host's, 65534) unable to write it.
struct LeftByAnotherAccount {
  const char* name;
  mode_t bulletin_mode;   // the bulletin is root's
  uid_t directory_owner;  // of the bulletin's directory, whose group is nogroup (65534)
  mode_t directory_mode;
  const char* refused;  // a part of the reason; "" where the new bulletin is put in place
};

class LeftByAnotherAccountTest : public testing::TestWithParam<LeftByAnotherAccount> {};

TEST_P(LeftByAnotherAccountTest, IsReplacedOrRefusedNamingItsOwner) {
  const std::string setpriv = find_on_path("setpriv");
  if (::geteuid() != 0 || setpriv.empty()) {
    GTEST_SKIP() << "needs root, and setpriv to run as the host's account";
  }
  const LeftByAnotherAccount& c = GetParam();
  ScratchDirectory scratch;
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  const ProgramCopy marvol = copy_for_another_account(marvol_program(), scratch.path());
  if (marvol.path.empty()) GTEST_SKIP() << marvol.skip_reason;
  const fs::path work = scratch / "bbs";
  const fs::path gen = scratch / "gen";
  fs::create_directory(work);
  fs::create_directory(gen);
  write_file(work / "MARVOL.CFG", configuration_text("", (gen / "TOWNS").string(), "0"));
  write_file(work / "USERS.DAT", users_file({{.city = "Oakdale", .telephone = "919-555-0100"}}));
  for (const fs::path& path : {work, work / "MARVOL.CFG", work / "USERS.DAT"}) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
  }
  ASSERT_EQ(::chown(gen.c_str(), c.directory_owner, 65534), 0);
  ASSERT_EQ(::chmod(gen.c_str(), c.directory_mode), 0);
  // What a test run as root, by the README's set-up, leaves.
  write_file(gen / "TOWNS.BBS", "root's bulletin\r\n");
  ASSERT_EQ(::chmod((gen / "TOWNS.BBS").c_str(), c.bulletin_mode), 0);

  const RunResult run = run_program(
      setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--", marvol.path, "--quiet"},
      work);

  struct stat status {};
  ASSERT_EQ(::lstat((gen / "TOWNS.BBS").c_str(), &status), 0);
  if (std::string(c.refused).empty()) {
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(read_file(gen / "TOWNS.BBS").find("Oakdale, NC"), std::string::npos);
    // The account's own now, so the next night's run replaces it in place of root's.
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_mode & 07777, c.bulletin_mode);
  } else {
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find(c.refused), std::string::npos) << run.err;
    EXPECT_EQ(read_file(gen / "TOWNS.BBS"), "root's bulletin\r\n");
    EXPECT_EQ(status.st_uid, 0u);
  }
  EXPECT_EQ(directory_entries(gen), std::vector<std::string>{"TOWNS.BBS"});
}

INSTANTIATE_TEST_SUITE_P(
    Replacement, LeftByAnotherAccountTest,
    testing::Values(
        // The file itself is never written: the new one is renamed over it.
        LeftByAnotherAccount{"RootsInTheAccountsDirectory", 0644, 65534, 0755, ""},
        LeftByAnotherAccount{"RootsInADirectoryNotTheAccounts", 0644, 0, 0775,
                             "gen/TOWNS.BBS: cannot open for writing: Permission denied; it "
                             "belongs to uid 0 (root), and uid 65534 (nobody), which runs "
                             "marvol, may not write it (a run as root leaves its files so): give "
                             "it to the account that runs marvol (as root: chown nobody "},
        // A bulletin made read-only on purpose stays, whoever's directory it is in.
        LeftByAnotherAccount{"MadeReadOnly", 0444, 65534, 0755,
                             "gen/TOWNS.BBS: is read-only (mode 0444), so it is not replaced; "
                             "make it writable (chmod u+w "}),
    [](const auto& test) { return std::string(test.param.name); });

// The longest name a directory entry may have (255 bytes) with ".BBS" appended to the base name:
// the temporary file's name does not grow with it.
TEST(Replacement, LongestLegalBulletinNameWorks) {
  ScratchDirectory dir;
  const std::string base(255 - 4, 'B');
  set_up(dir, base);

  const RunResult run = run_marvol(dir.path());

  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(read_file(dir / (base + ".BBS")).find("Oakdale, NC"), std::string::npos);
  EXPECT_EQ(directory_entries(dir.path()),
            (std::vector<std::string>{base + ".BBS", "MARVOL.CFG", "USERS.DAT"}));
}

// A run killed outright (SIGKILL) cannot remove its temporary file; the next run does, even one
// that fails before its bulletin, and leaves the sysop's files that only look alike.
TEST(Replacement, NextRunRemovesATemporaryFileOfAKilledRun) {
  for (const bool next_run_fails : {false, true}) {
    SCOPED_TRACE(next_run_fails ? "the next run fails in the survey" : "the next run succeeds");
    ScratchDirectory dir;
    fs::create_directory(dir / "gen");
    set_up(dir, "gen/TOWNS");
    if (next_run_fails) {
      // An excluded value that cannot be taken fails as the survey screens its first user.
      write_file(dir / "MARVOL.CFG", configuration_text("", "gen/TOWNS", "1D400"));
    }
    write_file(dir / "gen/.marvol-Kx81qZ", std::string(100000, 'x'));
    write_file(dir / "gen/TOWNS.BBS.backup", "the sysop's copy");

    const RunResult run = run_marvol(dir.path());

    ASSERT_EQ(run.exit_status, next_run_fails ? 1 : 0) << run.err;
    std::vector<std::string> expected = {"TOWNS.BBS", "TOWNS.BBS.backup"};
    if (next_run_fails) expected = {"TOWNS.BBS.backup"};
    EXPECT_EQ(directory_entries(dir / "gen"), expected);
  }
}

}  // namespace
}  // namespace marvol::e2e
