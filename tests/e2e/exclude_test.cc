// --exclude-level from the built program: the levels it names are left out beside line 4's on
// every host that keeps levels; ENiGMA½ keeps none.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "hosts/enigma.h"
#include "hosts/enigma_database.h"
#include "hosts/synchronet.h"
#include "hosts/testing/host_files.h"
#include "hosts/wwiv.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

struct LevelHost {
  const char* host;
  const char* users_file;
  std::vector<std::string> run_options;  // besides --host
};

const LevelHost kHosts[] = {{"native", "USERS.DAT", {}},
                            {"synchronet", "user.tab", {}},
                            {"synchronet", "user.dat", {}},
                            {"wwiv", "user.lst", {}},
                            {"mystic", "users.dat", {"--mystic-version", "1.10"}}};

// "2000 users read, 1931 counted, ..." of the run's summary line: the users counted.
long counted(const RunResult& run) {
  const std::size_t at = run.out.find(" users read, ");
  EXPECT_NE(at, std::string::npos) << run.out << run.err;
  return at == std::string::npos ? -1 : std::stol(run.out.substr(at + 13));
}

TEST(ExcludeLevel, LeavesOutItsLevelsBesideLine4s) {
  for (const LevelHost& host : kHosts) {
    SCOPED_TRACE(std::string(host.host) + " " + host.users_file);
    ScratchDirectory dir;
    fs::create_directory(dir / "bbs");
    std::vector<std::string> make = {"--host",   host.host,
                                     "--users",  "500",
                                     "--output", (dir / "bbs" / host.users_file).string()};
    if (std::string(host.users_file) == "user.dat") make.push_back("--user-dat");
    ASSERT_EQ(run_program(make_users_program(), make, dir.path()).exit_status, 0);
    write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", "0"));
    const auto run = [&](std::vector<std::string> more) {
      std::vector<std::string> args = {"--host", host.host};
      args.insert(args.end(), host.run_options.begin(), host.run_options.end());
      args.insert(args.end(), more.begin(), more.end());
      const RunResult result = run_program(marvol_program(), args, dir.path());
      EXPECT_EQ(result.exit_status, 0) << result.err;
      return counted(result);
    };
    const long all = run({});
    const long without_10 = run({"--exclude-level", "10"});
    const long without_10_20 = run({"--exclude-level", "10", "--exclude-level=20"});
    EXPECT_LT(without_10, all);
    EXPECT_LT(without_10_20, without_10);
    EXPECT_GT(without_10_20, 0);
    // A level no user has changes nothing.
    EXPECT_EQ(run({"--exclude-level", "7"}), all);
  }
}

TEST(ExcludeLevel, IsABadCommandLineForAHostWithoutLevels) {
  ScratchDirectory dir;
  const RunResult run =
      run_program(marvol_program(), {"--host", "enigma", "--exclude-level", "90"}, dir.path());
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.err.find("the enigma host keeps none"), std::string::npos) << run.err;
  EXPECT_EQ(run_program(marvol_program(), {"--exclude-level", "-1"}, dir.path()).exit_status, 2);
  EXPECT_TRUE(directory_entries(dir.path()).empty());
}

