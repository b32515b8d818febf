/*
 * Reads the arguments from left to right into a CommandLine and stops at the first one that is
 * wrong, giving a one-line reason in its place. Rules that involve several options, such as a page
 * without a picture, are checked after the loop, so options may come in any order. When an option
 * is repeated, its last value counts.
 */
#include "view/command_line.h"

#include <charconv>

#include "platform/arguments.h"

namespace marvol::view {
namespace {

using platform::quoted_argument;

ParsedCommandLine wrong(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string_view>& args) {
  CommandLine command_line;
  bool page_given = false;
  platform::ArgumentReader reader(args);
  while (reader.next()) {
    const std::string_view arg = reader.argument();
    const std::string_view name = reader.name();
    const std::optional<std::string_view> value = reader.inline_value();
    if (name == "--help" || name == "-h" || name == "--version" || name == "--no-pause") {
      if (value) return wrong(std::string(name) + " takes no value");
      if (name == "--no-pause") {
        command_line.no_pause = true;
        continue;
      }
      (name == "--version" ? command_line.version : command_line.help) = true;
      // Returns at once, so later arguments are not looked at and no bulletin is needed; a wrong
      // argument before this one has already been reported.
      return {command_line, ""};
    }
    if (name == "--color") {
      // Alone it means always; a value only after "=", so that a bulletin may follow it.
      const std::string_view when = value.value_or("always");
      if (when == "auto") {
        command_line.colour = ColourChoice::kAuto;
      } else if (when == "always") {
        command_line.colour = ColourChoice::kAlways;
      } else if (when == "never") {
        command_line.colour = ColourChoice::kNever;
      } else {
        return wrong("--color takes auto, always or never, not " + quoted_argument(when));
      }
      continue;
    }
    if (name == "--ansi" || name == "--html" || name == "--png" || name == "--page") {
      // Takes the next argument when there is no "=", so that argument is not seen again as a
      // bulletin.
      const std::optional<std::string_view> given = reader.take_value();
      if (!given || given->empty()) return wrong(std::string(name) + " needs a value");
      const std::string file(*given);
      if (name == "--ansi") command_line.ansi_file = file;
      if (name == "--html") command_line.html_file = file;
      if (name == "--png") command_line.png_file = file;
      if (name == "--page") {
        int page = 0;
        const auto [end, error] =
            std::from_chars(given->data(), given->data() + given->size(), page);
        // The end is compared because from_chars stops at the first character it cannot use: "2x"
        // would pass as 2. A number too large for an int comes back as an error.
        if (error != std::errc() || end != given->data() + given->size() || page < 1) {
          return wrong("--page needs a screen number from 1, not " + quoted_argument(*given));
        }
        command_line.page = page;
        page_given = true;
      }
      continue;
    }
    // A lone "-" is too short to be an option and goes on as the bulletin's name.
    if (arg.size() > 1 && arg[0] == '-') return wrong("unknown option " + quoted_argument(arg));
    if (!command_line.bulletin.empty()) {
      return wrong("more than one bulletin file: " + quoted_argument(arg));
    }
    command_line.bulletin = std::string(arg);
  }
  if (command_line.bulletin.empty()) return wrong("no bulletin file given");
  // A flag is needed because page is 1 by default, and "--page 1" without a picture is wrong too.
  if (page_given && !command_line.png_file) return wrong("--page goes with --png");
  int to_standard_output = 0;
  for (const auto* file :
       {&command_line.ansi_file, &command_line.html_file, &command_line.png_file}) {
    // An option not given holds no value and so never equals the name.
    if (*file == kStandardOutputName) ++to_standard_output;
  }
  if (to_standard_output > 1) return wrong("only one of --ansi, --html and --png can write to '-'");
  return {command_line, ""};
}

}  // namespace marvol::view
