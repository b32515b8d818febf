#pragma once

#include <optional>
#include <string>
#include <vector>

#include "view/palette.h"

namespace marvol::view::testing {

// A decoded picture, pixel (x, y) at pixels[y * width + x].
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Whether the tests can decode PNG files (built with libgd).
bool png_decoder_available();

// The pixels of PNG bytes, or nothing when they are not a PNG picture.
std::optional<Pixels> decode_png(const std::string& bytes);

}  // namespace marvol::view::testing
