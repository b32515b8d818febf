#include "bulletin/ranking.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <utility>

namespace marvol::bulletin {
namespace {

constexpr std::size_t kMaxDigitValues = std::size_t{1} << 16;

using Weights = std::array<std::uint16_t, 256>;

// The digits of the sort, most significant first. A digit is made of some key positions, and
// each of those gives every byte value a weight: its rank among the values that occur at that
// position, times the number of value combinations of the digit's later positions. A key's digit
// value is the sum of the weights of its bytes there.
struct Digits {
  std::vector<std::size_t> positions;  // of the first digit, then of the second, ...
  std::vector<Weights> weights;        // one for each of those positions
  std::vector<std::size_t> ends;       // where the positions of each digit end
  std::vector<std::size_t> values;     // how many values each digit takes
};

const unsigned char* key_at(const char* first_key, std::size_t n, std::size_t stride) {
  return reinterpret_cast<const unsigned char*>(first_key + n * stride);
}

// Byte value b occurs at key position p when seen[p * 256 + b] is 1.
std::vector<unsigned char> values_seen(const char* first_key, std::size_t count, std::size_t stride,
                                       std::size_t key_length) {
  std::vector<unsigned char> seen(key_length * 256);
  unsigned char* at = seen.data();
  for (std::size_t n = 0; n < count; ++n) {
    const unsigned char* key = key_at(first_key, n, stride);
    std::size_t p = 0;
    for (; p + 4 <= key_length; p += 4) {
      at[p * 256 + key[p]] = 1;
      at[(p + 1) * 256 + key[p + 1]] = 1;
      at[(p + 2) * 256 + key[p + 2]] = 1;
      at[(p + 3) * 256 + key[p + 3]] = 1;
    }
    for (; p < key_length; ++p) at[p * 256 + key[p]] = 1;
  }
  return seen;
}

// The digits of the keys; none when all keys are alike. A position at which every key holds the
// same byte decides nothing and is left out.
Digits digits_of(const char* first_key, std::size_t count, std::size_t stride,
                 std::size_t key_length) {
  const std::vector<unsigned char> seen = values_seen(first_key, count, stride, key_length);
  Digits digits;
  std::size_t digit_start = 0;
  for (std::size_t position = 0; position < key_length; ++position) {
    Weights rank{};
    std::size_t values = 0;
    for (std::size_t byte = 0; byte < 256; ++byte) {
      rank[byte] = static_cast<std::uint16_t>(values);
      values += seen[position * 256 + byte];
    }
    if (values < 2) continue;
    if (digits.values.empty() || digits.values.back() * values > kMaxDigitValues) {
      digit_start = digits.positions.size();
      digits.ends.push_back(digit_start);
      digits.values.push_back(1);
    }
    // Each earlier position of the digit weighs as many times more as this one has values.
    for (std::size_t i = digit_start; i < digits.weights.size(); ++i) {
      for (std::uint16_t& weight : digits.weights[i]) {
        weight = static_cast<std::uint16_t>(weight * values);
      }
    }
    digits.positions.push_back(position);
    digits.weights.push_back(rank);
    ++digits.ends.back();
    digits.values.back() *= values;
  }
  return digits;
}

}  // namespace

std::vector<std::uint32_t> largest_first_order(const char* first_key, std::size_t count,
                                               std::size_t stride, std::size_t key_length) {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  if (count < 2) return order;
  const Digits digits = digits_of(first_key, count, stride, key_length);
  const std::size_t digit_count = digits.values.size();
  if (digit_count == 0) return order;

  // The value of every key's every digit, one digit after the other.
  const auto values = std::make_unique_for_overwrite<std::uint16_t[]>(digit_count * count);
  for (std::size_t n = 0; n < count; ++n) {
    const unsigned char* key = key_at(first_key, n, stride);
    std::size_t i = 0;
    for (std::size_t d = 0; d < digit_count; ++d) {
      std::uint32_t value = 0;
      for (const std::size_t end = digits.ends[d]; i < end; ++i) {
        value += digits.weights[i][key[digits.positions[i]]];
      }
      values[d * count + n] = static_cast<std::uint16_t>(value);
    }
  }

  // Least significant digit first; each pass is a stable counting sort, largest value first.
  std::vector<std::uint32_t> sorted(count);
  std::vector<std::uint32_t> next(kMaxDigitValues);
  for (std::size_t d = digit_count; d-- > 0;) {
    const std::uint16_t* digit_values = values.get() + d * count;
    const std::size_t range = digits.values[d];
    std::fill(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(range), 0);
    for (std::size_t n = 0; n < count; ++n) ++next[digit_values[n]];
    std::uint32_t start = 0;
    for (std::size_t value = range; value-- > 0;) start += std::exchange(next[value], start);
    for (const std::uint32_t n : order) sorted[next[digit_values[n]]++] = n;
    order.swap(sorted);
  }
  return order;
}

}  // namespace marvol::bulletin
