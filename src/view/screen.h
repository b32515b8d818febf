#pragma once

#include <vector>

#include "view/display_code.h"

namespace marvol::view {

constexpr int kScreenColumns = 80;

struct Cell {
  unsigned char character = ' ';
  Attribute attribute;
  bool operator==(const Cell&) const = default;
};

// One screen as an 80-column PC text screen shows it: rows of exactly 80 cells, a character
// written in the last column moving the cursor to the next row. Columns nothing was written to
// are blank on black. The rows end with the last row that holds a character; a screen with no
// character has one blank row.
struct Screen {
  std::vector<std::vector<Cell>> rows;
};

// The screens of a bulletin: each "@CLS@" starts a new one. What comes before the first "@CLS@"
// is a screen of its own only if it holds a character.
std::vector<Screen> build_screens(const std::vector<Event>& events);

}  // namespace marvol::view
