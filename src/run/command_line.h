#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvol::run {

// What marvol was asked to do. --help and --version stand alone; everything else on the
// command line adjusts the run.
struct Options {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
};

// The options, or a one-line reason why the command line is wrong (no options then).
struct ParsedCommandLine {
  std::optional<Options> options;
  std::string error;
};

// args are the arguments after the program name.
ParsedCommandLine parse_command_line(const std::vector<std::string_view>& args);

}  // namespace marvol::run
