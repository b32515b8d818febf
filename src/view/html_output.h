#pragma once

#include <string>
#include <vector>

#include "view/glyphs.h"
#include "view/screen.h"

namespace marvol::view {

// One self-contained HTML page (no fetch of any kind) showing each screen as a block of 80
// columns in the PC text palette and a monospace font, text that blinks blinking, scaled to fit
// a phone's width. title heads the page and names it.
std::string html_page(const std::vector<Screen>& screens, const Glyphs& glyphs,
                      const std::string& title);

}  // namespace marvol::view
