// The map bulletin: which tile a region lands on, the colour steps, and the lines drawn.
#include "bulletin/region_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "bulletin/page_lines.h"
#include "bulletin/region_tiles.h"
#include "places/region_table.h"
#include "platform/failure.h"
#include "platform/testing/scratch.h"
#include "tally/tally_file.h"

namespace marvol::bulletin {
namespace {

// Same form and empty board name as the defaults of map_lines, so its header line and bars can be
// compared with the drawn ones as they are.
const PageLines kNativePage(Dialect::kNative);

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;

// The index also serves for tile_users and shared_with, which run parallel to region_tiles().
std::size_t tile_index(std::string_view label) {
  const auto tiles = region_tiles();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    if (tiles[i].label == label) return i;
  }
  // FAIL() returns without a value and cannot stand in a function that returns one. An unknown
  // label marks the test as failed and goes on with tile 0, so the caller's indexing stays in
  // range.
  ADD_FAILURE() << "no tile " << label;
  return 0;
}

// Keeps the order in which tiles_of_region gives the tiles, so comparing the result with a list
// checks the order too.
std::vector<std::string_view> labels_of(std::string_view region) {
  std::vector<std::string_view> labels;
  for (const std::size_t tile : tiles_of_region(region))
    labels.push_back(region_tiles()[tile].label);
  return labels;
}

TEST(RegionTiles, OneTileForEachStateDcProvinceAndTerritoryEachInItsOwnPlace) {
  std::set<std::string_view> labels;
  std::set<std::pair<int, int>> places;
  for (const Tile& tile : region_tiles()) {
    EXPECT_EQ(tile.label.size(), 2u);
    // insert and emplace return false in second for a value already in the set, which is how a
    // repeated label or place shows up.
    EXPECT_TRUE(labels.insert(tile.label).second) << tile.label;
    EXPECT_TRUE(places.emplace(tile.row, tile.column).second) << tile.label;
    // The map's canvas is sized from kTileRows, and drawing relies on each tile's row lying within
    // it.
    EXPECT_TRUE(tile.row >= 0 && tile.row < kTileRows && tile.column >= 0 &&
                tile.column < kTileColumns)
        << tile.label;
  }
  // 50 states and DC, then 10 provinces and 3 territories.
  EXPECT_EQ(labels.size(), 51u + 13u);
}

// Every region text of both tables lands where its group says: states, DC and Canada on the map,
// the US territories and the other members of the numbering plan off it.
TEST(RegionTiles, EveryRegionOfBothTablesLandsAsItsGroupSays) {
  // A set, since several texts may name the same tile: "PEI" and "Nova Scotia/PEI" both reach PE.
  std::set<std::size_t> reached;
  for (const survey::RegionTable* table :
       {&survey::region_table_1996(), &survey::current_region_table()}) {
    for (const survey::RegionRow& row : table->rows()) {
      const std::vector<std::size_t> tiles = tiles_of_region(row.region);
      const bool on_map =
          row.group == survey::RegionGroup::kUsState || row.group == survey::RegionGroup::kCanada;
      EXPECT_EQ(!tiles.empty(), on_map) << row.region;
      // Only the current table's tiles are collected; a tile reached through the 1996 table alone
      // would otherwise hide a gap in the current one.
      if (table == &survey::current_region_table()) reached.insert(tiles.begin(), tiles.end());
    }
  }
  // Under the current table every tile can show callers.
  EXPECT_EQ(reached.size(), region_tiles().size());
}

TEST(RegionTiles, TextsOfSharedCodesNameEachOfTheirTiles) {
  const struct {
    const char* region;
    std::vector<std::string_view> labels;
  } cases[] = {
      {"CO", {"CO"}},
      {"DC", {"DC"}},
      {"British Columbia", {"BC"}},
      {"Newfoundland", {"NL"}},
      {"Nova Scotia", {"NS"}},
      {"Nova Scotia/PEI", {"NS", "PE"}},
      {"Yukon/NT/Nunavut", {"YT", "NT", "NU"}},
      // A region a caller named alone in a shared row: only its tile.
      {"PEI", {"PE"}},
      {"Yukon", {"YT"}},
      {"NT", {"NT"}},
      {"Nunavut", {"NU"}},
      {"", {}},
      {"PR", {}},
      {"Jamaica", {}},
      // Provinces are written in full in the tables: an abbreviation is no region text.
      {"ON", {}},
      {"co", {}},
  };
  // An empty list means that the text has no tile, in which case map_figures counts its users as
  // outside the map, or as without a region for the empty text.
  for (const auto& c : cases) EXPECT_EQ(labels_of(c.region), c.labels) << c.region;
}

// A step whose lowest is above its highest holds no figure; the legend shows it as "-".
struct StepsCase {
  std::int64_t most;
  std::vector<std::pair<std::int64_t, std::int64_t>> steps;  // lowest and highest of steps 1-4
};

// Steps 2 to 4 start at the fourth root of the largest figure, its square root and its
// three-quarter power, each rounded up. For 1000 these are 5.6, 31.6 and 177.8, so the steps start
// at 6, 32 and 178, and each ends one below the next start. An exact power opens the higher step:
// for 16 the starts are 2, 4 and 8.
TEST(MapSteps, GeometricBoundsUpToTheLargestFigure) {
  const StepsCase cases[] = {
      {1000, {{1, 5}, {6, 31}, {32, 177}, {178, 1000}}},
      // Exact powers: 16^(1/4) is 2, 10000^(3/4) is 1000.
      {16, {{1, 1}, {2, 3}, {4, 7}, {8, 16}}},
      {10000, {{1, 9}, {10, 99}, {100, 999}, {1000, 10000}}},
      {81, {{1, 2}, {3, 8}, {9, 26}, {27, 81}}},
      {5, {{1, 1}, {2, 2}, {3, 3}, {4, 5}}},
      // Too few figures for four steps: the lower ones hold none, the largest is in step 4.
      {2, {{1, 1}, {2, 1}, {2, 1}, {2, 2}}},
      {1, {{1, 0}, {1, 0}, {1, 0}, {1, 1}}},
      {0, {{1, 0}, {1, 0}, {1, 0}, {1, 0}}},
      // Beyond the exact range the bounds still rise and end at the largest figure.
      {100000000, {{1, 99}, {100, 9999}, {10000, 999999}, {1000000, 100000000}}},
  };
  for (const StepsCase& c : cases) {
    const MapSteps steps = map_steps(c.most);
    // Step 0 is kept for tiles without users and has no bounds in the cases, hence the k - 1.
    for (int k = 1; k < MapSteps::kCount; ++k) {
      EXPECT_EQ(std::make_pair(steps.lowest[k], steps.highest[k]),
                c.steps[static_cast<std::size_t>(k - 1)])
          << "most " << c.most << " step " << k;
    }
  }
}

TEST(MapSteps, EveryFigureInTheStepThatHoldsIt) {
  // The small figures leave some of the lower steps empty, so step_of has to pass over those. For
  // 0 the inner loop does not run and only step_of(0) is checked.
  for (const std::int64_t most : {0, 1, 2, 3, 7, 16, 100, 1000, 4321}) {
    const MapSteps steps = map_steps(most);
    EXPECT_EQ(steps.step_of(0), 0);
    for (std::int64_t users = 1; users <= most; ++users) {
      const int step = steps.step_of(users);
      EXPECT_TRUE(step >= 1 && steps.lowest[step] <= users && users <= steps.highest[step])
          << "most " << most << " users " << users << " step " << step;
    }
    // The largest figure is in the top step even when it is 1 and steps 1 to 3 are empty.
    if (most > 0) {
      EXPECT_EQ(steps.step_of(most), 4);
    }
  }
}

// Jamaica's 2 users and PR's 1 make the 3 outside the map. The 4 users of "Nova Scotia/PEI" count
// in full on both tiles, so the tiles can add up to more users than there are.
TEST(MapFigures, UsersSummedOnTheirTilesAndTheRestCounted) {
  const MapFigures figures = map_figures({{"", 3},
                                          {"CO", 10},
                                          {"Jamaica", 2},
                                          {"PR", 1},
                                          {"Nova Scotia/PEI", 4},
                                          {"Ontario", 100},
                                          {"TX", 1}});
  EXPECT_EQ(figures.without_region, 3);
  EXPECT_EQ(figures.outside_map, 3);
  EXPECT_EQ(figures.tile_users[tile_index("CO")], 10);
  EXPECT_EQ(figures.tile_users[tile_index("ON")], 100);
  EXPECT_EQ(figures.tile_users[tile_index("NS")], 4);
  EXPECT_EQ(figures.tile_users[tile_index("PE")], 4);
  EXPECT_EQ(figures.tile_users[tile_index("QC")], 0);
  // The number itself has no meaning beyond being the same for the tiles of one text and not 0.
  EXPECT_NE(figures.shared_with[tile_index("NS")], 0);
  EXPECT_EQ(figures.shared_with[tile_index("NS")], figures.shared_with[tile_index("PE")]);
  EXPECT_EQ(figures.shared_with[tile_index("CO")], 0);
  // The top step ends at the largest figure of a tile, Ontario's 100; users off the map have no
  // part in it.
  EXPECT_EQ(figures.steps.highest[4], 100);
}

// The screen a bulletin's lines draw: each cell's character and "@X" colour, codes taking no
// column.
struct Screen {
  // Both are indexed by row and then by screen column, and each row of one is as long as the same
  // row of the other.
  std::vector<std::string> text;
  std::vector<std::vector<int>> colours;
};

Screen screen_of(const std::vector<std::string>& lines) {
  Screen screen;
  // Set once for the whole screen: a colour stays in force across line ends until the next code.
  int colour = 0x07;
  for (const std::string& line : lines) {
    std::string text;
    std::vector<int> colours;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Needs both digits of the code to be there. The first is the background and the second the
      // foreground, so "@X4F" gives 0x4F. Adding 3 here and 1 in the loop passes the four
      // characters.
      if (line.compare(i, 2, "@X") == 0 && i + 3 < line.size()) {
        colour = std::stoi(line.substr(i + 2, 2), nullptr, 16);
        i += 3;
      } else if (line[i] == '@' && line.find('@', i + 1) != std::string::npos &&
                 line.compare(i, 4, "@MOR") == 0) {
        // Lands on the last "@" of "@CLS@", five characters long, and the loop's step passes it;
        // everything from "@MOR" up to there takes no column.
        i = line.find("@CLS@", i) + 4;
      } else {
        text += line[i];
        colours.push_back(colour);
      }
    }
    screen.text.push_back(text);
    screen.colours.push_back(colours);
  }
  return screen;
}

