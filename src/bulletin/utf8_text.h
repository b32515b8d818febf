#pragma once

#include <string>
#include <string_view>

namespace marvol::bulletin {

// A code page 437 text as UTF-8, each byte as the C library's converter gives it: letters, box
// characters and symbols as their Unicode characters, and bytes 1 to 31 and 127 as the control
// characters of the same numbers (which a caller typing them meant), not as the glyphs a PC screen
// shows for them.
std::string utf8_from_code_page_437(std::string_view text);

// True for the control characters U+0000 to U+001F and U+007F, the only ones such a text holds.
inline bool is_control(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f';
}

}  // namespace marvol::bulletin
