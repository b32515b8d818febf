#include "view/command_line.h"

#include <charconv>

namespace marvol::view {
namespace {

ParsedCommandLine wrong(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine command_line;
  bool page_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      command_line.help = true;
      return {command_line, ""};
    }
    if (arg == "--version") {
      command_line.version = true;
      return {command_line, ""};
    }
    if (arg == "--no-pause") {
      command_line.no_pause = true;
      continue;
    }
    if (arg == "--color" || arg.starts_with("--color=")) {
      const std::string when = arg == "--color" ? "always" : arg.substr(8);
      if (when == "auto") {
        command_line.colour = ColourChoice::kAuto;
      } else if (when == "always") {
        command_line.colour = ColourChoice::kAlways;
      } else if (when == "never") {
        command_line.colour = ColourChoice::kNever;
      } else {
        return wrong("--color takes auto, always or never, not '" + when + "'");
      }
      continue;
    }
    if (arg == "--ansi" || arg == "--html" || arg == "--png" || arg == "--page") {
      if (i + 1 == args.size() || args[i + 1].empty()) return wrong(arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--ansi") command_line.ansi_file = value;
      if (arg == "--html") command_line.html_file = value;
      if (arg == "--png") command_line.png_file = value;
      if (arg == "--page") {
        int page = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), page);
        if (error != std::errc() || end != value.data() + value.size() || page < 1) {
          return wrong("--page needs a screen number from 1, not '" + value + "'");
        }
        command_line.page = page;
        page_given = true;
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') return wrong("unknown option '" + arg + "'");
    if (!command_line.bulletin.empty()) return wrong("more than one bulletin file: '" + arg + "'");
    command_line.bulletin = arg;
  }
  if (command_line.bulletin.empty()) return wrong("no bulletin file given");
  if (page_given && !command_line.png_file) return wrong("--page goes with --png");
  int to_standard_output = 0;
  for (const auto* file :
       {&command_line.ansi_file, &command_line.html_file, &command_line.png_file}) {
    if (*file == kStandardOutputName) ++to_standard_output;
  }
  if (to_standard_output > 1) return wrong("only one of --ansi, --html and --png can write to '-'");
  return {command_line, ""};
}

}  // namespace marvol::view
