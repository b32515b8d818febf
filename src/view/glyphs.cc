#include "view/glyphs.h"

#include "platform/code_page.h"

namespace marvol::view {
namespace {

// iconv turns bytes 0 to 31 and 127 into control characters, which would move a terminal's
// cursor or be dropped by a browser; the screen shows a symbol there instead (0 shows blank).
constexpr std::array<std::string_view, 32> kControlGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
};

}  // namespace

Glyphs::Glyphs() : utf8_(platform::code_page_437_to_utf8()) {
  for (std::size_t byte = 0; byte < kControlGlyphs.size(); ++byte) {
    utf8_[byte] = kControlGlyphs[byte];
  }
  utf8_[127] = "⌂";
}

}  // namespace marvol::view
