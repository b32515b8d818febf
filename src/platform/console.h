#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace marvol::platform {

// The PC text screen as the run draws it: colours are foreground 0-31 (16-31 blinking) on
// background 0-7 of the 16-colour palette, rows and columns count from 1.
//
// With ANSI on, every operation becomes an escape sequence. With it off (standard output is not
// a terminal, NO_COLOR is set or TERM is dumb) only the text of each line is written, one per
// output line, so logs of scheduled runs stay readable.
class Console {
 public:
  // A null out gives a console that shows nothing (a quiet run).
  Console(std::FILE* out, bool ansi);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Decides ANSI from the environment and whether standard output is a terminal.
  static bool stdout_wants_ansi();

  void clear_screen();
  void set_colour(int foreground, int background);
  void set_cursor(int row, int column);
  void write_line(std::string_view text);

  bool ansi() const { return ansi_; }

 private:
  void put(std::string_view bytes);

  std::FILE* out_;
  bool ansi_;
  bool coloured_ = false;
};

// The escape sequence that selects a palette colour pair, e.g. "\x1b[0;93;40m" for 14 on 0.
std::string ansi_colour_sequence(int foreground, int background);

}  // namespace marvol::platform
