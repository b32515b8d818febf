// make-users, run the way a sysop might run it: in a directory that already holds a users file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace marvol::e2e {
namespace {

// Runs make-users in scratch directories to check when it replaces a file, what it answers to
// incomplete or wrong arguments, and that a refusal leaves the directory as it was. An existing
// USERS.DAT with this text stands for data that must survive unless --force is given. The last
// test also runs marvol, to compare the layout of both programs' help.
constexpr const char* kRealUsers = "the host's real users file";

TEST(MakeUsers, NeverReplacesAFileWithoutForce) {
  ScratchDirectory dir;
  write_file(dir / "USERS.DAT", kRealUsers);
  const RunResult run =
      run_program(make_users_program(), {"--users", "10", "--output", "USERS.DAT"}, dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "make-users: USERS.DAT: already exists; make-users replaces a file only when given "
            "--force\n");
  EXPECT_EQ(read_file(dir / "USERS.DAT"), kRealUsers);
  // Nothing else may be left either, such as a partly written new file.
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"USERS.DAT"});
}

TEST(MakeUsers, ForceReplacesTheFile) {
  ScratchDirectory dir;
  write_file(dir / "USERS.DAT", kRealUsers);
  const RunResult run = run_program(make_users_program(),
                                    {"--force", "--users", "10", "--output=USERS.DAT"}, dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // Ten users at 1024 bytes each make 10240 bytes, far more than the old text, so the size alone
  // shows the replacement.
  EXPECT_EQ(read_file(dir / "USERS.DAT").size(), 10u * 1024u);
}

TEST(MakeUsers, DanglingLinkAtTheOutputIsNotFollowedWithoutForce) {
  ScratchDirectory dir;
  // std::filesystem::exists follows links and reports false for this one. A check of that kind
  // would take the name for free and create the file called elsewhere.
  std::filesystem::create_symlink(dir / "elsewhere", dir / "USERS.DAT");
  const RunResult run =
      run_program(make_users_program(), {"--users", "1", "--output", "USERS.DAT"}, dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("make-users: USERS.DAT: "), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

// The two parts are searched for, not compared whole, and an empty part matches any output.
struct CommandLine {
  const char* name;
  std::vector<std::string> args;
  int exit_status;
  const char* out_part;
  const char* err_part;
};

class MakeUsersCommandLine : public testing::TestWithParam<CommandLine> {};

TEST_P(MakeUsersCommandLine, WritesNoFile) {
  ScratchDirectory dir;
  const RunResult run = run_program(make_users_program(), GetParam().args, dir.path());
  // Status 2 marks a command line that cannot be used, as distinct from the 1 given when a file
  // may not be replaced.
  EXPECT_EQ(run.exit_status, GetParam().exit_status);
  EXPECT_NE(run.out.find(GetParam().out_part), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(GetParam().err_part), std::string::npos) << run.err;
  // The directory starts out empty, so even a file named by a valid --output beside a bad value
  // would show.
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, MakeUsersCommandLine,
    testing::Values(CommandLine{"NoArguments", {}, 2, "", "is never guessed\nusage: make-users"},
                    CommandLine{"NoOutput", {"--users", "5"}, 2, "", "--output PATH is needed"},
                    CommandLine{"Version", {"--version"}, 0, "make-users 2.0.0\n", ""},
                    CommandLine{"ShortHelp", {"-h"}, 0, "Manual page: make-users(1)", ""},
                    CommandLine{
                        "BadValue", {"--users", "ten", "--output", "U.DAT"}, 2, "", "not 'ten'"}),
    [](const auto& test) { return std::string(test.param.name); });

// Both programs' help fits an 80-column terminal and ends naming the manual page and the
// installed example configuration.
TEST(Help, EveryLineFitsEightyColumnsAndTheEndNamesManualPageAndExample) {
  const struct {
    std::string program;
    const char* page;
  } programs[] = {{marvol_program(), "marvol(1)"}, {make_users_program(), "make-users(1)"}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    ScratchDirectory dir;
    const RunResult run = run_program(p.program, {"--help"}, dir.path());
    ASSERT_EQ(run.exit_status, 0);
    std::size_t start = 0;
    // start moves to just past each line end, so end - start is the line's length without it.
    for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 80u) << run.out.substr(start, end - start);
    }
    // For "ab\ncd\n" start goes 0, 3, 6 and meets the size; without the last line end it would
    // stop at 3.
    EXPECT_EQ(start, run.out.size()) << "no line end after the last line";
    const std::string ending =
        std::string("\nManual page: ") + p.page + "\nExample configuration: /";
    const std::size_t at = run.out.rfind(ending);
    ASSERT_NE(at, std::string::npos) << run.out;
    // The next line end after the ending is the last character of the output, so the path is on
    // the final line and nothing follows it.
    EXPECT_EQ(run.out.find('\n', at + ending.size()), run.out.size() - 1);
    // Run from the build tree, the help names an example that is there to copy.
    const std::string example =
        run.out.substr(at + ending.size() - 1, run.out.size() - at - ending.size());
    // The path was cut out starting at the slash that closes ending, hence the - 1, and its length
    // leaves out the final line end.
    EXPECT_TRUE(std::filesystem::is_regular_file(example)) << example;
  }
}

}  // namespace
}  // namespace marvol::e2e
