#include "view/ansi_output.h"

#include <array>
#include <optional>

namespace marvol::view {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI colour order.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string ansi_colour(Attribute attribute) {
  std::string out = "\x1b[0;";
  if (attribute.foreground() >= 8) out += "1;";
  if (attribute.blink()) out += "5;";
  out += std::to_string(30 + kAnsiOfPc[static_cast<std::size_t>(attribute.foreground() & 7)]);
  out += ';';
  out += std::to_string(40 + kAnsiOfPc[static_cast<std::size_t>(attribute.background())]);
  out += 'm';
  return out;
}

std::string ansi_file(const std::vector<Event>& events) {
  std::string out;
  std::optional<Attribute> shown;
  for (const Event& event : events) {
    switch (event.kind) {
      case EventKind::kCharacter:
        if (shown != event.attribute) {
          out += ansi_colour(event.attribute);
          shown = event.attribute;
        }
        out += static_cast<char>(event.character);
        break;
      case EventKind::kLineEnd:
        out += "\r\n";
        break;
      case EventKind::kClearScreen:
        // Clearing paints the screen in the current background; start it from black.
        out += "\x1b[0m\x1b[2J\x1b[1;1H";
        shown.reset();
        break;
      case EventKind::kMore:
        break;
    }
  }
  if (shown) out += "\x1b[0m";
  return out;
}

}  // namespace marvol::view
