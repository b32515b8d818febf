/*
 * Turns arbitrary bytes into text for one line. Input within the length limit goes through the
 * escaper whole; longer input is first reduced to a head and a tail, each escaped separately
 * around the mark. The escaper copies printable ASCII, asks the UTF-8 check about bytes from 128
 * up, and escapes what is left.
 */
#include "platform/printable.h"

#include <cstdint>

namespace marvol::platform {
namespace {

// These limits count input bytes before escaping, so the result can be up to four times longer.
// Head and tail together stay below the limit, so a cut always removes something.
constexpr std::size_t kLongest = 480;
constexpr std::size_t kKeptStart = 240;
constexpr std::size_t kKeptEnd = 160;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[at] of a character from U+00A0 on (so no
// C1 control), or 0.
std::size_t printable_utf8_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(next)) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Indexed by sequence length: a smaller code is an overlong form. E0 80 AF, for example, decodes
  // to 0x2F, below 0x800, and is refused.
  const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return code >= 0xA0 ? length : 0;
}

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    if (byte >= 0x80) {
      if (const std::size_t length = printable_utf8_length(text, at); length != 0) {
        out.append(text.substr(at, length));
        at += length;
        continue;
      }
    }
    switch (byte) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    // Only one byte is passed, so the rest of a broken sequence is judged afresh.
    ++at;
  }
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  if (text.size() <= kLongest) {
    append_escaped(out, text);
    return out;
  }
  // Cut between characters, not inside one.
  std::size_t start_end = kKeptStart;
  // If byte 240 is the second half of C3 A9, the head ends at 239 and the whole character falls
  // into the cut.
  while (start_end > 0 && is_continuation(static_cast<unsigned char>(text[start_end]))) {
    --start_end;
  }
  std::size_t end_start = text.size() - kKeptEnd;
  while (end_start < text.size() && is_continuation(static_cast<unsigned char>(text[end_start]))) {
    ++end_start;
  }
  append_escaped(out, text.substr(0, start_end));
  out += " [... " + std::to_string(end_start - start_end) + " bytes cut ...] ";
  append_escaped(out, text.substr(end_start));
  return out;
}

}  // namespace marvol::platform
