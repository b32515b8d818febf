/*
 * Converts code page 437 text to UTF-8 by joining the table entry of each byte.
 */
#include "bulletin/utf8_text.h"

#include <array>

#include "platform/code_page.h"

namespace marvol::bulletin {

std::string utf8_from_code_page_437(std::string_view text) {
  // Built on the first call and then shared; if building it throws, the next call tries again.
  static const std::array<std::string, 256> table = platform::code_page_437_to_utf8();
  std::string utf8;
  utf8.reserve(text.size());
  // Where char is signed, a byte from 0x80 up would be a negative index without the cast.
  for (const char byte : text) utf8 += table[static_cast<unsigned char>(byte)];
  return utf8;
}

}  // namespace marvol::bulletin
