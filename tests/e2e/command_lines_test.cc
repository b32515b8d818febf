// The three programs read their command lines alike: a bad one is a reason naming the argument
// with its control bytes escaped (never raw bytes sent to the terminal), the usage lines, exit
// status 2 and no file touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace marvol::e2e {
namespace {

// One bad command line and the message it must give. The name becomes part of the test's name, so
// it has to be unique and made of letters and digits.
struct BadLine {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::string reason;  // after "PROGRAM: "
};

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

// Runs in an empty directory, so a file created before the arguments were checked, such as the
// U.DAT of one case, shows in the final listing. Only the start of the error output is compared,
// which leaves the rest of the usage text free to change.
TEST_P(BadCommandLine, IsShownEscapedWithTheUsageAndStatus2) {
  ScratchDirectory dir;
  const RunResult run = run_program(GetParam().program, GetParam().args, dir.path());
  const std::string program = std::filesystem::path(GetParam().program).filename().string();
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(run.err.starts_with(program + ": " + GetParam().reason + "\nusage: " + program))
      << run.err;
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "a raw escape byte reached the terminal";
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{});
}

// In args, \x1b is a single raw byte, while in reason \\x1b stands for the four characters the
// program must print in its place. A hex escape in C++ takes in every hex digit that follows, so
// the character after it must not be one; '[' and ']' end it.
INSTANTIATE_TEST_SUITE_P(
    Programs, BadCommandLine,
    ::testing::Values(
        BadLine{
            "MarvolOption", marvol_program(), {"--x\x1b[2J"}, "unexpected argument '--x\\x1b[2J'"},
        BadLine{"MarvolValue",
                marvol_program(),
                {"--top", "\x1b]0;owned\x07"},
                "'--top' needs a whole number from 1 to 99999, not '\\x1b]0;owned\\x07'"},
        BadLine{"ViewOption",
                MARVOL_VIEW_BINARY,
                {"--x\x1b[2J", "T.BBS"},
                "unknown option '--x\\x1b[2J'"},
        BadLine{"ViewValue",
                MARVOL_VIEW_BINARY,
                {"--color=\x1b[5m", "T.BBS"},
                "--color takes auto, always or never, not '\\x1b[5m'"},
        BadLine{"MakeUsersOption",
                make_users_program(),
                {"--x\x1b[2J"},
                "unknown option '--x\\x1b[2J'"},
        BadLine{"MakeUsersValue",
                make_users_program(),
                {"--users=\x1b[2J", "--output", "U.DAT"},
                "--users needs a whole number, not '\\x1b[2J'"},
        BadLine{"MakeUsersFlagWithValue",
                make_users_program(),
                {"--force=\x1b", "--output=U"},
                "--force takes no value"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace marvol::e2e
