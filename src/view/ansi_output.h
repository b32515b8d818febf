#pragma once

#include <string>
#include <vector>

#include "view/display_code.h"

namespace marvol::view {

// The escape sequence a host's ANSI display understands for an attribute: bold for the bright
// foregrounds 8 to 15, 5 for blinking, then the foreground and background colours.
std::string ansi_colour(Attribute attribute);

// The bulletin as a code page 437 file with ANSI escape sequences and CR LF line ends: the
// characters as they stand, a colour sequence wherever the colour changes, "@CLS@" as clear
// screen and cursor home. ANSI has no more prompt; "@MORE@" is left to the host's own paging.
std::string ansi_file(const std::vector<Event>& events);

}  // namespace marvol::view