TEST(MapLines, OneScreenInTheBulletinsDialect) {
  const std::vector<std::string> lines = map_lines(map_figures({{"CO", 10}, {"", 1}}));
  // Two lines at the top, a blank one, two for each of the nine rows of tiles, the line of users
  // not on the map and the credit bar: 2 + 1 + 18 + 1 + 1.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines.front(), kNativePage.page_header_line(true));
  EXPECT_EQ(lines.back(), kNativePage.credit_bar());
  EXPECT_EQ(lines[1], kNativePage.title_bar_of("Callers by state and province"));
  const Screen screen = screen_of(lines);
  // Starts after the page header line, which is not framed. A body line has three edge columns on
  // either side of its kBarWidth - 6 cells.
  for (std::size_t row = 1; row < lines.size(); ++row) {
    EXPECT_EQ(screen.text[row].size(), kBarWidth) << "line " << row;
  }
  for (const std::string& line : lines) {
    for (std::size_t at = line.find("@X"); at != std::string::npos; at = line.find("@X", at + 1)) {
      const std::string code = line.substr(at + 2, 2);
      EXPECT_EQ(code.find_first_not_of("0123456789ABCDEF"), std::string::npos) << code;
      // Blank cells are 07, and a filled gap has the same step colour as background and
      // foreground, 11 to 66, so 00 does not arise.
      EXPECT_NE(code, "00");
      EXPECT_NE(code, "FF");
      // Backgrounds 8 to F blink on a PC screen.
      EXPECT_LT(code[0], '8') << code;
    }
  }
}

