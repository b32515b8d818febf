#pragma once

#include <cstddef>
#include <string_view>

// How long the two texts of a place, a (town, region) pair, may be. The files that hold a place
// (the host's city field, the tally record, the place index) are sized from these and check so
// at compile time.
namespace marvol::survey {

// A town as the host's city field holds it: the bytes before its NUL.
inline constexpr std::size_t kLongestTown = 30;
// A region as the region tables write it: a state's abbreviation or a province in full.
inline constexpr std::size_t kShortestRegion = 2;
inline constexpr std::size_t kLongestRegion = 16;

// The region of a caller of another host who named a place that gives no region of the run's
// table (a country abroad in his text or his country field, a region the table has no row for),
// as his host's reader hands it to the tally: so that he is never taken for a caller who typed no
// region when the board's callers give one. No table holds it (their texts are printable), and
// the step after the tally makes it the empty region again before anything else reads the tally.
inline constexpr std::string_view kNamedNoRegion = "\x01";

}  // namespace marvol::survey
