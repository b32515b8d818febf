#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace marvol::view {

// A PC text attribute as an "@X" code gives it: the first hex digit is the background, the second
// the foreground. A background digit of 8 or more blinks the text over background (digit - 8),
// as the PC text screen does with blinking enabled.
struct Attribute {
  std::uint8_t value = 0x07;  // light grey on black, the screen's colour before any code

  int foreground() const { return value & 0x0F; }
  int background() const { return (value >> 4) & 0x07; }
  bool blink() const { return (value & 0x80) != 0; }
  bool operator==(const Attribute&) const = default;
};

enum class EventKind {
  kCharacter,    // one code page 437 character in the current attribute
  kLineEnd,      // CR LF
  kClearScreen,  // "@CLS@"
  kMore,         // "@MORE@"
};

struct Event {
  EventKind kind = EventKind::kCharacter;
  unsigned char character = 0;
  Attribute attribute;
  bool operator==(const Event&) const = default;
};

// Reads the bytes of a bulletin in one pass, the way a host shows them: "@X" and two hex digits
// (either case) change the colour; "@CLS@", "@MORE@" are page controls; "@MOREON@" and
// "@BREAKON@" change nothing visible; CR LF ends a line. Every other byte, including an "@" that
// starts none of these and a CR or LF on its own, is a character.
std::vector<Event> parse_display_codes(std::string_view bytes);

}  // namespace marvol::view
