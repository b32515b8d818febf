#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "view/display_code.h"
#include "view/glyphs.h"

namespace marvol::view {

struct TerminalOptions {
  bool colour = true;  // 24-bit colour escape sequences; off gives the plain text
  bool pause = false;  // "@MORE@" waits for a key and "@CLS@" clears the terminal
};

// The escape sequence that selects an attribute's exact VGA colours (and blinking).
std::string terminal_colour(Attribute attribute);

// Writes the bulletin to a terminal in UTF-8. Without pausing, "@CLS@" only makes sure the next
// screen starts on a line of its own and "@MORE@" shows nothing, so the whole bulletin prints
// straight through. With pausing, wait_for_key is called at each more prompt; when it returns
// false (the caller breaks off) nothing more is written. Returns false when broken off.
bool write_terminal(const std::vector<Event>& events, const Glyphs& glyphs,
                    const TerminalOptions& options,
                    const std::function<void(std::string_view)>& write,
                    const std::function<bool()>& wait_for_key);

}  // namespace marvol::view
