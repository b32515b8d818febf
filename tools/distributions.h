#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "random.h"

namespace marvol::tools {

// The most users one town gets while a flatter spread can keep it there: well below the 32767
// a tally count holds, and small enough that every figure sum fits (see user_figures).
inline constexpr std::uint32_t kLargestTown = 5000;
// The most users a town may have before marvol's 16-bit user count overflows.
inline constexpr std::uint32_t kTallyCountLimit = 32767;
// What any one figure summed over a town's users stays at or below.
inline constexpr std::int64_t kTownSumLimit = 32000;

// How many users each of towns towns gets, largest first, summing to users. Every town gets at
// least one user while there are enough; the rest follow a Zipf law (the k-th town in proportion
// to 1/k^s), with s lowered from 1 as far as needed to keep the largest town at kLargestTown.
std::vector<std::uint32_t> town_sizes(std::uint64_t users, std::size_t towns);

// A whole number in [0, high], its bit length drawn uniformly: many small values, a long tail.
std::uint32_t log_uniform(Random& random, std::uint32_t high);

struct Figures {
  std::int16_t calls = 0;
  std::int32_t messages = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
};

// Heavy-tailed figures for one user of a town of town_size users. Each figure stays at or
// below kTownSumLimit / town_size, so no town's sum can leave 16 bits.
Figures user_figures(Random& random, std::uint32_t town_size);

// A security level for the screening field: the excluded value for a few percent of users, one
// of the usual levels (never the excluded value) for the rest.
std::int16_t screening_level(Random& random, std::int16_t excluded);

// A telephone text: mostly "ddd-ddd-dddd" with the given area code, a few percent in the other
// shapes hosts hold ("(ddd) ddd-dddd", "ddd/ddd-dddd", blank, or garbage). At most 30 bytes.
std::string telephone_text(Random& random, int area_code);

// Picks towns for users one at a time so that, over the whole file, town i gets exactly
// sizes[i] users in a random order. A Fenwick tree over the remaining counts: log time each.
class TownPicker {
 public:
  explicit TownPicker(const std::vector<std::uint32_t>& sizes);
  // The town of the next user; must not be called more often than the sizes add up to.
  std::size_t next(Random& random);

 private:
  std::vector<std::uint64_t> tree_;
  std::uint64_t remaining_ = 0;
  std::size_t top_bit_ = 0;
};

}  // namespace marvol::tools
