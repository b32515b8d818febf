#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marvol::platform {

// Code page 437, the PC's character set in which DOS hosts keep their texts, and Unicode: one
// table in the program, the same on every system, with no converter of the system's involved.
//
// Bytes 0x00 to 0x1F and 0x7F are the control characters of the same numbers (U+0000 to U+001F,
// U+007F), as the C library's converter gives them: a caller who typed one meant a control key,
// and a file made from the texts keeps them as what they are. The glyphs a PC screen shows for
// those bytes are a second mapping, cp437_screen_glyph(), for programs that show a text as a
// PC would.

// The Unicode code point of byte.
char32_t cp437_to_unicode(unsigned char byte);

// The byte whose code point cp437_to_unicode() gives as code_point, or nothing when code page 437
// has none (what stands in for it is the caller's choice, usually "?"). The screen glyphs of the
// control bytes are not taken back: "\u263A" has no byte, U+0001 is byte 0x01.
std::optional<unsigned char> cp437_from_unicode(char32_t code_point);

// What a PC screen shows for byte: the glyphs of bytes 0x01 to 0x1F and 0x7F (U+263A, ... U+2302),
// a blank (U+0020) for byte 0x00, and cp437_to_unicode(byte) for every other byte.
char32_t cp437_screen_glyph(unsigned char byte);

// Appends the UTF-8 form of code_point (at most U+10FFFF) to text.
void append_utf8(std::string& text, char32_t code_point);

// text, a code page 437 text, in UTF-8 by cp437_to_unicode().
std::string utf8_from_cp437(std::string_view text);

}  // namespace marvol::platform
