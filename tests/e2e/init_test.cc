// marvol --init from the built program: the MARVOL.CFG it writes for each host, which a run then
// takes, the next steps it prints, and the one it never replaces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "hosts/enigma_database.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

struct InitHost {
  const char* host;
  const char* users_file;
  const char* usual_users_directory;  // line 2 of the example
  const char* line_4;
};

const InitHost kHosts[] = {{"native", "USERS.DAT", "/srv/bbs/main/", "0"},
                           {"synchronet", "user.tab", "/sbbs/data/user/", "90"},
                           {"wwiv", "user.lst", "/srv/wwiv/data/", "255"},
                           {"enigma", "user.sqlite3", "/srv/enigma/db/", "0"},
                           {"mystic", "users.dat", "/mystic/data/", "255"}};

std::vector<std::string> host_args(const InitHost& host, std::vector<std::string> more) {
  if (std::string(host.host) != "native") more.insert(more.begin(), {"--host", host.host});
  return more;
}

TEST(Init, WritesFiveCrLfLinesThatARunTakes) {
  for (const InitHost& host : kHosts) {
    if (std::string(host.host) == "enigma" && !survey::enigma_readable()) continue;
    SCOPED_TRACE(host.host);
    ScratchDirectory dir;
    fs::create_directories(dir / "board/users");
    ASSERT_EQ(run_program(make_users_program(),
                          host_args(host, {"--users", "60", "--output",
                                           (dir / "board/users" / host.users_file).string()}),
                          dir.path())
                  .exit_status,
              0);
    fs::create_directory(dir / "work");
    const std::string users = (dir / "board/users").string();  // without its "/"
    const RunResult init = run_program(
        marvol_program(),
        host_args(host, {"--init", "--users-dir", users, "--bulletin", "../board/TOWNS"}),
        dir / "work");
    ASSERT_EQ(init.exit_status, 0) << init.err;
    const std::string expected_host =
        std::string(host.host) == "native" ? "" : " --host " + std::string(host.host);
    EXPECT_EQ(read_file(dir / "work/MARVOL.CFG"),
              "marvol settings for" + expected_host + " (lines 1 and 5 are not read)\r\n" + users +
                  "/\r\n../board/TOWNS\r\n" + host.line_4 + "\r\nend\r\n");
    // The next steps: the owner of the users directory, the first run, the crontab line.
    const std::string work = fs::canonical(dir / "work").string();
    EXPECT_NE(init.out.find("chown -R "), std::string::npos) << init.out;
    EXPECT_NE(init.out.find(" " + work + "\n"), std::string::npos) << init.out;
    if (::getuid() == 0) {
      EXPECT_NE(init.out.find("chown -R root " + work), std::string::npos) << init.out;
    }
    EXPECT_NE(init.out.find("30 4 * * * cd " + work + " && "), std::string::npos) << init.out;
    EXPECT_NE(init.out.find(" --host " + std::string(host.host) + " --quiet --log " + work +
                            "/marvol.log --map ../board/MAP\n"),
              std::string::npos)
        << init.out;
    // A run takes it as written.
    // (A Mystic board keeps mystic.dat above its data path, which says the version; here, none.)
    const RunResult run =
        run_program(marvol_program(),
                    host_args(host, std::string(host.host) == "mystic"
                                        ? std::vector<std::string>{"--mystic-version", "1.10"}
                                        : std::vector<std::string>{}),
                    dir / "work");
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.out.find("60 users read"), std::string::npos) << run.out;
    // A second --init leaves the first one's file as it is.
    const std::string written = read_file(dir / "work/MARVOL.CFG");
    const RunResult again = run_program(marvol_program(), {"--init"}, dir / "work");
    EXPECT_EQ(again.exit_status, 1);
    EXPECT_NE(again.err.find("MARVOL.CFG: is there already"), std::string::npos) << again.err;
    EXPECT_EQ(read_file(dir / "work/MARVOL.CFG"), written);
  }
}

TEST(Init, WithoutPathsWritesTheHostsUsualOnes) {
  for (const InitHost& host : kHosts) {
    SCOPED_TRACE(host.host);
    ScratchDirectory dir;
    const RunResult init = run_program(marvol_program(), host_args(host, {"--init"}), dir.path());
    ASSERT_EQ(init.exit_status, 0) << init.err;
    const std::string text = read_file(dir / "MARVOL.CFG");
    EXPECT_NE(text.find("\r\n" + std::string(host.usual_users_directory) + "\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 5);
    // Where the users directory is not there yet, the account is left for the sysop to fill in.
    EXPECT_NE(init.out.find("chown -R ACCOUNT "), std::string::npos) << init.out;
  }
}

TEST(Init, TakesNoRunOptionAndRefusesALinkToNothing) {
  ScratchDirectory dir;
  const RunResult mixed = run_program(marvol_program(), {"--init", "--stamp"}, dir.path());
  EXPECT_EQ(mixed.exit_status, 2);
  const RunResult alone = run_program(marvol_program(), {"--users-dir", "x/"}, dir.path());
  EXPECT_EQ(alone.exit_status, 2);
  fs::create_symlink("elsewhere.cfg", dir / "MARVOL.CFG");
  const RunResult linked = run_program(marvol_program(), {"--init"}, dir.path());
  EXPECT_EQ(linked.exit_status, 1) << linked.err;
  EXPECT_FALSE(fs::exists(dir / "elsewhere.cfg"));
  EXPECT_EQ(directory_entries(dir.path()), (std::vector<std::string>{"MARVOL.CFG"}));
}

}  // namespace
}  // namespace marvol::e2e
