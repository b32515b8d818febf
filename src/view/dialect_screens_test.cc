// Every form marvol writes a bulletin in shows the same screens: as marvol-view reads them, and
// as libansilove draws them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulletin/dialect.h"
#include "bulletin/pages.h"
#include "bulletin/region_map.h"
#include "platform/testing/scratch.h"
#include "view/display_code.h"
#include "view/png_output.h"
#include "view/png_pixels.h"
#include "view/screen.h"

namespace marvol::view {
namespace {

using bulletin::Dialect;
using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

// A second list file of count towns (CR LF after each line), figures growing down the list.
std::string list_of(int count) {
  std::string list;
  for (int n = 1; n <= count; ++n) {
    std::string town = "Town " + std::to_string(n) + ", " + (n % 2 == 0 ? "NC" : "Ontario");
    town.resize(32, ' ');
    char figures[64];  // room for any int, so no compiler sees the text cut
    std::snprintf(figures, sizeof figures, "%5d %5d %5d %5d %5d", n, 10 * n, 100 * n, n % 7,
                  99999 - n);
    list += town + figures + "\r\n";
  }
  return list;
}

std::string bulletin_in(Dialect dialect, int towns) {
  ScratchDirectory dir;
  write_bytes(dir / "CITY2.DAT", list_of(towns));
  const std::string path = dir / "TOWNS";
  bulletin::write_bulletin_file(path, dir / "CITY2.DAT", bulletin::kAllRows, dialect);
  return read_bytes(path);
}

std::string map_in(Dialect dialect) {
  std::string map;
  const auto figures = bulletin::map_figures({{"CO", 10}, {"Ontario", 4}, {"", 1}, {"GU", 2}});
  for (const std::string& line : bulletin::map_lines(figures, dialect)) map += line + "\r\n";
  return map;
}

BulletinForm form_of(Dialect dialect) {
  switch (dialect) {
    case Dialect::kAnsi:
      return BulletinForm::kAnsi;
    case Dialect::kWwiv:
    case Dialect::kWwivPlain:
      return BulletinForm::kWwiv;
    case Dialect::kMystic:
    case Dialect::kMysticPlain:
      return BulletinForm::kMystic;
    default:
      return BulletinForm::kAtX;
  }
}

std::vector<Screen> screens_of(const std::string& bytes, Dialect dialect) {
  return build_screens(parse_display_codes(bytes, form_of(dialect)));
}

bool same_screens(const std::vector<Screen>& a, const std::vector<Screen>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].rows != b[i].rows) return false;
  }
  return true;
}

using Rows = std::vector<std::vector<Cell>>;

// The rows of each screen that show something: the forms differ only in blank rows (WWIV's
// clear starts the title bar's line; the ANSI form leaves blank the lines its host's prompt
// covers).
std::vector<Rows> shown_rows(const std::vector<Screen>& screens) {
  std::vector<Rows> shown;
  for (const Screen& screen : screens) {
    Rows rows;
    for (const auto& row : screen.rows) {
      if (row != std::vector<Cell>(kScreenColumns, Cell{})) rows.push_back(row);
    }
    shown.push_back(rows);
  }
  return shown;
}

// The ANSI form is one continuous screen: the native screens one under the other.
std::vector<Rows> as_one_screen(const std::vector<Rows>& screens) {
  Rows whole;
  for (const Rows& screen : screens) whole.insert(whole.end(), screen.begin(), screen.end());
  return {whole};
}

constexpr Dialect kOtherForms[] = {Dialect::kSynchronet, Dialect::kAnsi,   Dialect::kWwiv,
                                   Dialect::kWwivPlain,  Dialect::kMystic, Dialect::kMysticPlain};

TEST(DialectScreens, EveryFormShowsTheNativeScreens) {
  for (const int towns : {1, 15, 16, 31, 70}) {
    SCOPED_TRACE(std::to_string(towns) + " towns");
    const std::vector<Screen> native =
        screens_of(bulletin_in(Dialect::kNative, towns), Dialect::kNative);
    ASSERT_EQ(native.size(), static_cast<std::size_t>((towns + 14) / 15));
    for (const Dialect dialect : kOtherForms) {
      SCOPED_TRACE(std::string(bulletin::dialect_name(dialect)));
      const auto screens = screens_of(bulletin_in(dialect, towns), dialect);
      if (dialect == Dialect::kSynchronet) {
        EXPECT_TRUE(same_screens(screens, native));
      }
      EXPECT_EQ(shown_rows(screens),
                dialect == Dialect::kAnsi ? as_one_screen(shown_rows(native)) : shown_rows(native));
    }
  }
  const std::vector<Screen> native_map = screens_of(map_in(Dialect::kNative), Dialect::kNative);
  ASSERT_EQ(native_map.size(), 1u);
  for (const Dialect dialect : kOtherForms) {
    EXPECT_EQ(shown_rows(screens_of(map_in(dialect), dialect)), shown_rows(native_map))
        << bulletin::dialect_name(dialect) << " map";
  }
}

