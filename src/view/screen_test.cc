/*
 * Checks build_screens on the events parsed from short byte strings: the width and blanks of a
 * row, the wrap after column 80, when a clear yields a screen, and the size of the example
 * bulletin.
 */
#include "view/screen.h"

#include <gtest/gtest.h>

#include "view/example_bulletin.h"

namespace marvol::view {
namespace {

std::string row_text(const std::vector<Cell>& row) {
  std::string text;
  for (const Cell& cell : row) text += static_cast<char>(cell.character);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<Screen> screens_of(const std::string& bytes) {
  return build_screens(parse_display_codes(bytes));
}

TEST(Screens, RowsAreEightyCellsBlankOnBlackWhereNothingWasWritten) {
  const auto screens = screens_of("@X1Eab");
  ASSERT_EQ(screens.size(), 1u);
  ASSERT_EQ(screens[0].rows.size(), 1u);
  const auto& row = screens[0].rows[0];
  ASSERT_EQ(row.size(), 80u);
  EXPECT_EQ(row[1], (Cell{'b', Attribute{0x1E}}));
  EXPECT_EQ(row[2], (Cell{' ', Attribute{0x07}}));
}

TEST(Screens, TheEightiethColumnMovesToTheNextRow) {
  const std::string eighty(80, 'x');
  // 80 characters then CR LF leave an empty row between, as on the PC screen.
  auto screens = screens_of(eighty + "\r\nb");
  // The 80th x has already moved the cursor to row 1, so the line end moves it to row 2, where b
  // lands.
  ASSERT_EQ(screens[0].rows.size(), 3u);
  EXPECT_EQ(row_text(screens[0].rows[1]), "");
  EXPECT_EQ(row_text(screens[0].rows[2]), "b");
  screens = screens_of(eighty + "yz");
  ASSERT_EQ(screens[0].rows.size(), 2u);
  EXPECT_EQ(row_text(screens[0].rows[1]), "yz");
}

TEST(Screens, ClearScreenStartsAScreenAndTrailingEmptyRowsAreDropped) {
  const auto screens = screens_of("@X0F@CLS@\r\none\r\n\r\n@MORE@\r\n@CLS@@CLS@two\r\n");
  // Three clears give three screens. In the first, the line end after the clear leaves row 0 blank
  // and "one" lands on row 1; the line ends after it add no row.
  ASSERT_EQ(screens.size(), 3u);
  ASSERT_EQ(screens[0].rows.size(), 2u);
  EXPECT_EQ(row_text(screens[0].rows[0]), "");
  EXPECT_EQ(row_text(screens[0].rows[1]), "one");
  // Nothing between two clears is a blank screen of one row.
  ASSERT_EQ(screens[1].rows.size(), 1u);
  EXPECT_EQ(row_text(screens[1].rows[0]), "");
  EXPECT_EQ(row_text(screens[2].rows[0]), "two");
}

TEST(Screens, TextBeforeTheFirstClearIsAScreenOnlyIfItHoldsACharacter) {
  EXPECT_EQ(screens_of("\r\n\r\n@CLS@a").size(), 1u);
  EXPECT_EQ(screens_of("x@CLS@a").size(), 2u);
  EXPECT_EQ(screens_of("").size(), 0u);
}

TEST(Screens, TheExampleBulletinIsOneScreenOfSevenRows) {
  const auto screens = screens_of(testing::example_bulletin());
  ASSERT_EQ(screens.size(), 1u);
  ASSERT_EQ(screens[0].rows.size(), 7u);
  // The cells hold PC character codes, not UTF-8. The border byte is at index 3 and three blanks
  // follow it, so the digit is at index 7, the cell checked next.
  EXPECT_EQ(row_text(screens[0].rows[3]).substr(3, 15), "\xB3   1 Tulsa, OK");
  EXPECT_EQ(screens[0].rows[3][7], (Cell{'1', Attribute{0x13}}));
}

}  // namespace
}  // namespace marvol::view
