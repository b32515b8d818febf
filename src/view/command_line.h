#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvol::view {

// When the terminal display is in colour.
enum class ColourChoice {
  kAuto,    // only when standard output is a terminal and the environment does not say no
  kAlways,  // also into a pipe or a file
  kNever,
};

// The name that, given as an output file, means standard output.
inline constexpr const char* kStandardOutputName = "-";

struct CommandLine {
  bool help = false;
  bool version = false;
  bool no_pause = false;
  ColourChoice colour = ColourChoice::kAuto;
  std::string bulletin;
  std::optional<std::string> ansi_file;
  std::optional<std::string> html_file;
  std::optional<std::string> png_file;
  int page = 1;  // the screen --png draws, counted from 1

  bool converts() const { return ansi_file || html_file || png_file; }
};

// The options of marvol-view, or a one-line reason why the command line is wrong.
struct ParsedCommandLine {
  std::optional<CommandLine> command_line;
  std::string error;
};

// args are the arguments after the program name; an option's file or number comes as the next
// argument or after "=".
ParsedCommandLine parse_command_line(const std::vector<std::string_view>& args);

}  // namespace marvol::view