TEST(MapLines, TilesInTheColoursOfTheirSteps) {
  // Largest 1000: steps 1-5, 6-31, 32-177, 178-1000.
  const MapFigures figures = map_figures({{"CO", 1000},
                                          {"TX", 178},
                                          {"Ontario", 177},
                                          {"WA", 6},
                                          {"Yukon/NT/Nunavut", 5},
                                          {"", 7},
                                          {"Jamaica", 2}});
  // The figures sit on the edges of the steps: 178 is the lowest of step 4 and 177 the highest of
  // step 3, 6 the lowest of step 2 and 5 the highest of step 1.
  const Screen screen = screen_of(map_lines(figures));
  const struct {
    const char* label;
    int step;
  } cases[] = {{"CO", 4}, {"TX", 4}, {"ON", 3}, {"WA", 2}, {"YT", 1}, {"NT", 1},
               {"NU", 1}, {"QC", 0}, {"FL", 0}, {"HI", 0}, {"PE", 0}};
  for (const auto& c : cases) {
    // tile_cell already counts the lines above the map and the left edge, so its row and column
    // index the screen directly.
    const ScreenCell cell = tile_cell(region_tiles()[tile_index(c.label)]);
    const auto row = static_cast<std::size_t>(cell.row);
    const auto column = static_cast<std::size_t>(cell.column);
    EXPECT_EQ(screen.text[row].substr(column, 4), " " + std::string(c.label) + " ");
    // Background times 16 plus foreground: step 4 gives 4 * 16 + 15 = 0x4F.
    const int colours = kStepColours[c.step] * 16 + kStepLabelColours[c.step];
    for (std::size_t x = column; x < column + 4; ++x) {
      EXPECT_EQ(screen.colours[row][x], colours) << c.label << " column " << x;
      // The half blocks under the label, in the tile's colour on black.
      EXPECT_EQ(screen.text[row + 1][x], '\xDF') << c.label;
      // Black background leaves the bare step colour as the whole attribute. A tile joined to the
      // one below it would have full blocks here instead; none of these is.
      EXPECT_EQ(screen.colours[row + 1][x], kStepColours[c.step]) << c.label;
    }
  }
  // The three territories share one figure: the gaps between their tiles are filled.
  const ScreenCell yukon = tile_cell(region_tiles()[tile_index("YT")]);
  // The tile is four cells wide, so this is the single column before the next tile.
  const auto gap = static_cast<std::size_t>(yukon.column + 4);
  // Background and foreground are both the step's colour, c * 16 + c = c * 17; for step 1 that is
  // 3 * 17 = 0x33.
  EXPECT_EQ(screen.colours[static_cast<std::size_t>(yukon.row)][gap], kStepColours[1] * 17);
  // Alaska shares no figure. Its number in shared_with is 0, which joins it to nothing, not even
  // to a neighbour that also has 0.
  const ScreenCell alaska = tile_cell(region_tiles()[tile_index("AK")]);
  EXPECT_EQ(screen.colours[static_cast<std::size_t>(alaska.row)]
                          [static_cast<std::size_t>(alaska.column + 4)],
            0x07);
}

