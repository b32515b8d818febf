#pragma once

#include <string>
#include <string_view>

#include "view/screen.h"

namespace marvol::view {

// The picture is drawn with libansilove's 8 by 16 pixel code page 437 font.
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// Whether this build can draw pictures (it was built with libansilove).
bool png_available();

// How libansilove reads the bytes it draws.
enum class PictureLoader {
  kColourCodes,  // text with upper-case "@X" colour codes
  kCellPairs,    // a character and an attribute byte for each cell, 80 cells a row
  kAnsi,         // text with ANSI escape sequences
};

// The PNG bytes libansilove draws from bytes in 80 columns of its code page 437 font.
std::string png_of(std::string_view bytes, PictureLoader loader);

// The PNG bytes of a screen drawn as a PC text screen: 80 columns of kCellWidth pixels by the
// screen's rows of kCellHeight pixels. Blinking text is drawn in its visible phase.
std::string png_picture(const Screen& screen);

}  // namespace marvol::view
