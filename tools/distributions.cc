/*
 * Draws made-up users: the size of each town, the town of the next user, and one user's figures,
 * security level and telephone text. town_sizes uses no randomness; it searches for a Zipf
 * exponent and hands it to zipf_sizes. TownPicker takes such sizes and uses up one place with each
 * pick, while user_figures needs only the size of the user's town to bound its results.
 */
#include "distributions.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace marvol::tools {
namespace {

// Sizes for the given Zipf exponent: one user each, the rest shared by largest remainder.
std::vector<std::uint32_t> zipf_sizes(std::uint64_t users, std::size_t towns, double exponent) {
  // With fewer users than towns the base is 0 and the weights alone share them out, so some towns
  // stay empty. The subtraction cannot wrap either way.
  const std::uint64_t base = users >= towns ? 1 : 0;
  const std::uint64_t rest = users - base * towns;
  std::vector<double> weights(towns);
  double total = 0;
  for (std::size_t k = 0; k < towns; ++k) {
    weights[k] = 1.0 / std::pow(static_cast<double>(k + 1), exponent);
    total += weights[k];
  }
  std::vector<std::uint32_t> sizes(towns);
  std::vector<std::pair<double, std::size_t>> remainders(towns);
  std::uint64_t given = 0;
  for (std::size_t k = 0; k < towns; ++k) {
    const double share = static_cast<double>(rest) * weights[k] / total;
    const double whole = std::floor(share);
    sizes[k] = static_cast<std::uint32_t>(base + static_cast<std::uint64_t>(whole));
    given += static_cast<std::uint64_t>(whole);
    remainders[k] = {share - whole, k};
  }
  // Ties go to the larger town, so the sizes stay in descending order.
  std::stable_sort(remainders.begin(), remainders.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // Rounding down leaves over fewer users than there are towns. Ten users in three towns at
  // exponent 1: the 7 beyond the base split into 3.82, 1.91 and 1.27, the two left over go to the
  // second and first towns, and the sizes are 5, 3 and 2.
  for (std::size_t i = 0; given < rest; ++i, ++given) ++sizes[remainders[i].second];
  std::stable_sort(sizes.begin(), sizes.end(), std::greater<>());
  return sizes;
}

std::string digits(Random& random, int count, int first_minimum) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int low = i == 0 ? first_minimum : 0;
    text += static_cast<char>('0' + low +
                              static_cast<int>(random.below(static_cast<std::uint64_t>(10 - low))));
  }
  return text;
}

}  // namespace

std::uint32_t log_uniform(Random& random, std::uint32_t high) {
  if (high == 0) return 0;
  const auto bits = static_cast<std::uint32_t>(std::bit_width(high));
  // Each bit length up to that of high is equally likely. For high 5, length 0 gives 0, length 2
  // gives 2 or 3, and length 3 gives 4 or 5.
  const auto length = static_cast<std::uint32_t>(random.below(bits + 1));
  if (length == 0) return 0;
  const std::uint32_t low = 1U << (length - 1);
  // At length 32 the shift wraps to 0 and the subtraction to the largest 32-bit value, which is
  // still the right top.
  const std::uint32_t top = std::min(high, (low << 1) - 1);
  return low + static_cast<std::uint32_t>(random.below(top - low + 1));
}

std::vector<std::uint32_t> town_sizes(std::uint64_t users, std::size_t towns) {
  if (towns == 0) return {};
  // The largest share falls as the exponent falls; find the largest exponent up to 1 whose
  // largest town fits. Largest remainder gives the first town at most one more than its floor.
  const std::uint64_t base = users >= towns ? 1 : 0;
  const auto rest = static_cast<double>(users - base * towns);
  const auto largest = [&](double exponent) {
    double total = 0;
    for (std::size_t k = 0; k < towns; ++k) {
      total += 1.0 / std::pow(static_cast<double>(k + 1), exponent);
    }
    return static_cast<double>(base) + std::floor(rest / total) + 1;
  };
  double exponent = 1.0;
  if (largest(exponent) > kLargestTown) {
    double low = 0.0;
    double high = 1.0;
    // low moves only to exponents that fit. If even the flat spread is too big it stays 0: a
    // million users in 100 towns get 10000 each.
    for (int step = 0; step < 20; ++step) {
      const double middle = (low + high) / 2;
      (largest(middle) <= kLargestTown ? low : high) = middle;
    }
    exponent = low;
  }
  return zipf_sizes(users, towns, exponent);
}

