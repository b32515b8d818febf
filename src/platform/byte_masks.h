#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_words.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MARVOL_BYTE_MASKS_SSE2 1
#endif

namespace marvol::platform {

// The bytes of a 64-byte block that equal one value, as a mask: bit i for block[i]. A reader
// that looks for a few separators in mostly empty text tests 64 bytes in a handful of steps.

inline constexpr std::size_t kMaskBlock = 64;

// Eight bytes at a time, on any processor.
inline std::uint64_t equal_byte_mask_by_words(const char* block, unsigned char byte) {
  std::uint64_t mask = 0;
  for (std::size_t word = 0; word < kMaskBlock / 8; ++word) {
    mask |= marked_byte_bits(bytes_equal_to(word_at(block + 8 * word), byte)) << (8 * word);
  }
  return mask;
}

// Sixteen bytes at a time where the processor can (SSE2, every x86-64), else by words.
// (figures: docs/performance.md, "Fast paths and their figures").
inline std::uint64_t equal_byte_mask(const char* block, unsigned char byte) {
#ifdef MARVOL_BYTE_MASKS_SSE2
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
  std::uint64_t mask = 0;
  for (std::size_t part = 0; part < kMaskBlock / 16; ++part) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));  // NOLINT
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    mask |= std::uint64_t{bits} << (16 * part);
  }
  return mask;
#else
  return equal_byte_mask_by_words(block, byte);
#endif
}

namespace byte_masks_detail {
// For each byte value: the places of its set bits, from the lowest, and how many there are.
struct BytePlaces {
  std::array<std::uint16_t, 8> places;
  std::uint8_t count;
};
inline constexpr auto kBytePlaces = [] {
  std::array<BytePlaces, 256> table{};
  for (std::size_t value = 0; value < 256; ++value) {
    for (std::uint16_t bit = 0; bit < 8; ++bit) {
      if ((value >> bit & 1u) != 0) table[value].places[table[value].count++] = bit;
    }
  }
  return table;
}();
}  // namespace byte_masks_detail

// The places of the bits set in mask, each plus base, written in order to places; returns how
// many there are. Byte by byte through a table, with no step for each bit: eight places are
// written for each byte of the mask, so places must have room for 64 + 7 of them, and those
// past the count returned are left over. base + 63 must fit in 16 bits.
inline std::size_t set_bit_places(std::uint64_t mask, std::uint16_t base, std::uint16_t* places) {
  // The base is added to four places at once: no place passes 16 bits, so no sum carries into
  // its neighbour.
  constexpr std::uint64_t kEachPlace = 0x0001000100010001;
  std::size_t count = 0;
  for (unsigned byte = 0; byte < 8; ++byte, mask >>= 8) {
    const auto& entry = byte_masks_detail::kBytePlaces[mask & 0xFF];
    const std::uint64_t offset = kEachPlace * (base + 8u * byte);
    std::uint64_t words[2];
    std::memcpy(words, entry.places.data(), sizeof words);
    words[0] += offset;
    words[1] += offset;
    std::memcpy(places + count, words, sizeof words);
    count += entry.count;
  }
  return count;
}

}  // namespace marvol::platform
