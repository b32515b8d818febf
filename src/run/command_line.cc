#include "run/command_line.h"

namespace marvol::run {
namespace {

ParsedCommandLine wrong(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string_view>& args) {
  Options options;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "--version")) {
    options.action = args[0] == "--help" ? Options::Action::kHelp : Options::Action::kVersion;
    return {options, ""};
  }
  if (!args.empty()) return wrong("unexpected argument '" + std::string(args[0]) + "'");
  return {options, ""};
}

}  // namespace marvol::run
