#include "platform/terminal.h"

#include <cstdlib>
#include <cstring>

// The colour rules, the same on every system; only what the system itself tells comes from
// terminal_posix.cc or terminal_win32.cc.
namespace marvol::platform {
namespace {

bool environment_is(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set != nullptr && std::strcmp(set, value) == 0;
}

}  // namespace

bool environment_allows_colour() {
  if (const char* no_colour = std::getenv("NO_COLOR"); no_colour != nullptr && *no_colour != 0) {
    return false;
  }
  return !environment_is("TERM", "dumb");
}

bool terminal_shows_24_bit_colour() {
  return environment_is("COLORTERM", "truecolor") || environment_is("COLORTERM", "24bit") ||
         system_terminal_shows_24_bit_colour();
}

}  // namespace marvol::platform
