// Opens the HTML page of the example bulletin in headless Chromium and looks at the screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "e2e_support.h"
#include "view/example_bulletin.h"
#include "view/palette.h"
#include "view/png_pixels.h"

namespace marvol::view {
namespace {

bool near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// The screen's cell grid in a screenshot, found from the blue of the two boxes.
struct Grid {
  double left = 0;  // x of column 1
  double top = 0;   // y of row 1
  double column_width = 0;
  double row_height = 0;
};

// The example bulletin's page, opened in headless Chromium in a window of the given size.
class BrowserPage {
 public:
  BrowserPage() {
    chromium_ = e2e::find_on_path("chromium");
    if (chromium_.empty()) return;
    e2e::write_file(directory_ / "TOWNS.BBS", testing::example_bulletin());
    const auto result = e2e::run_program(MARVOL_VIEW_BINARY, {"--html", "page.html", "TOWNS.BBS"},
                                         directory_.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    std::filesystem::create_directory(directory_ / "profile");
  }

  bool browser_available() const { return !chromium_.empty(); }

  // A screenshot of the page.
  std::optional<testing::Pixels> screenshot(int width, int height) {
    const auto shot = directory_ / "shot.png";
    std::filesystem::remove(shot);
    const auto result =
        run_chromium({"--hide-scrollbars", "--screenshot=" + shot.string(),
                      "--window-size=" + std::to_string(width) + "," + std::to_string(height)},
                     directory_ / "page.html");
    if (!std::filesystem::exists(shot)) {
      ADD_FAILURE() << "no screenshot: exit " << result.exit_status << "\n" << result.err;
      return std::nullopt;
    }
    return testing::decode_png(e2e::read_file(shot));
  }

  // What a script run in the loaded page (scrollbars shown) writes into the element with the id
  // "result".
  std::string evaluate(int width, int height, const std::string& script) {
    std::string page = e2e::read_file(directory_ / "page.html");
    page.insert(page.rfind("</body>"),
                "<script>window.addEventListener('load', () => {" + script + "});</script>\n");
    e2e::write_file(directory_ / "probe.html", page);
    const auto result = run_chromium(
        {"--dump-dom", "--window-size=" + std::to_string(width) + "," + std::to_string(height)},
        directory_ / "probe.html");
    const std::string marker = "<pre id=\"result\">";
    const std::size_t at = result.out.find(marker);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no result: exit " << result.exit_status << "\n" << result.err;
      return "";
    }
    const std::size_t begin = at + marker.size();
    return result.out.substr(begin, result.out.find("</pre>", begin) - begin);
  }

