#pragma once

#include <string>
#include <string_view>

namespace marvol::platform {

// Text that is safe to print on one line of a terminal or a log, whatever it came from (a name
// in the configuration, a town in a file): control bytes are escaped ("\n", "\r", "\t", "\x1b",
// also 127 and the C1 controls 128-159), and so is any byte of 128 or more that is not part of
// well-formed UTF-8; everything else stands as it is. A text longer than a few hundred bytes is
// cut in the middle, keeping its start and its end (where a reason says what went wrong), with a
// mark saying how much was cut.
std::string printable(std::string_view text);

}  // namespace marvol::platform