// ENiGMA½ keeps no levels: its sysops are the members of its group sysops.
TEST(ExcludeGroup, LeavesOutTheMembersOfAnEnigmaGroup) {
  if (!survey::enigma_readable()) GTEST_SKIP() << "built without SQLite";
  ScratchDirectory dir;
  fs::create_directory(dir / "db");
  ASSERT_EQ(run_program(make_users_program(),
                        {"--host", "enigma", "--users", "300", "--output",
                         (dir / "db/user.sqlite3").string()},
                        dir.path())
                .exit_status,
            0);
  write_file(dir / "MARVOL.CFG", configuration_text("db/", "TOWNS", "0"));
  const auto run = [&](std::vector<std::string> more) {
    more.insert(more.begin(), {"--host", "enigma"});
    const RunResult result = run_program(marvol_program(), more, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return counted(result);
  };
  const long all = run({});
  // make-users puts the sysop, user 1, in sysops.
  EXPECT_EQ(run({"--exclude-group", "sysops"}), all - 1);
  EXPECT_EQ(run({"--exclude-group=nobody"}), all);
  EXPECT_EQ(run({"--exclude-group", "users"}), 0);
  const RunResult other =
      run_program(marvol_program(), {"--host", "wwiv", "--exclude-group", "sysops"}, dir.path());
  EXPECT_EQ(other.exit_status, 2);
}

// --exclude-user leaves a user out by the name his host keeps (alias, handle), in any case.
TEST(ExcludeUser, LeavesOutUsersByTheirNameOnEveryHostThatKeepsOne) {
  std::vector<survey::HostUser> users;
  for (const auto& [alias, town] : {std::pair{"SysopJoe", "Austin"}, std::pair{"Caller2", "Austin"},
                                    std::pair{"Other3", "Dallas"}}) {
    users.push_back({.number = users.size() + 1,
                     .alias = alias,
                     .location = std::string(town) + ", TX",
                     .city = town,
                     .state = "TX",
                     .country = "USA",
                     .level = 20,
                     .calls = 1});
  }
  // Each host's file written by its own encoder.
  const auto records = [&users](const survey::HostFile& file) {
    std::string bytes(file.leading_records * file.record_length, '\0');
    for (const survey::HostUser& user : users) {
      std::string record(file.record_length, '\0');
      file.encode(user, record.data());
      bytes += record;
    }
    return bytes;
  };
  struct Named {
    const char* host;
    const char* file;
    std::function<void(const fs::path&)> write;
  };
  const Named kNamed[] = {
      {"synchronet", "user.tab",
       [&](const fs::path& path) { write_file(path, records(survey::kSynchronetHost.files[0])); }},
      {"synchronet", "user.dat",
       [&](const fs::path& path) { write_file(path, records(survey::kSynchronetHost.files[1])); }},
      {"wwiv", "user.lst",
       [&](const fs::path& path) { write_file(path, records(survey::kWwivHost.files[0])); }},
      {"enigma", "user.sqlite3",
       [&](const fs::path& path) {
         std::vector<survey::EnigmaRow> rows;
         rows.reserve(users.size());
         for (const survey::HostUser& user : users) rows.push_back(*survey::enigma_row(user));
         survey::testing::write_enigma_database(path.string(), rows);
       }},
  };
  for (const Named& named : kNamed) {
    if (std::string(named.host) == "enigma" && !survey::enigma_readable()) continue;
    SCOPED_TRACE(std::string(named.host) + " " + named.file);
    ScratchDirectory dir;
    fs::create_directory(dir / "bbs");
    named.write(dir / "bbs" / named.file);
    write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", "0"));
    const auto run = [&](std::vector<std::string> more) {
      more.insert(more.begin(), {"--host", named.host});
      const RunResult result = run_program(marvol_program(), more, dir.path());
      EXPECT_EQ(result.exit_status, 0) << result.err;
      return counted(result);
    };
    EXPECT_EQ(run({}), 3);
    EXPECT_EQ(run({"--exclude-user", "sysopjoe"}), 2);
    EXPECT_EQ(run({"--exclude-user", "Caller2", "--exclude-user=OTHER3"}), 1);
    EXPECT_EQ(run({"--exclude-user", "Sysop"}), 3) << "a part of a name is not the name";
  }
  // marvol reads no name from the native USERS.DAT or from Mystic's users.dat.
  ScratchDirectory dir;
  for (const char* host : {"native", "mystic"}) {
    EXPECT_EQ(run_program(marvol_program(), {"--host", host, "--exclude-user", "x"}, dir.path())
                  .exit_status,
              2);
  }
}

}  // namespace
}  // namespace marvol::e2e
