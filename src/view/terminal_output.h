#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "view/command_line.h"
#include "view/display_code.h"
#include "view/glyphs.h"

namespace marvol::view {

// How a terminal is told the colours.
enum class ColourDepth {
  kNone,    // plain text, no escape sequence for colours
  kBasic,   // the 16 standard ANSI colours, which are the PC's 16 under other names
  kTrue24,  // 24-bit colour: the exact VGA values
};

// The depth for the terminal display: none when colour is not wanted (never; or auto with
// standard output no terminal or the environment saying no colour), 24-bit where the terminal
// says it shows it, else the 16 standard colours.
ColourDepth colour_depth(ColourChoice choice, bool output_is_terminal, bool environment_allows,
                         bool shows_24_bit);

struct TerminalOptions {
  ColourDepth colour = ColourDepth::kTrue24;
  bool pause = false;         // "@MORE@" waits for a key and "@CLS@" clears the terminal
  bool prompt_first = false;  // with pause: wait for a key before anything is shown
};

// The escape sequence that selects an attribute's colours (and blinking) at a depth with colour.
std::string terminal_colour(Attribute attribute, ColourDepth depth);

// What puts the terminal's colours back after a display stopped part way.
inline constexpr std::string_view kTerminalReset = "\x1b[0m";

// Writes the bulletin to a terminal in UTF-8. Without pausing, "@CLS@" only makes sure the next
// screen starts on a line of its own and "@MORE@" shows nothing, so the whole bulletin prints
// straight through. With pausing, wait_for_key is called at each more prompt; when it returns
// false (the caller breaks off) nothing more is written. write returns false when the display is
// to stop (a stop request); nothing more is written then either. Returns false when broken off
// or stopped.
bool write_terminal(const std::vector<Event>& events, const Glyphs& glyphs,
                    const TerminalOptions& options,
                    const std::function<bool(std::string_view)>& write,
                    const std::function<bool()>& wait_for_key);

}  // namespace marvol::view
