// The map bulletin from a users file, drawn by marvol-view as callers would see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "bulletin/page_lines.h"
#include "bulletin/region_map.h"
#include "bulletin/region_tiles.h"
#include "e2e_support.h"
#include "users_fixture.h"
#include "view/palette.h"
#include "view/png_pixels.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

// Writes a users file with known counts for each region, lets marvol draw its map beside the
// bulletin, and checks the map as bytes, through marvol-view, and as pixels of a picture. The Map
// fixture gives each test a fresh board and runs both programs in that directory, so file names
// can be relative. Expected header lines, tile positions and colours come from the bulletin and
// view code, so these tests check that the parts agree, not fixed values. The later tests cover
// maps that cannot be written, replace an earlier one or would land on the bulletin.
const bulletin::PageLines kNativePage(bulletin::Dialect::kNative);

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Gives count identical users. count must not be negative, as the cast would turn it into a huge
// size.
std::vector<UserFields> users_in(const std::string& city, const std::string& telephone, int count) {
  return std::vector<UserFields>(static_cast<std::size_t>(count),
                                 UserFields{.city = city, .telephone = telephone});
}

// Colorado 10 users in two towns, Texas 5, Ontario 2, New York 1, the Nova Scotia and Prince
// Edward Island code 1, two toll-free numbers (no region) and Jamaica 1 (no tile). The largest
// figure, 10, gives the steps 1, 2-3, 4-5 and 6-10.
std::string fixture_users() {
  std::vector<UserFields> users;
  for (const auto& [city, telephone, count] :
       std::vector<std::tuple<std::string, std::string, int>>{{"Denver", "303-555-0100", 6},
                                                              {"Houston", "713-555-0100", 5},
                                                              {"Boulder", "720-555-0100", 4},
                                                              {"Toronto", "416-555-0100", 2},
                                                              {"Buffalo", "716-555-0100", 1},
                                                              {"Halifax", "902-555-0100", 1},
                                                              {"Nowhere", "800-555-0100", 2},
                                                              {"Kingston", "876-555-0100", 1}}) {
    const std::vector<UserFields> town = users_in(city, telephone, count);
    users.insert(users.end(), town.begin(), town.end());
  }
  return users_file(users);
}

// step indexes bulletin::kStepColours; 0 is a region without users.
struct TileCase {
  const char* label;
  int step;
};
// With the steps 1, 2-3, 4-5 and 6-10, Colorado's 10 users fall in step 4, Texas with 5 in step 3,
// Ontario with 2 in step 2 and New York with 1 in step 1. The last four have no users in the
// fixture.
constexpr TileCase kTiles[] = {{"CO", 4}, {"TX", 3}, {"ON", 2}, {"NY", 1}, {"NS", 1},
                               {"PE", 1}, {"QC", 0}, {"CA", 0}, {"FL", 0}, {"AK", 0}};

// Throws on an unknown label, so a mistyped row in kTiles fails the test by name.
const bulletin::Tile& tile(const char* label) {
  for (const bulletin::Tile& t : bulletin::region_tiles()) {
    if (t.label == label) return t;
  }
  throw std::runtime_error(std::string("no tile ") + label);
}

std::string without_colour_codes(const std::string& bulletin) {
  std::string shown;
  for (std::size_t i = 0; i < bulletin.size(); ++i) {
    if (bulletin.compare(i, 2, "@X") == 0) {
      // A colour code is four characters, @X and two more. Three are skipped here and the loop's
      // own step takes the fourth, so "@X1Fab" becomes "ab".
      i += 3;
    } else {
      shown += bulletin[i];
    }
  }
  return shown;
}

// colour must be a valid index into the palette; it is not checked here.
view::Rgb palette(int colour) { return view::kPalette[static_cast<std::size_t>(colour)]; }

class Map : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_ / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
    write_file(dir_ / "USERS.DAT", fixture_users());
  }
  RunResult run(const std::vector<std::string>& args) {
    return run_program(marvol_program(), args, dir_.path());
  }
  RunResult view(const std::vector<std::string>& args) {
    return run_program(MARVOL_VIEW_BINARY, args, dir_.path(), {{"NO_COLOR", "1"}});
  }
  ScratchDirectory dir_;
};

