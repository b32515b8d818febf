/*
 * Draws screens as PNG, decodes them back to pixels and compares the colours found in single
 * character cells with the palette. The shapes of the glyphs are not compared, only the size of
 * the picture and which colours a cell holds. The tests use one fixture, which skips them where
 * pictures cannot be drawn or decoded; its picture_of takes bulletin bytes all the way to pixels.
 */
#include "view/png_output.h"

#include <gtest/gtest.h>

#include "view/example_bulletin.h"
#include "view/palette.h"
#include "view/png_pixels.h"

namespace marvol::view {
namespace {

// The colours found in the cell at row and column (both counted from 0) of a picture.
std::vector<Rgb> cell_colours(const testing::Pixels& picture, int row, int column) {
  std::vector<Rgb> colours;
  for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
    for (int x = column * kCellWidth; x < (column + 1) * kCellWidth; ++x) {
      const Rgb pixel = picture.at(x, y);
      // Each colour is kept once, so a blank or a full block gives one entry, and a letter gives
      // two, its own colour and the background.
      if (std::find(colours.begin(), colours.end(), pixel) == colours.end()) {
        colours.push_back(pixel);
      }
    }
  }
  return colours;
}

// Turns colour numbers into palette entries. The index is not checked, so the numbers must lie
// within the palette.
std::vector<Rgb> palette(std::initializer_list<int> colours) {
  std::vector<Rgb> rgb;
  for (const int c : colours) rgb.push_back(kPalette[static_cast<std::size_t>(c)]);
  return rgb;
}

// The two sets hold the same colours, in any order.
bool same_colours(std::vector<Rgb> found, std::vector<Rgb> wanted) {
  // Sorting needs some order and any consistent one will do, as it serves only to line up the two
  // lists. Repeats count in the comparison, so wanted must name each colour once.
  const auto order = [](Rgb a, Rgb b) {
    return std::tie(a.red, a.green, a.blue) < std::tie(b.red, b.green, b.blue);
  };
  std::sort(found.begin(), found.end(), order);
  std::sort(wanted.begin(), wanted.end(), order);
  return found == wanted;
}

class PngOutput : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test's body from running, so the tests need no check of their own.
  void SetUp() override {
    if (!png_available()) GTEST_SKIP() << "built without libansilove: no pictures to check";
    if (!testing::png_decoder_available()) GTEST_SKIP() << "built without libgd: cannot decode";
  }

  static testing::Pixels picture_of(const std::string& bytes, std::size_t screen = 0) {
    // Screens count from 0 here. A missing screen or an undecodable picture throws, which fails
    // the test at once, as a function that returns a value cannot use the ASSERT macros.
    const auto screens = build_screens(parse_display_codes(bytes));
    const auto picture = testing::decode_png(png_picture(screens.at(screen)));
    if (!picture) throw std::runtime_error("not a PNG picture");
    return *picture;
  }
};

TEST_F(PngOutput, TheExampleScreenIsEightyCellsBySevenRowsInThePalette) {
  const auto picture = picture_of(testing::example_bulletin());
  EXPECT_EQ(picture.width, 80 * kCellWidth);
  EXPECT_EQ(picture.height, 7 * kCellHeight);
  // A single colour means that the cell is blank, that a full block hides its background, or that
  // both colours are the same, as in row 2, column 2.
  const struct {
    int row;     // counted from 0
    int column;  // counted from 0
    std::initializer_list<int> colours;
    const char* what;
  } cells[] = {
      {0, 0, {0}, "the empty first line"},
      {1, 0, {15}, "full block, white"},
      {1, 1, {15, 7}, "upper half block, white on light grey"},
      {1, 31, {1, 7}, "title letter, blue on light grey"},
      {1, 76, {8}, "full block, dark grey"},
      {2, 2, {1}, "full block, blue on blue"},
      {2, 3, {0, 1}, "top left corner, black on blue"},
      {3, 7, {3, 1}, "rank, cyan on blue"},
      {3, 9, {11, 1}, "town letter, light cyan on blue"},
      {3, 73, {9, 1}, "right frame, light blue on blue"},
      {6, 1, {8, 7}, "lower half block, dark grey on light grey"},
      {6, 17, {0, 7}, "credit letter, black on light grey"},
      {6, 79, {0}, "beyond the credit bar"},
  };
  for (const auto& c : cells) {
    EXPECT_TRUE(same_colours(cell_colours(picture, c.row, c.column), palette(c.colours)))
        << c.what << " at row " << c.row << " column " << c.column;
  }
}

TEST_F(PngOutput, EachPageOfABulletinIsItsOwnPicture) {
  // Index 1 is the screen after the second @CLS@. Its only row makes the picture one cell high,
  // and 4E gives colour 14 on background 4.
  const auto second = picture_of("@CLS@@X1Ffirst\r\n@MORE@\r\n@CLS@@X4Esecond", 1);
  EXPECT_EQ(second.height, kCellHeight);
  EXPECT_TRUE(same_colours(cell_colours(second, 0, 0), palette({14, 4})));
}

TEST_F(PngOutput, BytesTheColourCodeLoaderCannotDrawAreStillDrawn) {
  // "@", CR and LF on their own are characters on the screen; they are drawn as glyphs.
  const auto picture = picture_of("@X1E@ \r \n|");
  // The CR and the LF are split by a blank, so they end no line and everything stays in one row:
  // "@" in column 0, CR in 2, LF in 4 and the bar in 5, with blanks in 1 and 3.
  EXPECT_EQ(picture.height, kCellHeight);
  for (const int column : {0, 2, 4, 5}) {
    EXPECT_TRUE(same_colours(cell_colours(picture, 0, column), palette({14, 1})))
        << "column " << column;
  }
  EXPECT_TRUE(same_colours(cell_colours(picture, 0, 1), palette({1}))) << "a blank";
}

TEST_F(PngOutput, BlinkingTextIsDrawnInItsVisiblePhaseOverItsBackground) {
  // C is 12, or 8 + 4: the 8 asks for blinking and leaves background 4. If it were drawn as a
  // bright background, the cell would hold colour 12 instead.
  const auto picture = picture_of("@XCEa");
  EXPECT_TRUE(same_colours(cell_colours(picture, 0, 0), palette({14, 4})));
}

}  // namespace
}  // namespace marvol::view
