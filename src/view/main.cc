#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/file.h"
#include "platform/terminal.h"
#include "platform/text_writer.h"
#include "view/ansi_output.h"
#include "view/command_line.h"
#include "view/display_code.h"
#include "view/glyphs.h"
#include "view/html_output.h"
#include "view/png_output.h"
#include "view/screen.h"
#include "view/terminal_output.h"

#ifndef MARVOL_VERSION
#define MARVOL_VERSION "0"
#endif

namespace {

constexpr const char* kUsage =
    "usage: marvol-view [--no-pause] [--ansi FILE] [--html FILE] [--png FILE [--page N]] "
    "BULLETIN\n";

constexpr const char* kHelp =
    "usage: marvol-view [--no-pause] [--ansi FILE] [--html FILE] [--png FILE [--page N]] "
    "BULLETIN\n"
    "\n"
    "Shows a bulletin (code page 437 text with @X colour codes and the page codes @CLS@,\n"
    "@MORE@, @MOREON@, @BREAKON@) as callers see it, or converts it.\n"
    "\n"
    "  (no output option)  the bulletin on this terminal in UTF-8 and exact 24-bit VGA\n"
    "                      colours; at each @MORE@ it waits for a key (q stops)\n"
    "  --no-pause          print straight through (also when output is not a terminal)\n"
    "  --ansi FILE         write a code page 437 file with ANSI colour sequences and\n"
    "                      CR LF line ends, for hosts that show ANSI files\n"
    "  --html FILE         write one self-contained HTML page, each screen a block\n"
    "  --png FILE          write a picture of the first screen in the PC text font\n"
    "  --page N            with --png: the picture of screen N instead (each @CLS@\n"
    "                      starts a screen)\n"
    "  --help, --version   print this help or the version and exit\n"
    "\n"
    "NO_COLOR set or TERM=dumb gives plain text on the terminal.\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 a bad command line.\n";

std::string read_whole_file(const std::string& path) {
  const marvol::platform::File file(path, marvol::platform::OpenMode::kRead);
  std::string bytes(static_cast<std::size_t>(file.length()), '\0');
  const std::size_t got = file.read_at(0, bytes.data(), bytes.size());
  bytes.resize(got);
  return bytes;
}

void replace_file(const std::string& path, const std::string& bytes) {
  marvol::platform::ReplacingTextWriter writer(path);
  writer.write(bytes);
  writer.commit();
}

std::string file_name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool colour_wanted() {
  if (const char* no_colour = std::getenv("NO_COLOR"); no_colour != nullptr && *no_colour != 0) {
    return false;
  }
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}

void show_on_terminal(const std::vector<marvol::view::Event>& events,
                      const marvol::view::Glyphs& glyphs, bool no_pause) {
  std::unique_ptr<marvol::platform::KeyReader> keys;
  if (!no_pause && marvol::platform::is_terminal(stdout)) {
    keys = marvol::platform::KeyReader::open_terminal();
  }
  marvol::view::TerminalOptions options;
  options.colour = colour_wanted();
  options.pause = keys != nullptr;
  const auto write = [](std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  };
  const auto wait_for_key = [&keys] {
    const int key = keys->read_key();
    return key != -1 && key != 'q' && key != 'Q' && key != 3;
  };
  marvol::view::write_terminal(events, glyphs, options, write, wait_for_key);
  if (std::ferror(stdout) != 0) throw marvol::Failure("standard output: write failed");
}

int run(const marvol::view::CommandLine& command_line) {
  const std::string bytes = read_whole_file(command_line.bulletin);
  const auto events = marvol::view::parse_display_codes(bytes);
  const marvol::view::Glyphs glyphs;
  if (!command_line.converts()) {
    show_on_terminal(events, glyphs, command_line.no_pause);
    return 0;
  }
  if (command_line.ansi_file)
    replace_file(*command_line.ansi_file, marvol::view::ansi_file(events));
  if (command_line.html_file || command_line.png_file) {
    const auto screens = marvol::view::build_screens(events);
    if (command_line.html_file) {
      replace_file(*command_line.html_file,
                   marvol::view::html_page(screens, glyphs, file_name_of(command_line.bulletin)));
    }
    if (command_line.png_file) {
      const auto page = static_cast<std::size_t>(command_line.page);
      if (page > screens.size()) {
        throw marvol::Failure(command_line.bulletin + ": has " + std::to_string(screens.size()) +
                              " screen(s), no screen " + std::to_string(page) + " to draw");
      }
      replace_file(*command_line.png_file, marvol::view::png_picture(screens[page - 1]));
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = marvol::view::parse_command_line(args);
  if (!parsed.command_line) {
    std::fprintf(stderr, "marvol-view: %s\n%s", parsed.error.c_str(), kUsage);
    return 2;
  }
  const auto& command_line = *parsed.command_line;
  if (command_line.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (command_line.version) {
    std::printf("marvol-view %s\n", MARVOL_VERSION);
    return 0;
  }
  if (command_line.png_file && !marvol::view::png_available()) {
    std::fputs(
        "marvol-view: --png: this marvol-view was built without libansilove and cannot draw "
        "pictures\n",
        stderr);
    return 2;
  }
  try {
    return run(command_line);
  } catch (const marvol::Failure& failure) {
    std::fprintf(stderr, "marvol-view: %s\n", failure.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("marvol-view: out of memory\n", stderr);
    return 1;
  }
}
