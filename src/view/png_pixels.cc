/*
 * Turns PNG bytes into rows of Rgb values through libgd when MARVOL_HAVE_GD is defined. Without it
 * the same two functions still link, but report that there is no decoder and return nothing.
 */
#include "view/png_pixels.h"

#ifdef MARVOL_HAVE_GD
#include <gd.h>
#endif

namespace marvol::view::testing {

#ifdef MARVOL_HAVE_GD

bool png_decoder_available() { return true; }

std::optional<Pixels> decode_png(const std::string& bytes) {
  gdImagePtr image =
      gdImageCreateFromPngPtr(static_cast<int>(bytes.size()), const_cast<char*>(bytes.data()));
  if (image == nullptr) return std::nullopt;
  Pixels decoded;
  decoded.width = gdImageSX(image);
  decoded.height = gdImageSY(image);
  decoded.pixels.reserve(static_cast<std::size_t>(decoded.width) *
                         static_cast<std::size_t>(decoded.height));
  for (int y = 0; y < decoded.height; ++y) {
    for (int x = 0; x < decoded.width; ++x) {
      // For a palette picture this is an index, for a truecolour one a packed value; gdImageRed,
      // gdImageGreen and gdImageBlue resolve both.
      const int colour = gdImageGetPixel(image, x, y);
      decoded.pixels.push_back({static_cast<std::uint8_t>(gdImageRed(image, colour)),
                                static_cast<std::uint8_t>(gdImageGreen(image, colour)),
                                static_cast<std::uint8_t>(gdImageBlue(image, colour))});
    }
  }
  // The pixels have been copied out by now, and gd's image must be freed explicitly.
  gdImageDestroy(image);
  return decoded;
}

#else

bool png_decoder_available() { return false; }

std::optional<Pixels> decode_png(const std::string&) { return std::nullopt; }

#endif

}  // namespace marvol::view::testing
