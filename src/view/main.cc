/*
 * Turns one bulletin file into either a display on the terminal or one or more converted files.
 * The command line is parsed first; help, the version and a build that cannot draw pictures are
 * dealt with before the bulletin is opened. The bulletin's bytes are then parsed once into events,
 * from which the terminal display and the ANSI file are made directly, while the HTML page and the
 * picture share the screens built from them. Problems travel as exceptions up to the entry point,
 * which turns them into a message and an exit status. Stop requests are looked for between steps
 * and leave by the same path.
 */
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/arguments.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/printable.h"
#include "platform/process.h"
#include "platform/program_location.h"
#include "platform/stop_signals.h"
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
// Has to be a string literal, as it is printed through %s.
#define MARVOL_VERSION "0"
#endif

namespace {

using marvol::platform::StopSignals;

// Serves both the help text on standard output and the report of a bad command line.
constexpr const char* kUsage =
    "usage: marvol-view [--no-pause] [--color=WHEN] BULLETIN\n"
    "       marvol-view [--ansi FILE] [--html FILE] [--png FILE [--page N]] BULLETIN\n";

// Printed after the usage lines, hence the blank line at its start. Its last line is left open:
// the manual reference and the full stop are added when it is printed. It goes through %s and is
// not itself a format.
constexpr const char* kHelp =
    "\n"
    "Shows a bulletin (code page 437 text with @X colour codes and the page codes\n"
    "@CLS@, @MORE@, @MOREON@, @BREAKON@, @XON@) as callers see it, or converts it.\n"
    "A BULLETIN that starts with WWIV's |[J (clear), or ends in .MSG, is read as\n"
    "WWIV's: ANSI, pipe colours, |[J and |@! (more prompt); another ending in .ANS\n"
    "as ANSI; another name as ANSI when it holds escape sequences (as WWIV's when\n"
    "its first line ends in |[J), else as @X codes.\n"
    "\n"
    "  (no output option)  the bulletin on this terminal in UTF-8; at each @MORE@ it\n"
    "                      waits for a key (q stops)\n"
    "  --no-pause          print straight through (also when output is no terminal)\n"
    "  --color=WHEN        colour on the terminal: auto (the default: only when\n"
    "                      output is a terminal, NO_COLOR is unset or empty and\n"
    "                      TERM is not dumb), always or never; 24-bit colour where\n"
    "                      COLORTERM is truecolor or 24bit, else the 16 standard\n"
    "                      colours\n"
    "  --ansi FILE         write a code page 437 file with ANSI colour sequences and\n"
    "                      CR LF line ends, for hosts that show ANSI files\n"
    "  --html FILE         write one self-contained HTML page, each screen a block\n"
    "  --png FILE          write a picture of the first screen in the PC text font\n"
    "  --page N            with --png: the picture of screen N instead (each @CLS@\n"
    "                      starts a screen)\n"
    "  -h, --help          print this help and exit\n"
    "  --version           print the version and exit\n"
    "A FILE of - is standard output.\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 a bad command\n"
    "line, 128 + N stopped by signal N (130: Ctrl-C).\n"
    "The manual page: ";

// The contents and the modification time, both taken from the same open file.
struct Bulletin {
  std::string bytes;
  std::chrono::sys_seconds written;
};

Bulletin read_bulletin(const std::string& path) {
  const marvol::platform::File file(path, marvol::platform::OpenMode::kRead);
  Bulletin bulletin{std::string(static_cast<std::size_t>(file.length()), '\0'),
                    file.modification_time()};
  // Cut to the count really read, so a file that shrank after its length was taken leaves no NUL
  // bytes at the end.
  bulletin.bytes.resize(file.read_at(0, bulletin.bytes.data(), bulletin.bytes.size()));
  return bulletin;
}

// Writes one output, to standard output for "-". A stop request that comes first ends the run
// through a failure, with an output file left as it was.
void write_output(const std::string& path, const std::string& bytes) {
  marvol::platform::stop_if_asked();
  if (path == marvol::view::kStandardOutputName) {
    // A false result becomes the stop failure only when a stop was requested; otherwise the
    // function returns normally.
    if (!marvol::platform::write_standard_output(bytes)) marvol::platform::stop_if_asked();
    return;
  }
  marvol::platform::ReplacingTextWriter writer(path);
  writer.write(bytes);
  // Reached only when the write did not throw; until then the new text has not taken the file's
  // place.
  writer.commit();
}

// The part after the last slash: "bbs/TOWNS.BBS" gives "TOWNS.BBS", and a path without a slash
// comes back whole.
std::string file_name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gathers what the terminal can do into the options, lets write_terminal drive the display through
// two callbacks, then sorts out why it ended: finished, broken off with a key, or stopped by a
// signal.
void show_on_terminal(const std::vector<marvol::view::Event>& events,
                      const marvol::view::Glyphs& glyphs,
                      const marvol::view::CommandLine& command_line) {
  namespace platform = marvol::platform;
  namespace view = marvol::view;
  const bool on_terminal = platform::is_terminal(stdout);
  std::unique_ptr<platform::KeyReader> keys;
  if (!command_line.no_pause && on_terminal) keys = platform::KeyReader::open_terminal();
  view::TerminalOptions options;
  options.colour =
      view::colour_depth(command_line.colour, on_terminal, platform::environment_allows_colour(),
                         platform::terminal_shows_24_bit_colour());
  // Pausing follows from having a key reader, which wait_for_key dereferences without a check.
  // Setting pause in any other way would break that.
  options.pause = keys != nullptr;
  // Zero stands for output that is no terminal and skips the warning. A terminal of 60 columns
  // gets it, one of 80 does not.
  const int columns = on_terminal ? platform::terminal_columns(stdout) : 0;
  if (columns > 0 && columns < view::kScreenColumns) {
    std::fprintf(stderr,
                 "marvol-view: warning: the terminal is %d columns wide, the bulletin %d: its "
                 "lines will wrap\n",
                 columns, view::kScreenColumns);
    options.prompt_first = true;  // the first screen would clear the warning away at once
  }
  bool interrupted = false;  // Ctrl-C typed at a more prompt, where it comes as a key
  const auto wait_for_key = [&] {
    // Ctrl-C arrives here as character 3. Like q, Q and -1 it breaks off the display, but it is
    // also remembered, so that the run ends as an interrupted one.
    const int key = keys->read_key();
    interrupted = key == 3;
    return key != -1 && key != 'q' && key != 'Q' && key != 3;
  };
  const auto write = [](std::string_view bytes) { return platform::write_standard_output(bytes); };
  const bool whole = view::write_terminal(events, glyphs, options, write, wait_for_key);
  // Only a stop request already made gets here. A q makes none, and a typed Ctrl-C becomes one
  // further down.
  if (!whole && StopSignals::requested()) {
    // Stopped part way: the colours back to the terminal's own, the shell's prompt on a line of
    // its own.
    const std::string reset = options.colour == view::ColourDepth::kNone
                                  ? "\n"
                                  : std::string(view::kTerminalReset) + "\n";
    // The stop is already pending, so this last write is told to finish regardless.
    platform::write_standard_output(reset, platform::OnStop::kFinish);
  }
  keys.reset();  // the terminal's own settings back before the reason is shown
  if (interrupted) StopSignals::request_interrupt();  // the same request as the signal
  // After a plain q there is no request, so this returns and the run ends with status 0.
  platform::stop_if_asked();
}

// Before any file is touched: an output written over the bulletin it shows, or over another
// output of the same run, would lose that file.
void refuse_outputs_over_other_files(const marvol::view::CommandLine& command_line) {
  // Holds the outputs accepted so far, so each new one is compared with those before it. With
  // --ansi and --html both naming "out", the first is stored and the second fails, naming --ansi.
  std::vector<std::pair<std::string, std::string>> files;  // the option, the file
  for (const auto& [option, file] :
       {std::pair{"--ansi", &command_line.ansi_file}, std::pair{"--html", &command_line.html_file},
        std::pair{"--png", &command_line.png_file}}) {
    // An absent option has nothing to compare, and "-" names no file, so several outputs may go to
    // standard output.
    if (!*file || **file == marvol::view::kStandardOutputName) continue;
    if (marvol::platform::same_file(**file, command_line.bulletin)) {
      throw marvol::Failure(std::string(option) + " " + **file +
                            ": names the bulletin shown; an output needs a file of its own");
    }
    for (const auto& [earlier_option, earlier_file] : files) {
      if (marvol::platform::same_file(**file, earlier_file)) {
        throw marvol::Failure(std::string(option) + " " + **file + ": names the file of " +
                              earlier_option + " too; each output needs a file of its own");
      }
    }
    files.emplace_back(option, **file);
  }
}

int run(const marvol::view::CommandLine& command_line) {
  namespace view = marvol::view;
  // A named local, so that it lasts until the run returns or throws.
  const StopSignals stop_signals;
  refuse_outputs_over_other_files(command_line);
  const Bulletin bulletin = read_bulletin(command_line.bulletin);
  // The form depends on both the file's name and its contents.
  const auto events = view::parse_display_codes(
      bulletin.bytes, view::bulletin_form(command_line.bulletin, bulletin.bytes));
  const view::Glyphs glyphs;
  if (!command_line.converts()) {
    show_on_terminal(events, glyphs, command_line);
    return 0;
  }
  if (command_line.ansi_file) write_output(*command_line.ansi_file, view::ansi_file(events));
  if (command_line.html_file || command_line.png_file) {
    const auto screens = view::build_screens(events);
    if (command_line.html_file) {
      const view::PageHeading heading{file_name_of(command_line.bulletin), bulletin.written};
      write_output(*command_line.html_file, view::html_page(screens, glyphs, heading));
    }
    if (command_line.png_file) {
      const auto page = static_cast<std::size_t>(command_line.page);
      // Pages count from 1, so page must be at least 1 for the index below: page 2 is screens[1],
      // and page 3 of two screens fails here. ANSI and HTML outputs of the same run are already
      // written by then.
      if (page > screens.size()) {
        throw marvol::Failure(command_line.bulletin + ": has " + std::to_string(screens.size()) +
                              " screen(s), no screen " + std::to_string(page) + " to draw");
      }
      write_output(*command_line.png_file, view::png_picture(screens[page - 1]));
    }
  }
  // Catches a stop request that came during or after the last output.
  marvol::platform::stop_if_asked();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out the program's name. The views point into argv, which lasts as long as the process.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto parsed = marvol::view::parse_command_line(args);
  if (!parsed.command_line) {
    return marvol::platform::report_bad_command_line("marvol-view", parsed.error, kUsage);
  }
  const auto& command_line = *parsed.command_line;
  if (command_line.help) {
    std::fputs(kUsage, stdout);
    if (!marvol::view::png_available()) {
      std::fputs("(built without libansilove: --png and --page are not available)\n", stdout);
    }
    std::printf("%s%s.\n", kHelp, marvol::platform::manual_reference("marvol-view").c_str());
    return 0;
  }
  if (command_line.version) {
    std::printf("marvol-view %s\n", MARVOL_VERSION);
    return 0;
  }
  // Tested after help and version, which work in every build, and before the run, so no file is
  // touched. The status is that of a bad command line.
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
    return failure.exit_status();
  } catch (const std::bad_alloc&) {
    // This handler must precede the one for std::exception, its base class, which builds a string
    // and so could need memory again.
    std::fputs("marvol-view: out of memory\n", stderr);
    return 1;
  } catch (const std::exception& unexpected) {
    std::fprintf(stderr, "marvol-view: %s\n",
                 marvol::platform::printable(unexpected.what()).c_str());
    return 1;
  }
}