TEST_F(Map, WrittenBesideTheBulletinAsOneScreen) {
  const RunResult result = run({"--area-codes", "current", "--map", "MAP"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.out.find("written to TOWNS.BBS; map written to MAP.BBS\n"), std::string::npos)
      << result.out;
  // The full listing also shows that a successful run leaves no CITY.DAT or other work file
  // behind.
  EXPECT_EQ(directory_entries(dir_.path()),
            (std::vector<std::string>{"MAP.BBS", "MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
  const std::string map = read_file(dir_ / "MAP.BBS");
  EXPECT_TRUE(map.starts_with(kNativePage.page_header_line(true) + "\r\n"));
  EXPECT_TRUE(map.ends_with(kNativePage.credit_bar() + "\r\n"));
  // One line end for each of 23 rows, the same count that gives the picture its height below.
  EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), 23);
  // The two toll-free users of Nowhere have no region and the one in Kingston has no tile, which
  // makes 3.
  EXPECT_NE(map.find("Not on the map: 3 users (2 without a region, 1 outside the map)"),
            std::string::npos);
  // Colour codes standing inside a legend entry would break a plain search, so they are taken out
  // first.
  const std::string shown = without_colour_codes(map);
  for (const char* legend :
       {"\xDB\xDB none", "\xDB\xDB 1", "\xDB\xDB 2-3", "\xDB\xDB 4-5", "\xDB\xDB 6-10"}) {
    EXPECT_NE(shown.find(legend), std::string::npos) << legend;
  }

  // The viewer shows it like any bulletin.
  EXPECT_EQ(view({"--no-pause", "MAP.BBS"}).exit_status, 0);
  EXPECT_EQ(view({"--html", "map.html", "MAP.BBS"}).exit_status, 0);
  EXPECT_NE(read_file(dir_ / "map.html").find("Callers by state and province"), std::string::npos);
}

TEST_F(Map, DrawnEightyCellsWideWithEachTileInTheColourOfItsStep) {
  if (!view::testing::png_decoder_available()) GTEST_SKIP() << "built without libgd";
  ASSERT_EQ(run({"--area-codes=current", "--map", "MAP"}).exit_status, 0);
  const RunResult drawn = view({"--png", "map.png", "MAP.BBS"});
  // Two libraries may be absent: the one this test decodes with, and the one the viewer draws
  // with. Only an error naming the latter skips the test; any other failure is caught by the
  // assertion below.
  if (drawn.exit_status != 0 && drawn.err.find("libansilove") != std::string::npos) {
    GTEST_SKIP() << "built without libansilove: " << drawn.err;
  }
  ASSERT_EQ(drawn.exit_status, 0) << drawn.err;
  const auto picture = view::testing::decode_png(read_file(dir_ / "map.png"));
  ASSERT_TRUE(picture);
  // 80 columns of 8 pixels are 640, and 23 rows of 16 are 368.
  EXPECT_EQ(picture->width, 80 * kCellWidth);
  EXPECT_EQ(picture->height, 23 * kCellHeight);

  // The pixel in the middle of a cell.
  const auto at = [&](int row, int column) {
    // Rows and columns count from 0. Row 1, column 2 gives x = 2 * 8 + 4 = 20 and y = 1 * 16 + 8 =
    // 24.
    return picture->at(column * kCellWidth + kCellWidth / 2, row * kCellHeight + kCellHeight / 2);
  };
  for (const TileCase& c : kTiles) {
    const bulletin::ScreenCell cell = bulletin::tile_cell(tile(c.label));
    const view::Rgb colour = palette(bulletin::kStepColours[c.step]);
    // The blanks on either side of the label are the tile's colour.
    EXPECT_EQ(at(cell.row, cell.column), colour) << c.label;
    // A tile is four cells wide here: a blank, the two letters of the label, and a blank at column
    // + 3.
    EXPECT_EQ(at(cell.row, cell.column + 3), colour) << c.label;
    // The upper half of the half blocks below it too, the lower half black.
    EXPECT_EQ(picture->at(cell.column * kCellWidth + 4, (cell.row + 1) * kCellHeight + 3), colour)
        << c.label;
    // Pixel rows 0 to 7 of a cell are its upper half and 8 to 15 its lower, so 3 and 12 sample one
    // each. Prince Edward Island is left out because its lower half is filled, as checked after
    // the loop.
    if (std::string(c.label) != "PE") {
      EXPECT_EQ(picture->at(cell.column * kCellWidth + 4, (cell.row + 1) * kCellHeight + 12),
                palette(0))
          << c.label;
    }
  }
  // Nova Scotia and Prince Edward Island share their codes, so their tiles are drawn as one:
  // Prince Edward Island stands above, joined through the row under its label.
  const bulletin::ScreenCell island = bulletin::tile_cell(tile("PE"));
  // Step 1, since the code shared by both provinces has a single user.
  EXPECT_EQ(picture->at(island.column * kCellWidth + 4, (island.row + 1) * kCellHeight + 12),
            palette(bulletin::kStepColours[1]));
}

TEST_F(Map, ThatCannotBeWrittenIsTheErrorExitWithTheBulletinInPlace) {
  // The old text lets the checks below tell a newly written bulletin from one that was left alone.
  write_file(dir_ / "TOWNS.BBS", "an earlier bulletin\r\n");
  const RunResult result = run({"--map", "gone/MAP"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("marvol: gone/MAP.BBS: cannot create: directory gone does not exist"),
            std::string::npos)
      << result.err;
  const std::string bulletin = read_file(dir_ / "TOWNS.BBS");
  EXPECT_TRUE(bulletin.starts_with(kNativePage.page_header_line(true)));
  EXPECT_TRUE(bulletin.ends_with(kNativePage.credit_bar() + "\r\n"));
  // The bulletin is finished before the map fails, yet the run counts as failed and so keeps its
  // work files.
  EXPECT_TRUE(fs::exists(dir_ / "CITY.DAT"));
}

TEST_F(Map, ReplacesAnEarlierMapKeepingItsPermissionBits) {
  write_file(dir_ / "MAP.BBS", "an earlier map\r\n");
  // Mode 0640, which differs from the 0644 a new file would get under a common umask of 022, so
  // the bits must have been carried over.
  fs::permissions(dir_ / "MAP.BBS",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(run({"--map=MAP"}).exit_status, 0);
  EXPECT_TRUE(read_file(dir_ / "MAP.BBS").starts_with(kNativePage.page_header_line(true)));
  EXPECT_EQ(fs::status(dir_ / "MAP.BBS").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Map, NamingTheBulletinItselfIsRefusedBeforeAnyFileIsTouched) {
  write_file(dir_ / "TOWNS.BBS", "an earlier bulletin\r\n");
  const RunResult result = run({"--map", "TOWNS"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("marvol: --map TOWNS: names the bulletin of MARVOL.CFG line 3"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(read_file(dir_ / "TOWNS.BBS"), "an earlier bulletin\r\n");
  // The missing work file shows that the refusal came before the users were processed.
  EXPECT_FALSE(fs::exists(dir_ / "CITY.DAT"));
}

TEST_F(Map, NamingTheBulletinByAnotherPathIsRefusedBeforeAnyFileIsTouched) {
  // sub has to exist for sub/../TOWNS to lead anywhere, and the last run of this test writes its
  // map there.
  fs::create_directory(dir_ / "sub");
  const std::string absolute = (dir_.path() / "TOWNS").string();
  for (const std::string& map_name : {std::string("./TOWNS"), absolute, std::string("sub/../TOWNS"),
                                      std::string("LINK"), std::string("HARD")}) {
    SCOPED_TRACE(map_name);
    write_file(dir_ / "TOWNS.BBS", "an earlier bulletin\r\n");
    // The links are made anew on each pass, so that each name is tried against the same layout.
    // fs::remove does nothing when the name is absent, as on the first pass.
    fs::remove(dir_ / "LINK.BBS");
    fs::remove(dir_ / "HARD.BBS");
    fs::create_symlink("TOWNS.BBS", dir_ / "LINK.BBS");
    // A hard link has no target path to resolve. Only comparing the files' identity shows that
    // HARD.BBS and TOWNS.BBS are one file, and the bulletin must exist before the link can be
    // made.
    fs::create_hard_link(dir_ / "TOWNS.BBS", dir_ / "HARD.BBS");
    const RunResult result = run({"--map", map_name});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("marvol: --map " + map_name + ": names the bulletin of MARVOL.CFG"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(read_file(dir_ / "TOWNS.BBS"), "an earlier bulletin\r\n");
    EXPECT_FALSE(fs::exists(dir_ / "CITY.DAT"));
  }
  // The same name in another directory is a map of its own.
  fs::remove(dir_ / "LINK.BBS");
  fs::remove(dir_ / "HARD.BBS");
  ASSERT_EQ(run({"--map", "sub/TOWNS"}).exit_status, 0);
  EXPECT_TRUE(
      read_file(dir_ / "sub" / "TOWNS.BBS").starts_with(kNativePage.page_header_line(true)));
  // Map and bulletin begin with the same header line, so a difference in content is what shows
  // that two separate files were written.
  EXPECT_NE(read_file(dir_ / "TOWNS.BBS"), read_file(dir_ / "sub" / "TOWNS.BBS"));
}

}  // namespace
}  // namespace marvol::e2e
