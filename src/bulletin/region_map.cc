#include "bulletin/region_map.h"

#include <algorithm>
#include <span>

#include "bulletin/output_directory.h"
#include "bulletin/page_lines.h"
#include "bulletin/region_tiles.h"
#include "bulletin/tally_records.h"
#include "platform/counted.h"
#include "platform/text_writer.h"
#include "tally/tally_record.h"

namespace marvol::bulletin {
namespace {

constexpr char kBlank = ' ';
constexpr char kFullBlock = static_cast<char>(219);
constexpr char kUpperHalfBlock = static_cast<char>(223);

// Colours as PC attributes: background times 16 plus foreground.
constexpr int attribute(int background, int foreground) { return background * 16 + foreground; }
// Blank cells are light grey on black, never black on black ("@X00" means more than a colour to
// some hosts).
constexpr int kPlain = attribute(0, 7);
constexpr int kBright = attribute(0, 15);

// The map lies between the edge blocks, in kContentWidth columns: each tile is kTileWidth
// columns wide on one row, with a row of upper half blocks under it, and one column between
// tiles.
constexpr int kContentWidth = static_cast<int>(kBarWidth) - 6;
constexpr int kTileWidth = 4;
constexpr int kTilePitch = kTileWidth + 1;
constexpr int kMapRows = 2 * kTileRows;
constexpr int kLeftMargin = (kContentWidth - (kTileColumns * kTilePitch - 1)) / 2;
// The legend stands in the empty corner right of DC, Georgia and Florida, in the last three rows
// of tiles.
constexpr int kLegendRow = 2 * 6;
constexpr int kLegendColumn = kLeftMargin + 9 * kTilePitch + 1;

struct Cell {
  char character = kBlank;
  int attribute = kPlain;
};

// Rows of kContentWidth cells.
class Canvas {
 public:
  explicit Canvas(int rows) : cells_(static_cast<std::size_t>(rows * kContentWidth)) {}

  void put(int row, int column, char character, int colours) {
    if (column < 0 || column >= kContentWidth) return;
    cells_[static_cast<std::size_t>(row * kContentWidth + column)] = Cell{character, colours};
  }
  void put_text(int row, int column, std::string_view text, int colours) {
    for (const char character : text) put(row, column++, character, colours);
  }

  // Row row as bulletin text in the form of codes: a colour code before the first cell and
  // wherever the colour changes.
  std::string line(int row, const DisplayCodes& codes) const {
    std::string text;
    int current = -1;
    for (int column = 0; column < kContentWidth; ++column) {
      const Cell& cell = cells_[static_cast<std::size_t>(row * kContentWidth + column)];
      if (cell.attribute != current) {
        current = cell.attribute;
        text += codes.colour(static_cast<std::uint8_t>(current));
      }
      text += cell.character;
    }
    return text;
  }

 private:
  std::vector<Cell> cells_;
};

// Where a tile's first cell stands on the map's canvas.
ScreenCell canvas_cell(const Tile& tile) {
  return ScreenCell{2 * tile.row, kLeftMargin + kTilePitch * tile.column};
}

void draw_tiles(Canvas& canvas, const MapFigures& figures) {
  const std::span<const Tile> tiles = region_tiles();
  const auto colour_of = [&](std::size_t tile) {
    return kStepColours[figures.steps.step_of(figures.tile_users[tile])];
  };
  const auto joined = [&](std::size_t a, std::size_t b) {
    return figures.shared_with[a] != 0 && figures.shared_with[a] == figures.shared_with[b];
  };
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const int step = figures.steps.step_of(figures.tile_users[i]);
    const int tile_colour = kStepColours[step];
    const auto [row, column] = canvas_cell(tiles[i]);
    const int label = attribute(tile_colour, kStepLabelColours[step]);
    canvas.put(row, column, kBlank, label);
    canvas.put_text(row, column + 1, tiles[i].label, label);
    canvas.put(row, column + 3, kBlank, label);
    for (int x = 0; x < kTileWidth; ++x) {
      canvas.put(row + 1, column + x, kUpperHalfBlock, attribute(0, tile_colour));
    }
  }
  // Tiles whose figure is one shared figure are drawn as one block: the gap between two such
  // neighbours is filled in their colour.
  for (std::size_t a = 0; a < tiles.size(); ++a) {
    for (std::size_t b = 0; b < tiles.size(); ++b) {
      if (a == b || !joined(a, b)) continue;
      const auto [row, column] = canvas_cell(tiles[a]);
      const int colour = colour_of(a);
      if (tiles[b].row == tiles[a].row && tiles[b].column == tiles[a].column + 1) {
        canvas.put(row, column + kTileWidth, kBlank, attribute(colour, colour));
        canvas.put(row + 1, column + kTileWidth, kUpperHalfBlock, attribute(0, colour));
      } else if (tiles[b].column == tiles[a].column && tiles[b].row == tiles[a].row + 1) {
        for (int x = 0; x < kTileWidth; ++x) {
          canvas.put(row + 1, column + x, kFullBlock, attribute(0, colour));
        }
      }
    }
  }
}

std::string step_text(const MapSteps& steps, int step) {
  if (step == 0) return "none";
  if (steps.empty(step)) return "-";
  if (steps.lowest[step] == steps.highest[step]) return std::to_string(steps.lowest[step]);
  return std::to_string(steps.lowest[step]) + "-" + std::to_string(steps.highest[step]);
}

void draw_legend(Canvas& canvas, const MapSteps& steps) {
  std::vector<std::string> texts;
  std::size_t longest = 0;
  for (int step = 0; step < MapSteps::kCount; ++step) {
    texts.push_back(step_text(steps, step));
    longest = std::max(longest, texts.back().size() + 3);
  }
  // Figures of more than nine digits push the legend to the left.
  const int column = std::min(kLegendColumn, kContentWidth - 1 - static_cast<int>(longest));
  canvas.put_text(kLegendRow, column, "Users per region", kBright);
  for (int step = 0; step < MapSteps::kCount; ++step) {
    const int row = kLegendRow + 1 + step;
    canvas.put(row, column, kFullBlock, attribute(0, kStepColours[step]));
    canvas.put(row, column + 1, kFullBlock, attribute(0, kStepColours[step]));
    canvas.put_text(row, column + 3, texts[static_cast<std::size_t>(step)], kPlain);
  }
}

std::string body_line(const PageLines& page, const Canvas& canvas, int row) {
  return page.left_edge() + canvas.line(row, page.codes()) + page.right_edge();
}

// The lines before the first row of the map: the page header line, the title bar, a blank line.
constexpr int kLinesAboveMap = 3;
// The left edge blocks before the first cell of a body line.
constexpr int kEdgeColumns = 3;

}  // namespace

