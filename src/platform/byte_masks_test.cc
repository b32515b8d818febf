/*
 * Checks the two ways of making an equal-byte mask against a plain loop over the block, and the
 * table-driven listing of set bits against a bit-by-bit one. The random generators have fixed
 * seeds, so each run tests the same data.
 */
#include "platform/byte_masks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace marvol::platform {
namespace {

std::uint64_t mask_byte_by_byte(const std::array<char, kMaskBlock>& block, unsigned char byte) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < kMaskBlock; ++i) {
    if (static_cast<unsigned char>(block[i]) == byte) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

// Blocks of tabs and text, of the bytes next to a tab, of high bytes and of one byte all
// through: both ways of making a mask give the byte-by-byte one, whatever the block's address.
TEST(ByteMasks, MarkEveryEqualByteAndNoOther) {
  std::mt19937 random(7);
  // The second mix holds near misses of a tab: 0x89 differs from 0x09 in the top bit alone, which
  // the word test masks off before its addition and must bring back by its OR with the unmasked
  // word.
  const char mixes[][5] = {{'\t', 'a', '\t', '\t', '\n'},
                           {'\t', '\x08', '\x0A', '\x89', '\xC9'},
                           {'\x80', '\xFF', '\x7F', '\0', '\t'},
                           {'\t', '\t', '\t', '\t', '\t'}};
  // Eight spare bytes leave room for a block at each shift from 0 to 7, so loads are tried at
  // addresses that are not multiples of 8 or 16.
  std::vector<char> bytes(kMaskBlock + 8);
  for (const auto& mix : mixes) {
    for (int round = 0; round < 200; ++round) {
      const std::size_t shift = static_cast<std::size_t>(round) % 8;
      std::array<char, kMaskBlock> block;
      for (char& c : block) c = mix[random() % 5];
      std::copy(block.begin(), block.end(), bytes.begin() + static_cast<std::ptrdiff_t>(shift));
      // 0x00 and 0xFF are the extremes, and 0x80 has just the top bit set, where a signed char
      // could compare wrongly.
      constexpr unsigned char kLookedFor[] = {0x09, 0x0A, 0x80, 0xFF, 0x00};
      for (const unsigned char byte : kLookedFor) {
        const std::uint64_t expected = mask_byte_by_byte(block, byte);
        EXPECT_EQ(equal_byte_mask(bytes.data() + shift, byte), expected);
        EXPECT_EQ(equal_byte_mask_by_words(bytes.data() + shift, byte), expected);
      }
    }
  }
}

TEST(ByteMasks, SetBitPlacesInOrder) {
  std::mt19937_64 random(7);
  // Covers no bits, the two end bits, all 64, and whole empty bytes between full ones:
  // 0x00FF00000000FF00 has bits 8 to 15 and 48 to 55, so its places run 968 to 975 and then 1008
  // to 1015.
  const std::uint64_t masks[] = {0,
                                 1,
                                 std::uint64_t{1} << 63,
                                 ~std::uint64_t{0},
                                 0x8000000000000001,
                                 0x00FF00000000FF00,
                                 random(),
                                 random()};
  for (const std::uint64_t mask : masks) {
    std::vector<std::uint16_t> expected;
    for (std::uint16_t bit = 0; bit < 64; ++bit) {
      // With base 960 the highest place is 960 + 63 = 1023.
      if ((mask >> bit & 1) != 0) expected.push_back(static_cast<std::uint16_t>(960 + bit));
    }
    // The seven extra places take what set_bit_places writes past its count.
    std::array<std::uint16_t, 64 + 7> places{};
    const std::size_t count = set_bit_places(mask, 960, places.data());
    // The count must match before the places are compared, as entries beyond it are leftovers.
    ASSERT_EQ(count, expected.size()) << mask;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), places.begin())) << mask;
  }
}

}  // namespace
}  // namespace marvol::platform
