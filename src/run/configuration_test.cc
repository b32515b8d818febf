#include "run/configuration.h"

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::run {
namespace {

using namespace std::string_literals;

struct ConfigurationCase {
  const char* name;
  std::string bytes;
  Configuration expected;
};

class ReadsFiveLines : public ::testing::TestWithParam<ConfigurationCase> {};

TEST_P(ReadsFiveLines, ExactlyAsWritten) {
  platform::testing::ScratchDirectory dir;
  platform::testing::write_bytes(dir / "MARVOL.CFG", GetParam().bytes);
  const Configuration read = read_configuration(dir / "MARVOL.CFG");
  const Configuration& expected = GetParam().expected;
  EXPECT_EQ(read.reserved_first, expected.reserved_first);
  EXPECT_EQ(read.users_directory, expected.users_directory);
  EXPECT_EQ(read.bulletin_base_name, expected.bulletin_base_name);
  EXPECT_EQ(read.excluded_value, expected.excluded_value);
  EXPECT_EQ(read.reserved_last, expected.reserved_last);
}

// Lines are kept untrimmed, so "host/ " keeps its blank. The s suffix on the NUL case takes the
// length from the literal; without it the string would stop at the first \0. Byte \x1a ends the
// input, and the fifth line needs no line end.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadsFiveLines,
    ::testing::Values(
        ConfigurationCase{"CrLfLines",
                          "r\r\n/srv/bbs/\r\nTOWNS\r\n10\r\nz\r\n",
                          {"r", "/srv/bbs/", "TOWNS", "10", "z"}},
        ConfigurationCase{"NoFinalLineEnd", "r\r\n\r\nTOWNS\r\n\r\nz", {"r", "", "TOWNS", "", "z"}},
        ConfigurationCase{"TrailingBlanksKept",
                          "\r\nhost/ \r\nTOWNS  \r\n1E1\r\n\r\n",
                          {"", "host/ ", "TOWNS  ", "1E1", ""}},
        ConfigurationCase{
            "NulBytesVanish", "r\r\nX\0Y\0Z\r\nB\r\n0\r\n\r\n"s, {"r", "XYZ", "B", "0", ""}},
        ConfigurationCase{"WhateverFollowsLineFiveIsNotRead",
                          "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\x1a garbage",
                          {"1", "2", "3", "4", "5"}},
        ConfigurationCase{
            "EndMarkAfterLineFive", "1\r\n2\r\n3\r\n4\r\n5\x1a\r\n", {"1", "2", "3", "4", "5"}}),
    [](const auto& test) { return std::string(test.param.name); });

// reason starts at the colon, because the path of the scratch file is known only when the test
// runs.
struct FailingCase {
  const char* name;
  std::string bytes;
  const char* reason;
};

class FailsWithReason : public ::testing::TestWithParam<FailingCase> {};

TEST_P(FailsWithReason, NamingTheFile) {
  platform::testing::ScratchDirectory dir;
  platform::testing::write_bytes(dir / "MARVOL.CFG", GetParam().bytes);
  try {
    read_configuration(dir / "MARVOL.CFG");
    // Reached only if nothing was thrown; a call that succeeds must not pass as a success of the
    // test.
    FAIL() << "accepted";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.what(), dir / "MARVOL.CFG" + GetParam().reason);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailsWithReason,
    ::testing::Values(
        FailingCase{"Empty", "", ": line 1 is missing: the file has 0 lines, it needs 5"},
        FailingCase{"FourLines", "1\r\n2\r\n3\r\n4\r\n",
                    ": line 5 is missing: the file has 4 lines, it needs 5 (line 5 is reserved and "
                    "may be empty, but it must be there: end line 4 with CR LF and add an empty "
                    "line 5)"},
        FailingCase{"LineFeedsAlone", "1\n2\n3\n4\n5\n",
                    ": line 2 is missing: the file has 1 line, it needs 5 (its lines end with a "
                    "line feed alone; they must end with carriage return and line feed)"},
        FailingCase{"EndMarkInsideLineThree", "1\r\n2\r\nTO\x1aWNS\r\n4\r\n5\r\n",
                    ": line 4 is missing: the file has 3 lines, it needs 5"}),
    [](const auto& test) { return std::string(test.param.name); });

// A line without a number counts as 0 and is no failure: "none" gives 0.0 and an empty reason.
// Only a number that does not fit, such as 1E999, gives a reason, and the value is then 0.0 too.
TEST(ExcludedValue, IsLineFourByTheLeadingNumberRuleOrTheReasonItHasNone) {
  const struct {
    const char* line;
    double value;
    const char* failure;
  } cases[] = {
      {"", 0.0, ""},
      {"none", 0.0, ""},
      {" 1E1 ", 10.0, ""},
      {"-3.5", -3.5, ""},
      {"1E999", 0.0,
       "MARVOL.CFG line 4 (excluded value): value too large for a double-precision number"},
  };
  for (const auto& one : cases) {
    Configuration configuration;
    configuration.excluded_value = one.line;
    const ExcludedValue excluded = excluded_value(configuration);
    EXPECT_EQ(excluded.value, one.value) << one.line;
    EXPECT_EQ(excluded.failure, one.failure) << one.line;
  }
}

}  // namespace
}  // namespace marvol::run
