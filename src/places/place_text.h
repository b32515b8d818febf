#pragma once

#include <cstddef>

// How long the two texts of a place, a (town, region) pair, may be. The files that hold a place
// (the host's city field, the tally record, the place index) are sized from these and check so
// at compile time.
namespace marvol::survey {

// A town as the host's city field holds it: the bytes before its NUL.
inline constexpr std::size_t kLongestTown = 30;
// A region as the region tables write it: a state's abbreviation or a province in full.
inline constexpr std::size_t kShortestRegion = 2;
inline constexpr std::size_t kLongestRegion = 16;

}  // namespace marvol::survey
