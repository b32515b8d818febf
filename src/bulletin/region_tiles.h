#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace marvol::bulletin {

// One square of the tile-grid map: a US state, DC, or a Canadian province or territory, labelled
// with its two-letter postal abbreviation, at a row and column of the grid (both from 0).
struct Tile {
  std::string_view label;
  int row;
  int column;
};

inline constexpr int kTileRows = 9;
inline constexpr int kTileColumns = 13;

// The 64 tiles, in the order of the grid's rows. The 51 US tiles lie as on the common square
// tile-grid map of the states (twelve columns, eight rows; Alaska at the top left, Maine at the
// top right, Hawaii at the bottom left, Texas and Florida along the bottom); the provinces and
// territories fill the rows and gaps above it, each near the states it borders.
std::span<const Tile> region_tiles();

// The tiles (indexes into region_tiles()) that the users of a region text belong on: one for a
// state, DC, a province or a territory, also where a caller named it alone in a row it shares
// ("Nova Scotia", "PEI", "Yukon", "NT", "Nunavut"); all of those a row names when its area codes
// are shared ("Nova Scotia/PEI", "Yukon/NT/Nunavut"); none for the empty text, the US
// territories and the other members of the numbering plan.
std::vector<std::size_t> tiles_of_region(std::string_view region);

}  // namespace marvol::bulletin
