#pragma once

#include <array>
#include <cstdint>

namespace marvol::bulletin {

// The five colour steps of the map: step 0 is no users, steps 1 to 4 share the figures from 1 to
// the largest in geometric steps (lowest figure of step k about most^((k - 1) / 4)), so a few
// large regions do not leave all others in one colour. Step k holds the figures from lowest[k] to
// highest[k]; a step whose lowest is above its highest holds none (a small largest figure leaves
// some of the lower steps empty), and the largest figure is always in step 4.
struct MapSteps {
  static constexpr int kCount = 5;
  std::int64_t lowest[kCount] = {};
  std::int64_t highest[kCount] = {};

  int step_of(std::int64_t users) const;
  bool empty(int step) const { return lowest[step] > highest[step]; }
};

// The steps for figures from 0 to most.
MapSteps map_steps(std::int64_t most);

}  // namespace marvol::bulletin
