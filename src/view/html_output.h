#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "view/glyphs.h"
#include "view/screen.h"

namespace marvol::view {

// What heads the page: the bulletin's name and when it was written.
struct PageHeading {
  std::string title;
  std::optional<std::chrono::sys_seconds> written;
};

// One self-contained HTML page (no fetch of any kind) showing each screen as a block of 80
// columns in the PC text palette and a monospace font, text that blinks blinking, scaled to fit
// the window's width. The block characters are painted as cell backgrounds, so that neighbouring
// cells meet without seams. Each row is text a screen reader reads: the frames (box-drawing and
// block characters) are hidden from it, the words and figures are not. The heading names the
// bulletin and says when it was written (in local time, and exactly in the markup).
std::string html_page(const std::vector<Screen>& screens, const Glyphs& glyphs,
                      const PageHeading& heading);

}  // namespace marvol::view
