/*
 * Splits the figures from 1 to the largest into four ranges that begin at its rounded-up quarter
 * powers, and finds the range of a figure. map_steps() derives each upper bound from the next
 * lower one; step_of() needs only the lower bounds.
 */
#include "bulletin/map_steps.h"

#include <algorithm>
#include <cmath>

namespace marvol::bulletin {
namespace {

// Below this, most^3 and the candidate's fourth power fit 64 bits and the root is checked exactly.
constexpr std::int64_t kExactBelow = std::int64_t{1} << 20;

std::int64_t power(std::int64_t base, int exponent) {
  std::int64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// The smallest whole x with x^4 >= most^quarters, so most^(quarters / 4) rounded up.
std::int64_t quarter_power_rounded_up(std::int64_t most, int quarters) {
  auto x = static_cast<std::int64_t>(
      std::ceil(std::pow(static_cast<double>(most), static_cast<double>(quarters) / 4.0)));
  // pow() may land just above a whole root, which ceil() then lifts one too far; whole-number
  // steps settle it.
  if (most < kExactBelow) {
    const std::int64_t target = power(most, quarters);
    while (x > 1 && power(x - 1, 4) >= target) --x;
    while (power(x, 4) < target) ++x;
  }
  return std::max<std::int64_t>(x, 1);
}

}  // namespace

int MapSteps::step_of(std::int64_t users) const {
  if (users <= 0) return 0;
  int step = 1;
  for (int k = 2; k < kCount; ++k) {
    // The last match wins, so where steps share a lowest figure the empty ones are passed over.
    if (users >= lowest[k]) step = k;
  }
  return step;
}

MapSteps map_steps(std::int64_t most) {
  MapSteps steps;
  steps.lowest[0] = 0;
  steps.highest[0] = 0;
  if (most <= 0) {
    for (int k = 1; k < MapSteps::kCount; ++k) {
      steps.lowest[k] = 1;
      steps.highest[k] = 0;
    }
    return steps;
  }
  steps.lowest[1] = 1;
  for (int k = 2; k < MapSteps::kCount; ++k) {
    steps.lowest[k] = std::max(steps.lowest[k - 1], quarter_power_rounded_up(most, k - 1));
  }
  // For most 100 the lowest figures are 0, 1, 4, 10, 32, the highest 0, 3, 9, 31, 100.
  for (int k = 1; k + 1 < MapSteps::kCount; ++k) steps.highest[k] = steps.lowest[k + 1] - 1;
  steps.highest[MapSteps::kCount - 1] = most;
  return steps;
}

}  // namespace marvol::bulletin
