/*
 * Converts a text front to back in one pass: each step decodes the UTF-8 sequence at the current
 * position, looks its code point up in code page 437 and appends exactly one byte. A sequence that
 * fails to decode gives "?" and moves the position on by a single byte, so reading resumes at the
 * next byte whatever it is. The three functions share no state beyond the constant table.
 */
#include "survey/utf8_to_cp437.h"

#include <cstdint>
#include <optional>

namespace marvol::survey {
namespace {

// The characters of code page 437's bytes 0x80 to 0xFF.
constexpr char32_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The byte of a character in code page 437: printable ASCII as itself, the upper half by the
// table; a control character has no form a caller's text may keep.
std::optional<unsigned char> cp437_byte_of(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<unsigned char>(code_point);
  for (std::size_t i = 0; i < 128; ++i) {
    if (kUpperHalf[i] == code_point) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// The code point of the sequence at text[at...] and its length, or nothing for a broken one.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};
std::optional<Decoded> decode(std::string_view text, std::size_t at) {
  // Unsigned first: where char is signed, a byte of 0x80 or more would be negative and pass the
  // ASCII test below.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead < 0x80) return Decoded{lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07u;
  } else {
    // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a sequence.
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six low bits: C3 A9 starts as 3 and becomes 3 << 6 | 0x29 =
    // 0xE9, which is entry 2 of the table and so byte 0x82.
    code_point = code_point << 6 | (next & 0x3Fu);
  }
  // The least code point that needs each length, indexed by length: C0 AF decodes to 0x2F, below
  // 0x80, and is refused as overlong.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kLeast[length] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
}

}  // namespace

std::string utf8_to_cp437(std::string_view utf8) {
  std::string cp437;
  // Enough for the whole result, since each step consumes at least one byte and appends one.
  cp437.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<Decoded> character = decode(utf8, at);
    if (!character) {
      cp437 += '?';
      // Not the length the lead byte promised: in C3 41 the 41 is still read as "A", giving "?A".
      ++at;
      continue;
    }
    const std::optional<unsigned char> byte = cp437_byte_of(character->code_point);
    cp437 += byte ? static_cast<char>(*byte) : '?';
    at += character->length;
  }
  return cp437;
}

}  // namespace marvol::survey
