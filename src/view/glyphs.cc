/*
 * Fills the table of 256 UTF-8 strings once, at construction, so a lookup only indexes it.
 */
#include "view/glyphs.h"

#include "platform/cp437.h"

namespace marvol::view {

Glyphs::Glyphs() {
  for (std::size_t byte = 0; byte < utf8_.size(); ++byte) {
    platform::append_utf8(utf8_[byte],
                          platform::cp437_screen_glyph(static_cast<unsigned char>(byte)));
  }
}

}  // namespace marvol::view