TEST(DialectScreens, MoreAndClearPromptsComeWhereTheFormPutsThem) {
  const struct {
    Dialect dialect;
    std::size_t clears;
    std::size_t mores;
  } cases[] = {
      {Dialect::kNative, 3, 2},      {Dialect::kSynchronet, 3, 2}, {Dialect::kAnsi, 1, 0},
      {Dialect::kWwiv, 3, 2},        {Dialect::kWwivPlain, 3, 2},  {Dialect::kMystic, 3, 2},
      {Dialect::kMysticPlain, 3, 2},
  };
  for (const auto& c : cases) {
    std::size_t clears = 0;
    std::size_t mores = 0;
    for (const Event& event : parse_display_codes(bulletin_in(c.dialect, 31), form_of(c.dialect))) {
      clears += event.kind == EventKind::kClearScreen;
      mores += event.kind == EventKind::kMore;
    }
    EXPECT_EQ(clears, c.clears) << bulletin::dialect_name(c.dialect);
    EXPECT_EQ(mores, c.mores) << bulletin::dialect_name(c.dialect);
  }
}

// One screen of a bulletin for libansilove: the lines of one page and its break, without the
// codes that clear and pause, which its loaders do not know (the "@X" loader would print them),
// and without the blank lines the ANSI form leaves for its host's prompt. without_header drops
// the line of each page's clear, which WWIV's form does not have.
std::vector<std::string> pages_for_drawing(const std::string& bulletin, Dialect dialect,
                                           bool without_header = false) {
  const bool wwiv = dialect == Dialect::kWwiv || dialect == Dialect::kWwivPlain;
  // The page and the two lines before the next.
  const std::size_t lines_per_page = wwiv ? 21 : 22;
  std::vector<std::string> pages;
  std::size_t line = 0;
  for (std::size_t at = 0; at < bulletin.size();) {
    const std::size_t end = bulletin.find("\r\n", at) + 2;
    const std::string text = bulletin.substr(at, end - at);
    at = end;
    if (text == "\r\n") continue;
    if (line % lines_per_page == 0) pages.emplace_back();
    if (!(without_header && line % lines_per_page == 0)) pages.back() += text;
    ++line;
  }
  const bool at_x = dialect == Dialect::kNative || dialect == Dialect::kSynchronet;
  const std::vector<std::string_view> codes =
      at_x ? std::vector<std::string_view>{"@MOREON@@BREAKON@", "@XON@", "\x01Q", "@CLS@", "@MORE@"}
           : std::vector<std::string_view>{"\x1b[2J", "|[J", "|@!"};
  for (std::string& page : pages) {
    for (const std::string_view code : codes) {
      for (std::size_t at = page.find(code); at != std::string::npos; at = page.find(code, at)) {
        page.erase(at, code.size());
      }
    }
  }
  return pages;
}

class DialectPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!png_available()) GTEST_SKIP() << "built without libansilove: no pictures to compare";
    if (!testing::png_decoder_available()) GTEST_SKIP() << "built without libgd: cannot decode";
  }

  static testing::Pixels pixels(const std::string& bytes, PictureLoader loader) {
    const auto picture = testing::decode_png(png_of(bytes, loader));
    if (!picture) throw std::runtime_error("not a PNG picture");
    return *picture;
  }
};

// libansilove draws the ANSI forms with its ANSI loader and the "@X" form with its "@X" loader,
// two readers of its own: each screen must come out the same, pixel for pixel.
TEST_F(DialectPictures, AnsiFormsDrawPixelForPixelAsTheAtXForm) {
  for (const Dialect dialect : {Dialect::kAnsi, Dialect::kWwiv}) {
    SCOPED_TRACE(std::string(bulletin::dialect_name(dialect)));
    const auto at_x_pages = pages_for_drawing(bulletin_in(Dialect::kSynchronet, 31),
                                              Dialect::kSynchronet, dialect == Dialect::kWwiv);
    ASSERT_EQ(at_x_pages.size(), 3u);
    const auto ansi_pages = pages_for_drawing(bulletin_in(dialect, 31), dialect);
    ASSERT_EQ(ansi_pages.size(), at_x_pages.size());
    for (std::size_t page = 0; page < at_x_pages.size(); ++page) {
      const testing::Pixels at_x = pixels(at_x_pages[page], PictureLoader::kColourCodes);
      const testing::Pixels ansi = pixels(ansi_pages[page], PictureLoader::kAnsi);
      ASSERT_EQ(ansi.width, 80 * kCellWidth);
      ASSERT_EQ(ansi.width, at_x.width) << "page " << page + 1;
      ASSERT_EQ(ansi.height, at_x.height) << "page " << page + 1;
      EXPECT_TRUE(ansi.pixels == at_x.pixels) << "page " << page + 1;
    }
  }
  // And the map, one screen.
  const auto at_x_map = pages_for_drawing(map_in(Dialect::kNative), Dialect::kNative);
  const auto ansi_map = pages_for_drawing(map_in(Dialect::kAnsi), Dialect::kAnsi);
  EXPECT_TRUE(pixels(at_x_map.at(0), PictureLoader::kColourCodes).pixels ==
              pixels(ansi_map.at(0), PictureLoader::kAnsi).pixels);
}

}  // namespace
}  // namespace marvol::view