TEST(MapLines, LegendGivesTheStepBoundsAndTheLineTheUsersNotOnTheMap) {
  const MapFigures figures = map_figures({{"CO", 1000}, {"", 7}, {"Jamaica", 2}, {"PR", 1}});
  const Screen screen = screen_of(map_lines(figures));
  // The line feeds keep a search from matching across the end of one row and the start of the
  // next.
  std::string all;
  for (const std::string& row : screen.text) all += row + "\n";
  // Two full blocks, a blank column and the bounds. The space after the second \xDB also ends the
  // hex escape, which would otherwise take in a following digit.
  for (const char* legend : {"Users per region", "\xDB\xDB none", "\xDB\xDB 1-5", "\xDB\xDB 6-31",
                             "\xDB\xDB 32-177", "\xDB\xDB 178-1000"}) {
    EXPECT_NE(all.find(legend), std::string::npos) << legend;
  }
  EXPECT_NE(all.find("Not on the map: 10 users (7 without a region, 3 outside the map)"),
            std::string::npos)
      << all;
  // Each swatch is its step's colour on black.
  for (std::size_t row = 0; row < screen.text.size(); ++row) {
    // Each text begins with its swatch, so the place where it is found is the swatch's first cell.
    // Rows without it are passed over; the checks above have already shown that all five texts are
    // there.
    for (int step = 0; step < MapSteps::kCount; ++step) {
      const char* texts[] = {"\xDB\xDB none", "\xDB\xDB 1-5", "\xDB\xDB 6-31", "\xDB\xDB 32-177",
                             "\xDB\xDB 178-1000"};
      const std::size_t at = screen.text[row].find(texts[step]);
      if (at == std::string::npos) continue;
      EXPECT_EQ(screen.colours[row][at], kStepColours[step]) << texts[step];
      EXPECT_EQ(screen.colours[row][at + 1], kStepColours[step]) << texts[step];
    }
  }
}

