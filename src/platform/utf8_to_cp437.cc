/*
 * Converts UTF-8 to code page 437 and cuts UTF-8 into parts that match the converted text.
 * decode() settles what counts as a character, and the functions after it step through the text by
 * its verdict: a whole sequence is one step, a byte that starts none is a step of its own. Each
 * step yields one converted byte, so positions can be counted back.
 */
#include "platform/utf8_to_cp437.h"

#include <cstdint>
#include <optional>

#include "platform/cp437.h"

namespace marvol::platform {
namespace {

// The code point of the sequence at text[at...] and its length, or nothing for a broken one.
struct Decoded {
  char32_t code_point;
  std::size_t length;
};
// at must lie inside the text, because the lead byte is read before the size is checked; the
// callers' loops see to that.
std::optional<Decoded> decode(std::string_view text, std::size_t at) {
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
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives
    // 0xE9.
    code_point = code_point << 6 | (next & 0x3Fu);
  }
  // Indexed by length: the smallest code point that needs so many bytes. C0 AF decodes to 0x2F,
  // below the 0x80 for two bytes, and is refused.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < kLeast[length] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{code_point, length};
}

// The length of the character at utf8[at...] as utf8_to_cp437() takes it: a byte of a broken
// sequence alone.
std::size_t character_length(std::string_view utf8, std::size_t at) {
  const std::optional<Decoded> character = decode(utf8, at);
  return character ? character->length : 1;
}

}  // namespace

std::string utf8_to_cp437(std::string_view utf8) {
  std::string cp437;
  cp437.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<Decoded> character = decode(utf8, at);
    if (!character) {
      cp437 += '?';
      // Passing one byte only lets a good character right after a broken lead still be decoded.
      ++at;
      continue;
    }
    // A NUL would end the text where the tally keeps it.
    const std::optional<unsigned char> byte =
        character->code_point == 0 ? std::nullopt
                                   : platform::cp437_from_unicode(character->code_point);
    cp437 += byte ? static_cast<char>(*byte) : '?';
    at += character->length;
  }
  return cp437;
}

std::string_view utf8_of_cp437_part(std::string_view utf8, std::size_t first, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t skipped = 0; skipped < first && at < utf8.size(); ++skipped) {
    at += character_length(utf8, at);
  }
  std::size_t end = at;
  for (std::size_t taken = 0; taken < count && end < utf8.size(); ++taken) {
    end += character_length(utf8, end);
  }
  // Steps stop at the end of the text, so at is at most utf8.size() and substr() gives an empty
  // part, not an exception, when first lies beyond it.
  return utf8.substr(at, end - at);
}

std::string_view utf8_within(std::string_view utf8, std::size_t size) {
  std::size_t end = 0;
  while (end < utf8.size()) {
    const std::size_t next = end + character_length(utf8, end);
    if (next > size) break;
    end = next;
  }
  return utf8.substr(0, end);
}

std::string cp437_of_utf8_or_cp437(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<Decoded> character = decode(text, at);
    if (!character) return std::string(text);
    at += character->length;
  }
  return utf8_to_cp437(text);
}

}  // namespace marvol::platform
