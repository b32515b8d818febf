#pragma once

namespace marvol::bulletin {

// True for the control characters U+0000 to U+001F and U+007F, the only ones a text converted
// from code page 437 holds (platform/cp437.h keeps bytes 0x00 to 0x1F and 0x7F as the control
// characters of the same numbers).
inline bool is_control(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 || byte == '\x7f';
}

}  // namespace marvol::bulletin
