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
  kClearScreen,  // "@CLS@", ANSI's "ESC[2J", WWIV's "|[J"
  kMore,         // "@MORE@", WWIV's "|@!"
};

struct Event {
  EventKind kind = EventKind::kCharacter;
  unsigned char character = 0;
  Attribute attribute;
  bool operator==(const Event&) const = default;
};

// The display codes a bulletin is written in.
enum class BulletinForm {
  kAtX,     // "@X" colour codes and "@...@" page codes (the native host's and Synchronet's)
  kAnsi,    // ANSI escape sequences
  kWwiv,    // ANSI escape sequences, WWIV's pipe colours and pipe expressions
  kMystic,  // ANSI escape sequences, Mystic's pipe colours and its "|CL", "|PA", "|PO"
};

// The form of a bulletin: one that starts with WWIV's clear "|[J" after at most a colour, or
// named ".MSG" (in any case), is WWIV's; another ".ANS" (in any case) is ANSI. A bulletin of
// another name is "@X" codes unless it holds an escape sequence; then it is WWIV's if its first
// line ends in the clear "|[J", else ANSI. One named ".ASC", or that starts with "|PO" and then
// the clear "|CL" after at most a colour, is Mystic's.
BulletinForm bulletin_form(std::string_view path, std::string_view bytes);

// Reads the bytes of a bulletin in one pass, the way a host shows them; CR LF ends a line.
// - "@X" codes: "@X" and two hex digits (either case) change the colour; "@CLS@", "@MORE@" are
//   page controls; "@MOREON@", "@BREAKON@", "@XON@" and Synchronet's Ctrl-A Q change nothing
//   visible.
// - ANSI: "ESC[...m" sets colours as an ANSI host shows them to a PC (bold is the bright
//   foreground, blink the background from 8); "ESC[2J" clears the screen; any other complete
//   sequence changes nothing visible.
// - WWIV: ANSI, pipe colours ("|" and one or two digits: up to 15 the foreground, from 16 the
//   background plus 16) and the pipe expressions "|[J" (clear) and "|@!" (more prompt).
// - Mystic: ANSI, the same pipe colours, "|CL" (clear), "|PA" (more prompt) and "|PO" (no
//   automatic pause: nothing visible).
// Every other byte, including what starts none of these and a CR or LF on its own, is a
// character.
std::vector<Event> parse_display_codes(std::string_view bytes,
                                       BulletinForm form = BulletinForm::kAtX);

}  // namespace marvol::view
