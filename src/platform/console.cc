#include "platform/console.h"

#include "platform/terminal.h"

namespace marvol::platform {
namespace {

// PC palette order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI colour order.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string ansi_colour_sequence(int foreground, int background) {
  const bool blink = foreground >= 16;
  const int colour = foreground & 15;
  const int base = colour >= 8 ? 90 : 30;
  std::string sequence = "\x1b[0;";
  if (blink) sequence += "5;";
  sequence += std::to_string(base + kAnsiOfPc[colour & 7]);
  sequence += ';';
  sequence += std::to_string(40 + kAnsiOfPc[background & 7]);
  sequence += 'm';
  return sequence;
}

Console::Console(std::FILE* out, bool ansi) : out_(out), ansi_(ansi) {}

Console::~Console() {
  // Hand the shell back its own colours rather than leaving the last palette pair set.
  if (ansi_ && coloured_) put("\x1b[0m");
  if (out_ != nullptr) std::fflush(out_);
}

bool Console::stdout_wants_ansi() { return environment_allows_colour() && is_terminal(stdout); }

void Console::put(std::string_view bytes) {
  if (out_ != nullptr) std::fwrite(bytes.data(), 1, bytes.size(), out_);
}

void Console::clear_screen() {
  if (ansi_) put("\x1b[2J\x1b[H");
}

void Console::set_colour(int foreground, int background) {
  if (!ansi_) return;
  put(ansi_colour_sequence(foreground, background));
  coloured_ = true;
}

void Console::set_cursor(int row, int column) {
  if (!ansi_) return;
  put("\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H');
}

void Console::write_line(std::string_view text) {
  put(text);
  put("\n");
  if (out_ != nullptr) std::fflush(out_);
}

}  // namespace marvol::platform