Figures user_figures(Random& random, std::uint32_t town_size) {
  // A town of 5000 gives a cap of 6, so its calls add up to at most 30000. Above 32000 users the
  // cap is 0, and the test below then keeps the subtraction of 1 from wrapping.
  const auto cap = static_cast<std::uint32_t>(
      std::min<std::int64_t>(kTownSumLimit / std::max<std::uint32_t>(town_size, 1), 32767));
  Figures figures;
  const std::uint32_t calls =
      cap == 0 ? 0 : 1 + log_uniform(random, std::min<std::uint32_t>(cap, 3000) - 1);
  figures.calls = static_cast<std::int16_t>(calls);
  figures.messages = static_cast<std::int32_t>(log_uniform(random, std::min(cap, calls)));
  figures.uploads = static_cast<std::int32_t>(log_uniform(random, std::min(cap, calls / 4)));
  figures.downloads = static_cast<std::int32_t>(log_uniform(random, std::min(cap, calls)));
  return figures;
}

std::int16_t screening_level(Random& random, std::int16_t excluded) {
  const std::uint64_t roll = random.below(1000);
  if (roll < 30) return excluded;
  const int level = roll < 480 ? 10 : roll < 780 ? 20 : roll < 930 ? 30 : 100;
  // An excluded value that is itself a usual level moves by 5, so 20 becomes 25 and the first 3
  // percent stay its only source.
  return static_cast<std::int16_t>(level == excluded ? level + 5 : level);
}

std::string telephone_text(Random& random, int area_code) {
  const std::string code = std::to_string(area_code);
  const std::string exchange = digits(random, 3, 2);
  const std::string line = digits(random, 4, 0);
  const std::uint64_t roll = random.below(1000);
  if (roll < 900) return code + "-" + exchange + "-" + line;
  if (roll < 930) return "(" + code + ") " + exchange + "-" + line;
  if (roll < 960) return code + "/" + exchange + "-" + line;
  if (roll < 980)
    return random.below(2) == 0 ? std::string() : std::string(1 + random.below(10), ' ');
  // What people type when a form insists: none of it reads as an area code of the table.
  switch (random.below(8)) {
    case 0:
      return "N/A";
    case 1:
      return "none";
    case 2:
      return "unlisted";
    case 3:
      return "xxx-xxx-xxxx";
    case 4:
      return "555-" + line;
    case 5:
      return "1-800-" + exchange + "-" + line;
    case 6:
      return code + " " + exchange + " " + line;
    default:
      return code + "." + exchange + "." + line;
  }
}

TownPicker::TownPicker(const std::vector<std::uint32_t>& sizes) : tree_(sizes.size() + 1, 0) {
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    remaining_ += sizes[i];
    // j & (~j + 1) is the lowest set bit of j, and slot j sums that many towns up to town j - 1:
    // sizes 5, 3, 2 fill slots 1 to 3 with 5, 8, 2.
    for (std::size_t j = i + 1; j < tree_.size(); j += j & (~j + 1)) tree_[j] += sizes[i];
  }
  top_bit_ = sizes.empty() ? 0 : std::bit_floor(sizes.size());
}

std::size_t TownPicker::next(Random& random) {
  std::uint64_t target = random.below(remaining_);
  // Descend the tree to the first town whose running total exceeds target.
  std::size_t position = 0;
  for (std::size_t step = top_bit_; step != 0; step >>= 1) {
    const std::size_t next_position = position + step;
    // The <= passes over towns with nothing left. With sizes 5, 3, 2 and target 6, slot 2 (8) is
    // too big, slot 1 (5) is taken and leaves 1, and the answer is town 1.
    if (next_position < tree_.size() && tree_[next_position] <= target) {
      position = next_position;
      target -= tree_[position];
    }
  }
  for (std::size_t j = position + 1; j < tree_.size(); j += j & (~j + 1)) --tree_[j];
  --remaining_;
  return position;
}

}  // namespace marvol::tools