ScreenCell tile_cell(const Tile& tile) {
  const ScreenCell on_canvas = canvas_cell(tile);
  return ScreenCell{kLinesAboveMap + on_canvas.row, kEdgeColumns + on_canvas.column};
}

UsersPerRegion users_per_region(const std::string& tally_path) {
  UsersPerRegion users;
  for_each_tally_record(tally_path, [&users](const survey::TallyRecord& record) {
    users[record.region] += record.counts.users;
  });
  return users;
}

MapFigures map_figures(const UsersPerRegion& users) {
  MapFigures figures;
  figures.tile_users.assign(region_tiles().size(), 0);
  figures.shared_with.assign(region_tiles().size(), 0);
  int shared_texts = 0;
  for (const auto& [region, count] : users) {
    if (region.empty()) {
      figures.without_region += count;
      continue;
    }
    const std::vector<std::size_t> tiles = tiles_of_region(region);
    if (tiles.empty()) figures.outside_map += count;
    if (tiles.size() > 1) ++shared_texts;
    for (const std::size_t tile : tiles) {
      figures.tile_users[tile] += count;
      if (tiles.size() > 1) figures.shared_with[tile] = shared_texts;
    }
  }
  const std::int64_t most = *std::max_element(figures.tile_users.begin(), figures.tile_users.end());
  figures.steps = map_steps(most);
  return figures;
}

// The line of the users not on the map, in the longest wording whose figures fit between the
// margin and the frame: a large board's would cut the longest in the middle of a word.
std::string not_on_map_line(const MapFigures& figures) {
  std::string users =
      "Not on the map: " + platform::counted(figures.without_region + figures.outside_map, "user");
  const std::string without_region = std::to_string(figures.without_region);
  const std::string outside_map = std::to_string(figures.outside_map);
  for (std::string line :
       {users + " (" + without_region + " without a region, " + outside_map + " outside the map)",
        users + ": " + without_region + " no region, " + outside_map + " off map"}) {
    if (line.size() <= static_cast<std::size_t>(kContentWidth - kLeftMargin)) return line;
  }
  return users;
}

std::vector<std::string> map_lines(const MapFigures& figures, Dialect dialect,
                                   std::string_view board_name) {
  const PageLines page(dialect, board_name);
  Canvas map(kMapRows);
  draw_tiles(map, figures);
  draw_legend(map, figures.steps);
  Canvas words(2);
  words.put_text(1, kLeftMargin, not_on_map_line(figures), kPlain);

  std::vector<std::string> lines =
      page.page_top(true, page.title_bar_of("Callers by state and province"));
  lines.push_back(body_line(page, words, 0));
  for (int row = 0; row < kMapRows; ++row) lines.push_back(body_line(page, map, row));
  lines.push_back(body_line(page, words, 1));
  lines.push_back(page.credit_bar());
  return lines;
}

void write_map_bulletin(const std::string& path, const std::string& tally_path, Dialect dialect,
                        std::string_view board_name) {
  const MapFigures figures = map_figures(users_per_region(tally_path));
  require_directory_of(path);
  platform::ReplacingTextWriter map(path);
  for (const std::string& line : map_lines(figures, dialect, board_name)) map.write_line(line);
  map.commit();
}

}  // namespace marvol::bulletin
