// Opens the HTML page of the example bulletin in headless Chromium and looks at the screenshot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "e2e_support.h"
#include "view/example_bulletin.h"
#include "view/palette.h"
#include "view/png_pixels.h"

namespace marvol::view {
namespace {

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path == nullptr ? "" : path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// The screen's cell grid in the screenshot, found from the blue of the two boxes.
struct Grid {
  double left = 0;  // x of column 1
  double top = 0;   // y of row 1
  double column_width = 0;
  double row_height = 0;
};

TEST(HtmlInBrowser, RowsTitleAndColoursAreRendered) {
  const std::string chromium = find_on_path("chromium");
  if (chromium.empty()) GTEST_SKIP() << "chromium is not on PATH";
  if (!testing::png_decoder_available()) GTEST_SKIP() << "built without libgd: cannot decode";

  e2e::ScratchDirectory directory;
  e2e::write_file(directory / "TOWNS.BBS", testing::example_bulletin());
  auto result =
      e2e::run_program(MARVOL_VIEW_BINARY, {"--html", "page.html", "TOWNS.BBS"}, directory.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::filesystem::create_directory(directory / "profile");
  std::vector<std::string> args = {"--headless",
                                   "--disable-gpu",
                                   "--disable-quic",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--hide-scrollbars",
                                   "--user-data-dir=" + (directory / "profile").string(),
                                   "--screenshot=" + (directory / "shot.png").string(),
                                   "--window-size=1000,400"};
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  args.push_back("file://" + (directory / "page.html").string());
  result = e2e::run_program(chromium, args, directory.path(), {}, 90);
  ASSERT_TRUE(std::filesystem::exists(directory / "shot.png"))
      << "exit " << result.exit_status << "\n"
      << result.err;
  const auto shot = testing::decode_png(e2e::read_file(directory / "shot.png"));
  ASSERT_TRUE(shot);

  // Rows 3 to 6 of the screen are blue from column 3 to column 75: scanlines with a long run of
  // blue. The title text on row 2 is blue too, but only a few pixels of each scanline.
  const Rgb blue = kPalette[1];
  int top = -1, bottom = -1, left = shot->width, right = -1;
  for (int y = 0; y < shot->height; ++y) {
    int count = 0, first = -1, last = -1;
    for (int x = 0; x < shot->width; ++x) {
      if (shot->at(x, y) == blue) {
        ++count;
        if (first < 0) first = x;
        last = x;
      }
    }
    if (count < shot->width / 4) continue;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  ASSERT_GE(top, 0) << "no blue boxes in the screenshot";
  Grid grid;
  grid.column_width = (right - left + 1) / 73.0;
  grid.row_height = (bottom - top + 1) / 4.0;
  grid.left = left - 2 * grid.column_width;
  grid.top = top - 2 * grid.row_height;
  ASSERT_GT(grid.column_width, 4.0);
  ASSERT_NEAR(grid.row_height / grid.column_width, 1.16 / 0.6, 0.4);
  ASSERT_GE(grid.top, 0.0);

  // The colours found in the middle of a cell (row and column counted from 1).
  const auto cell = [&](int row, int column) {
    std::vector<Rgb> colours;
    const int x0 = static_cast<int>(grid.left + (column - 1) * grid.column_width);
    const int y0 = static_cast<int>(grid.top + (row - 1) * grid.row_height);
    for (int y = y0 + 2; y < static_cast<int>(y0 + grid.row_height) - 2; ++y) {
      for (int x = x0 + 1; x < static_cast<int>(x0 + grid.column_width) - 1; ++x) {
        colours.push_back(shot->at(x, y));
      }
    }
    return colours;
  };
  const auto has = [](const std::vector<Rgb>& colours, int palette, int tolerance) {
    return std::any_of(colours.begin(), colours.end(), [&](Rgb c) {
      return near(c, kPalette[static_cast<std::size_t>(palette)], tolerance);
    });
  };
  const auto only = [](const std::vector<Rgb>& colours, int palette) {
    return !colours.empty() && std::all_of(colours.begin(), colours.end(), [&](Rgb c) {
      return near(c, kPalette[static_cast<std::size_t>(palette)], 8);
    });
  };

  // The title: blue letters on light grey between upper half blocks.
  for (int column = 32; column <= 46; ++column) {
    EXPECT_TRUE(has(cell(2, column), 7, 8)) << "title column " << column;
    EXPECT_TRUE(has(cell(2, column), 1, 40)) << "title letter in column " << column;
  }
  EXPECT_TRUE(has(cell(2, 10), 15, 8) && has(cell(2, 10), 7, 8)) << "upper half block";
  // The rows: the rank in cyan and the town in light cyan, on blue; blanks all blue.
  for (const int row : {4, 5}) {
    EXPECT_TRUE(has(cell(row, 8), 3, 40) && has(cell(row, 8), 1, 8)) << "rank, row " << row;
    EXPECT_TRUE(only(cell(row, 9), 1)) << "blank before the town, row " << row;
    for (int column = 10; column <= 14; ++column) {
      EXPECT_TRUE(has(cell(row, column), 11, 40)) << "town, row " << row << " column " << column;
    }
    EXPECT_TRUE(has(cell(row, 40), 11, 40)) << "users, row " << row;
  }
  // Headings in white, the frames' blocks in their colours, the credit bar black on grey.
  EXPECT_TRUE(has(cell(3, 8), 15, 40)) << "# heading";
  EXPECT_TRUE(only(cell(4, 3), 1)) << "block in column 3";
  EXPECT_TRUE(has(cell(4, 2), 7, 8)) << "block in column 2";
  EXPECT_TRUE(has(cell(4, 77), 8, 8)) << "block in column 77";
  EXPECT_TRUE(has(cell(7, 18), 0, 40) && has(cell(7, 18), 7, 8)) << "credit text";
}

}  // namespace
}  // namespace marvol::view
