#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace marvol::platform {

// Bytes tested eight at a time, as one 64-bit word: most text holds none of the few bytes a
// reader looks for, and one test of a word says so.

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;

// The eight bytes at bytes as one word.
inline std::uint64_t word_at(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  return word;
}

// 0x80 in each byte of word that is byte, and 0 in every other byte.
constexpr std::uint64_t bytes_equal_to(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t zero_where_equal = word ^ (kEachByte * byte);
  return ~(((zero_where_equal & kLow7) + kLow7) | zero_where_equal | kLow7);
}

// Not 0 when some byte of word is below 32. (A borrow can mark a byte wrongly only above one
// that is below 32, so it says whether there is one, not which.)
constexpr std::uint64_t some_byte_below_32(std::uint64_t word) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  return (word - kEachByte * 32) & ~word & kHighBits;
}

// Where the first byte marked with 0x80 in marks (not 0) stands among the word's bytes.
constexpr std::size_t first_marked_byte(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  }
}

// The marks of a word (0x80 in each marked byte, 0 in the others) as eight bits: bit i for the
// word's byte i in memory order, so that the bits of words read one after the other can be
// joined into one mask of a longer text.
constexpr std::uint64_t marked_byte_bits(std::uint64_t marks) {
  // The multiplier moves the top bit of each byte into the top byte, each to its own place,
  // with no two products meeting (so no carries).
  if constexpr (std::endian::native == std::endian::little) {
    return ((marks >> 7) * 0x0102040810204080) >> 56;
  } else {
    return ((marks >> 7) * 0x8040201008040201) >> 56;
  }
}

}  // namespace marvol::platform