TEST(MapLines, TheLineOfUsersNotOnTheMapIsNeverCut) {
  // The longest wording that fits is taken. For 999 users it is 68 characters and still fits; for
  // 6912 it would be 72, so the shorter one is used. With 24000000000 users that one would need
  // 77, and only the total is left.
  const struct {
    std::int64_t without_region;
    std::int64_t outside_map;
    const char* line;
  } cases[] = {
      {1, 0, "Not on the map: 1 user (1 without a region, 0 outside the map)"},
      {99, 900, "Not on the map: 999 users (99 without a region, 900 outside the map)"},
      {1234, 5678, "Not on the map: 6912 users: 1234 no region, 5678 off map"},
      {120000, 34000, "Not on the map: 154000 users: 120000 no region, 34000 off map"},
      {1200000, 1200000, "Not on the map: 2400000 users: 1200000 no region, 1200000 off map"},
      {12000000000, 12000000000, "Not on the map: 24000000000 users"},
  };
  for (const auto& c : cases) {
    // Set directly, as the total in the line is added up from these two fields when it is drawn.
    MapFigures figures = map_figures({{"CO", 5}});
    figures.without_region = c.without_region;
    figures.outside_map = c.outside_map;
    const std::vector<std::string> lines = map_lines(figures);
    const Screen screen = screen_of(lines);
    // The last line is the credit bar, and the one before it is the line of users not on the map.
    const std::string& shown = screen.text[screen.text.size() - 2];
    const std::size_t at = shown.find(c.line);
    EXPECT_NE(at, std::string::npos) << shown;
    // Blanks between the line's end and the frame.
    EXPECT_EQ(shown.find_first_not_of(' ', at + std::string(c.line).size()), shown.size() - 3)
        << shown;
  }
}

// With a largest figure of 0 all of steps 1 to 4 are empty, and only step 0, "none", applies to
// the tiles.
TEST(MapLines, NoUserGivesAnEmptyMapWithEmptySteps) {
  const Screen screen = screen_of(map_lines(map_figures({})));
  std::string all;
  for (const std::string& row : screen.text) all += row + "\n";
  EXPECT_NE(all.find("\xDB\xDB -"), std::string::npos);
  EXPECT_NE(all.find("Not on the map: 0 users (0 without a region, 0 outside the map)"),
            std::string::npos);
}

TEST(MapBulletin, UsersOfTheTallyFileSummedPerRegion) {
  ScratchDirectory dir;
  {
    survey::TallyFile tally(dir / "CITY.DAT");
    tally.add("Denver", "CO", 1, 0, 0, 0);
    tally.add("Boulder", "CO", 1, 0, 0, 0);
    tally.add("Denver", "CO", 1, 0, 0, 0);
    tally.add("Gulfport", "", 1, 0, 0, 0);
    tally.close();
  }
  // Denver's two users and Boulder's one are summed under CO; Gulfport has no region and goes
  // under the empty text.
  EXPECT_EQ(users_per_region(dir / "CITY.DAT"), (UsersPerRegion{{"", 1}, {"CO", 3}}));
  write_map_bulletin(dir / "MAP.BBS", dir / "CITY.DAT");
  std::string expected;
  // Built from the same figures through map_lines, so this checks the summing, the line ends and
  // the writing; the tests above check the drawing.
  for (const std::string& line : map_lines(map_figures({{"", 1}, {"CO", 3}}))) {
    expected += line + "\r\n";
  }
  EXPECT_EQ(read_bytes(dir / "MAP.BBS"), expected);
}

// The tally file is the run's own: a link put in its place is refused, not read.
TEST(MapBulletin, LinkInPlaceOfTheTallyFileIsRefused) {
  ScratchDirectory dir;
  {
    // A complete tally, so that reading it through the link would succeed and only the link itself
    // can cause the failure.
    survey::TallyFile tally(dir / "OTHER.DAT");
    tally.add("Denver", "CO", 1, 0, 0, 0);
    tally.close();
  }
  std::filesystem::create_symlink(dir / "OTHER.DAT", dir / "CITY.DAT");
  try {
    users_per_region(dir / "CITY.DAT");
    // Reached only when no exception was thrown; it ends the test as failed.
    FAIL() << "the link was followed";
  } catch (const Failure& failure) {
    // The message names the path asked for, not the file the link leads to.
    EXPECT_NE(std::string(failure.what()).find("CITY.DAT: is a symbolic link"), std::string::npos)
        << failure.what();
  }
}

}  // namespace
}  // namespace marvol::bulletin
