#include "run/command_line.h"

#include <gtest/gtest.h>

namespace marvol::run {
namespace {

using Action = Options::Action;

TEST(CommandLine, GoodLines) {
  const struct {
    std::vector<std::string_view> args;
    Action action;
  } cases[] = {
      {{}, Action::kRun},
      {{"--help"}, Action::kHelp},
      {{"--version"}, Action::kVersion},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse_command_line(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->action, c.action);
    EXPECT_EQ(parsed.error, "");
  }
}

TEST(CommandLine, BadLinesSayWhy) {
  const struct {
    std::vector<std::string_view> args;
    const char* error;
  } cases[] = {
      {{"--frobnicate"}, "unexpected argument '--frobnicate'"},
      {{"MARVOL.CFG"}, "unexpected argument 'MARVOL.CFG'"},
      {{"--help", "--version"}, "unexpected argument '--help'"},
      {{"--version", "--version"}, "unexpected argument '--version'"},
      {{""}, "unexpected argument ''"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse_command_line(c.args);
    EXPECT_FALSE(parsed.options) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

}  // namespace
}  // namespace marvol::run
