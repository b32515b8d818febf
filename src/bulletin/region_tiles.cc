/*
 * Turns a region text into the map tiles it belongs on. tiles_of_region() gets the region's
 * two-letter codes from the postal tables and looks each one up through tile_labelled() in the
 * fixed table that region_tiles() hands out. The results are positions in that table, so they have
 * a meaning only together with it.
 */
#include "bulletin/region_tiles.h"

#include "places/postal_regions.h"

namespace marvol::bulletin {
namespace {

// Callers hold positions in this array, so moving an entry changes which tile an index means.
constexpr Tile kTiles[] = {
    {"NL", 0, 10}, {"NB", 0, 11}, {"PE", 0, 12},

    {"AK", 1, 0},  {"YT", 1, 1},  {"NT", 1, 2},  {"NU", 1, 3}, {"QC", 1, 10}, {"ME", 1, 11},
    {"NS", 1, 12},

    {"BC", 2, 0},  {"AB", 2, 1},  {"SK", 2, 2},  {"MB", 2, 3}, {"WI", 2, 5},  {"ON", 2, 6},
    {"VT", 2, 10}, {"NH", 2, 11},

    {"WA", 3, 0},  {"ID", 3, 1},  {"MT", 3, 2},  {"ND", 3, 3}, {"MN", 3, 4},  {"IL", 3, 5},
    {"MI", 3, 6},  {"NY", 3, 9},  {"MA", 3, 10},

    {"OR", 4, 0},  {"NV", 4, 1},  {"WY", 4, 2},  {"SD", 4, 3}, {"IA", 4, 4},  {"IN", 4, 5},
    {"OH", 4, 6},  {"PA", 4, 7},  {"NJ", 4, 8},  {"CT", 4, 9}, {"RI", 4, 10},

    {"CA", 5, 0},  {"UT", 5, 1},  {"CO", 5, 2},  {"NE", 5, 3}, {"MO", 5, 4},  {"KY", 5, 5},
    {"WV", 5, 6},  {"VA", 5, 7},  {"MD", 5, 8},  {"DE", 5, 9},

    {"AZ", 6, 1},  {"NM", 6, 2},  {"KS", 6, 3},  {"AR", 6, 4}, {"TN", 6, 5},  {"NC", 6, 6},
    {"SC", 6, 7},  {"DC", 6, 8},

    {"OK", 7, 3},  {"LA", 7, 4},  {"MS", 7, 5},  {"AL", 7, 6}, {"GA", 7, 7},

    {"HI", 8, 0},  {"TX", 8, 3},  {"FL", 8, 8},
};

std::size_t tile_labelled(std::string_view label) {
  for (std::size_t i = 0; i < std::size(kTiles); ++i) {
    if (kTiles[i].label == label) return i;
  }
  // One past the last index means no such tile, since 0 is a real one.
  return std::size(kTiles);
}

}  // namespace

std::span<const Tile> region_tiles() { return kTiles; }

std::vector<std::size_t> tiles_of_region(std::string_view region) {
  // The texts of both tables' rows and their parts, which agree where both have them; a US
  // territory has a code but no tile.
  std::string_view codes =
      survey::postal_regions(survey::AreaCodeTable::kCurrent).postal_code(region);
  if (codes.empty())
    codes = survey::postal_regions(survey::AreaCodeTable::k1996).postal_code(region);
  std::vector<std::size_t> tiles;
  // Codes are two letters with one byte between them: a five-byte text is read at 0 and 3. Writing
  // at + 2 instead of size() - 2 keeps an empty text from wrapping the unsigned size.
  for (std::size_t at = 0; at + 2 <= codes.size(); at += 3) {
    const std::size_t tile = tile_labelled(codes.substr(at, 2));
    if (tile != std::size(kTiles)) tiles.push_back(tile);
  }
  return tiles;
}

}  // namespace marvol::bulletin
