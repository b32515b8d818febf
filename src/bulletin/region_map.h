#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bulletin/dialect.h"
#include "bulletin/map_steps.h"
#include "bulletin/region_tiles.h"

namespace marvol::bulletin {

// Users summed over all towns of each region text (the empty text included).
using UsersPerRegion = std::map<std::string, std::int64_t>;

// The users of every tally record of the tally file, summed per region text.
UsersPerRegion users_per_region(const std::string& tally_path);

// What the map shows.
struct MapFigures {
  std::vector<std::int64_t> tile_users;  // for each of region_tiles()
  std::int64_t without_region = 0;       // users under the empty region text
  std::int64_t outside_map = 0;          // users of a region that has no tile
  // For each tile, a number shared by the tiles of one text that names several, 0 for none.
  std::vector<int> shared_with;
  MapSteps steps;  // from the largest figure of a tile
};

// The figure of a tile is the users of the region texts that name it; the users of a text
// naming several tiles (area codes they share) are the figure of each of those tiles.
MapFigures map_figures(const UsersPerRegion& users);

// The lines of the map bulletin in the given form, without their CR LF: the page header line,
// the title bar, the map with its legend, the line of the users not on it and the credit bar; 23
// lines (22 in WWIV's forms, whose clear starts the title bar's line), none wider than 77
// columns.
std::vector<std::string> map_lines(const MapFigures& figures, Dialect dialect = Dialect::kNative,
                                   std::string_view board_name = {});

// Where a tile's first cell stands on the caller's screen in the native form, row and column
// counted from 0 (the page header line is row 0): the label is the two cells after it, and the
// tile is four cells wide with a row of half blocks under it.
struct ScreenCell {
  int row;
  int column;
};
ScreenCell tile_cell(const Tile& tile);

// Writes the map bulletin of the tally file to path in the given form, with board_name in its
// credit bar where given; an earlier file is replaced only once the new one is complete.
void write_map_bulletin(const std::string& path, const std::string& tally_path,
                        Dialect dialect = Dialect::kNative, std::string_view board_name = {});

// The background colour of each step's tiles, and the colour of their labels.
inline constexpr int kStepColours[MapSteps::kCount] = {1, 3, 2, 6, 4};
inline constexpr int kStepLabelColours[MapSteps::kCount] = {7, 0, 0, 15, 15};

}  // namespace marvol::bulletin
