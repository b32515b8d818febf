#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace marvol::platform {

// Whether the stream is a terminal.
bool is_terminal(std::FILE* stream);

// Whether the environment lets a program colour what it shows: not when NO_COLOR is set to
// anything but the empty text, nor when TERM is "dumb".
bool environment_allows_colour();

// Whether the terminal shows 24-bit colour: COLORTERM says so ("truecolor" or "24bit"), or the
// system knows its terminals all do.
bool terminal_shows_24_bit_colour();

// The system's own part of that: whether every terminal it gives standard output shows 24-bit
// colour, whatever COLORTERM says.
bool system_terminal_shows_24_bit_colour();

// The width in columns of the terminal the stream writes to, or 0 when it is no terminal or the
// terminal does not say.
int terminal_columns(std::FILE* stream);

// What happens to a write to standard output when a stop request (StopSignals) comes first.
enum class OnStop {
  kGiveUp,  // return false with the rest unwritten
  kFinish,  // write it all the same (putting the terminal back as it was)
};

// Writes all of bytes to standard output, straight through to the system (nothing is held in a
// buffer). Returns false only when it gave up on a stop request. A write that fails throws
// marvol::Failure with the reason.
bool write_standard_output(std::string_view bytes, OnStop on_stop = OnStop::kGiveUp);

// Single key presses from the controlling terminal, read without echo and without waiting for
// Enter. The terminal's own settings come back when the reader is destroyed.
class KeyReader {
 public:
  // A reader for the controlling terminal, or nothing when the process has none.
  static std::unique_ptr<KeyReader> open_terminal();
  ~KeyReader();
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  // The next key's first byte, or -1 when the terminal is gone or a stop request (StopSignals)
  // came while waiting. Ctrl-C comes as the key 3: it raises no signal while a reader lives.
  int read_key();

 private:
  struct Saved;
  KeyReader(int fd, std::unique_ptr<Saved> saved);

  int fd_;
  std::unique_ptr<Saved> saved_;
};

}  // namespace marvol::platform
