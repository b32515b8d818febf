#include "bulletin/ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace marvol::bulletin {
namespace {

// Keys laid out as the list lines hold them: key_length bytes at offset within records of stride
// bytes, with other bytes around them that must play no part.
struct Keys {
  std::size_t stride;
  std::size_t offset;
  std::size_t key_length;
  std::string records;

  std::size_t count() const { return records.size() / stride; }
  const char* first_key() const { return records.data() + offset; }
};

// The order a stable sort gives, largest key first by unsigned byte value.
std::vector<std::uint32_t> stable_sort_order(const Keys& keys) {
  std::vector<std::uint32_t> order(keys.count());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::stable_sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) {
    return std::memcmp(keys.first_key() + a * keys.stride, keys.first_key() + b * keys.stride,
                       keys.key_length) > 0;
  });
  return order;
}

// Makes count records whose key byte at each position comes from byte(random, n, position); the
// bytes outside the keys are random.
Keys make_keys(std::size_t count, std::size_t stride, std::size_t offset, std::size_t key_length,
               const std::function<unsigned char(std::mt19937&, std::size_t, std::size_t)>& byte) {
  std::mt19937 random(static_cast<std::uint32_t>(count * 31 + key_length));
  std::uniform_int_distribution<int> any(0, 255);
  Keys keys{stride, offset, key_length, std::string(count * stride, '\0')};
  for (std::size_t n = 0; n < count; ++n) {
    for (std::size_t i = 0; i < stride; ++i) {
      keys.records[n * stride + i] = static_cast<char>(any(random));
    }
    for (std::size_t position = 0; position < key_length; ++position) {
      keys.records[n * stride + offset + position] = static_cast<char>(byte(random, n, position));
    }
  }
  return keys;
}

struct OrderCase {
  const char* name;
  Keys keys;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class LargestFirstOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(LargestFirstOrderTest, IsTheOrderOfAStableSort) {
  const Keys& keys = GetParam().keys;
  EXPECT_EQ(largest_first_order(keys.first_key(), keys.count(), keys.stride, keys.key_length),
            stable_sort_order(keys));
}

unsigned char from(std::mt19937& random, std::initializer_list<unsigned char> values) {
  std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
  return values.begin()[pick(random)];
}

// Right-aligned number fields as a list line holds them, with negative counts and blanks.
Keys list_like_keys(std::size_t count) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> small(-15, 40);
  std::uniform_int_distribution<int> large(-9999, 32767);
  Keys keys{63, 32, 29, std::string()};
  for (std::size_t n = 0; n < count; ++n) {
    char fields[64];
    std::snprintf(fields, sizeof fields, "%5d %5d %5d %5d %5d", small(random), large(random),
                  small(random), small(random) % 3, large(random) % 50);
    std::string line = "Town " + std::to_string(n) + ", NC";
    line.resize(32, ' ');
    keys.records += line + fields + "\r\n";
  }
  return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LargestFirstOrderTest,
    testing::Values(
        OrderCase{"NoKeys", make_keys(0, 63, 32, 29, [](auto&, auto, auto) { return 'x'; })},
        OrderCase{"OneKey", make_keys(1, 63, 32, 29, [](auto&, auto, auto) { return 'x'; })},
        OrderCase{"AllAlikeKeepTheirOrder",
                  make_keys(500, 63, 32, 29, [](auto&, auto, auto) { return ' '; })},
        OrderCase{"AnyByteAnywhere", make_keys(3000, 63, 32, 29,
                                               [](std::mt19937& random, auto, auto) {
                                                 return static_cast<unsigned char>(random() & 0xFF);
                                               })},
        // Few values, so most keys have equals; bytes on both sides of 127 (a signed char
        // comparison would put 0x80 and 0xFF below 0x00).
        OrderCase{"FewValuesManyEqualKeys",
                  make_keys(5000, 63, 32, 29,
                            [](std::mt19937& random, auto, auto) {
                              return from(random, {0x00, 0x7F, 0x80, 0xFF});
                            })},
        OrderCase{"ListLinesWithNegativeCounts", list_like_keys(4000)},
        // Every byte value at two positions: one digit takes exactly 65536 values.
        OrderCase{"AllByteValuesAtTwoPositions",
                  make_keys(70000, 4, 1, 3,
                            [](auto&, std::size_t n, std::size_t position) {
                              if (position == 0) return static_cast<unsigned char>(n % 256);
                              if (position == 1) return static_cast<unsigned char>(n * 7 / 256);
                              return static_cast<unsigned char>('k');
                            })},
        // Three values at each of 24 positions: ten positions make up one digit.
        OrderCase{"ManyPositionsInOneDigit", make_keys(4000, 24, 0, 24,
                                                       [](std::mt19937& random, auto, auto) {
                                                         return from(random, {'a', 'b', 'c'});
                                                       })},
        // Positions where all keys agree, between and around those that differ.
        OrderCase{"AgreeingPositionsInBetween",
                  make_keys(3000, 40, 3, 37,
                            [](std::mt19937& random, auto, std::size_t position) {
                              if (position % 5 != 2) return static_cast<unsigned char>('=');
                              return from(random, {'0', '1', '2', ' ', '-'});
                            })},
        // Keys that differ only in their last byte, and the same with a one-byte key.
        OrderCase{"OnlyTheLastByteDiffers",
                  make_keys(2000, 63, 32, 29,
                            [](std::mt19937& random, auto, std::size_t position) {
                              return position == 28 ? from(random, {'1', '2', '9'})
                                                    : static_cast<unsigned char>(' ');
                            })},
        OrderCase{"OneByteKeys", make_keys(2000, 1, 0, 1,
                                           [](std::mt19937& random, auto, auto) {
                                             return static_cast<unsigned char>(random() & 0xFF);
                                           })}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace marvol::bulletin