 private:
  e2e::RunResult run_chromium(std::vector<std::string> args, const std::filesystem::path& page) {
    std::vector<std::string> all = {"--headless",
                                    "--disable-gpu",
                                    "--disable-quic",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--user-data-dir=" + (directory_ / "profile").string()};
    all.insert(all.end(), args.begin(), args.end());
    if (::geteuid() == 0) all.push_back("--no-sandbox");
    all.push_back("file://" + page.string());
    return e2e::run_program(chromium_, all, directory_.path(), {}, 90);
  }

  std::string chromium_;
  e2e::ScratchDirectory directory_;
};

// The grid of the example's screen: rows 3 to 6 are blue from column 3 to column 75, scanlines
// with a long run of blue. The title text on row 2 is blue too, but only a few pixels of each
// scanline.
std::optional<Grid> find_grid(const testing::Pixels& shot) {
  const Rgb blue = kPalette[1];
  int top = -1, bottom = -1, left = shot.width, right = -1;
  for (int y = 0; y < shot.height; ++y) {
    int count = 0, first = -1, last = -1;
    for (int x = 0; x < shot.width; ++x) {
      if (shot.at(x, y) == blue) {
        ++count;
        if (first < 0) first = x;
        last = x;
      }
    }
    if (count < shot.width / 4) continue;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return std::nullopt;
  Grid grid;
  grid.column_width = (right - left + 1) / 73.0;
  grid.row_height = (bottom - top + 1) / 4.0;
  grid.left = left - 2 * grid.column_width;
  grid.top = top - 2 * grid.row_height;
  return grid;
}

const char* kSkipReason = "chromium is not on PATH";

TEST(HtmlInBrowser, RowsTitleAndColoursAreRendered) {
  BrowserPage browser;
  if (!browser.browser_available()) GTEST_SKIP() << kSkipReason;
  if (!testing::png_decoder_available()) GTEST_SKIP() << "built without libgd: cannot decode";
  const auto shot_or_none = browser.screenshot(1000, 400);
  ASSERT_TRUE(shot_or_none);
  const testing::Pixels& shot = *shot_or_none;
  const auto found = find_grid(shot);
  ASSERT_TRUE(found) << "no blue boxes in the screenshot";
  const Grid grid = *found;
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
        colours.push_back(shot.at(x, y));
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

TEST(HtmlInBrowser, BlocksMeetWithoutSeams) {
  BrowserPage browser;
  if (!browser.browser_available()) GTEST_SKIP() << kSkipReason;
  if (!testing::png_decoder_available()) GTEST_SKIP() << "built without libgd: cannot decode";
  for (const int width : {785, 1280}) {
    const auto shot = browser.screenshot(width, 400);
    ASSERT_TRUE(shot);
    const auto grid = find_grid(*shot);
    ASSERT_TRUE(grid) << "no blue boxes in the screenshot";
    // The pixels in an area of cells that are not the palette colour: columns counted from 1, the
    // area's top and bottom in rows from the screen's top (row 2 is from 1 to 2, its upper half
    // from 1 to 1.5); one pixel in from each edge, where a colour may legitimately change.
    const auto off_colour = [&](double top, double bottom, int first_column, int last_column,
                                int palette) {
      const int x0 = static_cast<int>(grid->left + (first_column - 1) * grid->column_width) + 1;
      const int x1 = static_cast<int>(grid->left + last_column * grid->column_width) - 1;
      const int y0 = static_cast<int>(grid->top + top * grid->row_height) + 1;
      const int y1 = static_cast<int>(grid->top + bottom * grid->row_height) - 1;
      int off = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          if (!near(shot->at(x, y), kPalette[static_cast<std::size_t>(palette)], 8)) ++off;
        }
      }
      return off;
    };
    // Column 1 is a full white block on rows 2 to 7: one white bar, no line between the rows.
    EXPECT_EQ(off_colour(1, 7, 1, 1, 15), 0) << width;
    // Row 2 starts with 29 upper half blocks, white over grey; row 7 with 15 lower half blocks,
    // grey over dark grey: no line between the cells.
    EXPECT_EQ(off_colour(1, 1.5, 2, 30, 15), 0) << width;
    EXPECT_EQ(off_colour(1.5, 2, 2, 30, 7), 0) << width;
    EXPECT_EQ(off_colour(6, 6.5, 2, 16, 7), 0) << width;
    EXPECT_EQ(off_colour(6.5, 7, 2, 16, 8), 0) << width;
    // Column 3 is blue on rows 3 to 6, blocks and the blank around the boxes alike.
    EXPECT_EQ(off_colour(2, 6, 3, 3, 1), 0) << width;
    // The left line of the second box (column 34, black) runs on from row 3 to row 6.
    const int x0 = static_cast<int>(grid->left + 33 * grid->column_width);
    const int x1 = static_cast<int>(grid->left + 34 * grid->column_width);
    int broken = 0;
    for (int y = static_cast<int>(grid->top + 2.5 * grid->row_height);
         y < static_cast<int>(grid->top + 5.5 * grid->row_height); ++y) {
      bool line = false;
      for (int x = x0; x < x1; ++x) line = line || near(shot->at(x, y), kPalette[0], 40);
      if (!line) ++broken;
    }
    EXPECT_EQ(broken, 0) << width;
  }
}

TEST(HtmlInBrowser, AColumnsEdgeIsAtTheSamePixelInEveryRow) {
  BrowserPage browser;
  if (!browser.browser_available()) GTEST_SKIP() << kSkipReason;
  if (!testing::png_decoder_available()) GTEST_SKIP() << "built without libgd: cannot decode";
  // Rows 3 to 6 end in the same blue, grey and dark grey blocks after runs of other lengths (a
  // heading, town rows, the bottom frame). At each of these widths a cell is a fraction of a
  // pixel wide; at 700, 785 and 960 the runs' widths added up put the edge a pixel off in some
  // rows when the runs were laid out one after the other.
  for (const int width : {700, 785, 800, 960, 1280}) {
    const auto shot = browser.screenshot(width, 400);
    ASSERT_TRUE(shot);
    const auto grid = find_grid(*shot);
    ASSERT_TRUE(grid) << width;
    const int edge = static_cast<int>(grid->left + 75 * grid->column_width);
    std::vector<int> last_blue;
    for (int row = 3; row <= 6; ++row) {
      const int y = static_cast<int>(grid->top + (row - 0.5) * grid->row_height);
      int last = -1;
      for (int x = edge - 4; x <= edge + 4; ++x) {
        if (shot->at(x, y) == kPalette[1]) last = x;
      }
      last_blue.push_back(last);
    }
    EXPECT_EQ(last_blue, std::vector<int>(4, last_blue[0])) << width << " pixels";
  }
}

TEST(HtmlInBrowser, NoHorizontalScrollbarAtCommonWidths) {
  BrowserPage browser;
  if (!browser.browser_available()) GTEST_SKIP() << kSkipReason;
  const std::string script = R"(
    const page = document.documentElement;
    const screen = document.querySelector('.screen');
    const result = document.createElement('pre');
    result.id = 'result';
    result.textContent = [page.scrollWidth, page.clientWidth, screen.scrollWidth,
                          screen.clientWidth].join(' ');
    document.body.append(result);)";
  for (const int width : {360, 800, 1280}) {
    // A window lower than the page, so that a vertical scroll bar takes its part of the width.
    std::istringstream sizes(browser.evaluate(width, 150, script));
    int page_width = 0, page_room = 0, screen_width = 0, screen_room = 0;
    ASSERT_TRUE(sizes >> page_width >> page_room >> screen_width >> screen_room) << width;
    EXPECT_LE(page_width, page_room) << "the page scrolls sideways at " << width << " pixels";
    // From a tablet's width up the whole screen fits; a phone scrolls the screen, not the page.
    if (width >= 800) {
      EXPECT_LE(screen_width, screen_room) << "the screen scrolls sideways at " << width;
    }
  }
}

TEST(HtmlInBrowser, AScreenReaderGetsTheNameTheTimeAndTheRowsAsText) {
  BrowserPage browser;
  if (!browser.browser_available()) GTEST_SKIP() << kSkipReason;
  // The text of each row that is not hidden from assistive technology, spaces run together;
  // then the heading, the time's machine-readable value and the screen's heading.
  const std::string script = R"(
    const readable = (node) => {
      if (node.nodeType === Node.TEXT_NODE) return node.textContent;
      if (node.getAttribute('aria-hidden') === 'true' || node.getAttribute('role') === 'img') {
        return '';
      }
      return Array.from(node.childNodes).map(readable).join('');
    };
    const lines = Array.from(document.querySelectorAll('.screen > div'))
        .map((row) => readable(row).replace(/ +/g, ' ').trim());
    lines.push(readable(document.querySelector('h1')));
    lines.push(document.querySelector('time').getAttribute('datetime'));
    lines.push(readable(document.querySelector('.screen h2')));
    const result = document.createElement('pre');
    result.id = 'result';
    result.textContent = lines.join('|');
    document.body.append(result);)";
  const std::string text = browser.evaluate(1000, 600, script);
  EXPECT_NE(text.find("|Marvollenroster|# Town Users Calls Msgs ULs DLs|"
                      "1 Tulsa, OK 12 340 1021 15 200|2 Mobile, AL 3 41 7 0 12||"
                      "Marvol v2.0 * Pelwinthorpes * (303)555-0100|TOWNS.BBS|"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Z|Screen 1 of 1"), std::string::npos) << text;
}

}  // namespace
}  // namespace marvol::view
