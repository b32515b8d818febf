#include "view/terminal_output.h"

#include <optional>

#include "view/palette.h"

namespace marvol::view {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kClear = "\x1b[2J\x1b[H";
constexpr std::string_view kPrompt = "\x1b[0;7m-- More -- any key, q to stop \x1b[0m";
constexpr std::string_view kEraseLine = "\r\x1b[2K";

void append_rgb(std::string& out, Rgb rgb) {
  out += std::to_string(rgb.red) + ';' + std::to_string(rgb.green) + ';' + std::to_string(rgb.blue);
}

}  // namespace

std::string terminal_colour(Attribute attribute) {
  std::string out = "\x1b[0;";
  if (attribute.blink()) out += "5;";
  out += "38;2;";
  append_rgb(out, kPalette[static_cast<std::size_t>(attribute.foreground())]);
  out += ";48;2;";
  append_rgb(out, kPalette[static_cast<std::size_t>(attribute.background())]);
  out += 'm';
  return out;
}

bool write_terminal(const std::vector<Event>& events, const Glyphs& glyphs,
                    const TerminalOptions& options,
                    const std::function<void(std::string_view)>& write,
                    const std::function<bool()>& wait_for_key) {
  std::string out;
  std::optional<Attribute> shown;  // the colour in force on the terminal, if any
  bool line_started = false;
  const auto end_colour = [&] {
    if (shown) out += kReset;
    shown.reset();
  };
  for (const Event& event : events) {
    switch (event.kind) {
      case EventKind::kCharacter:
        if (options.colour && shown != event.attribute) {
          out += terminal_colour(event.attribute);
          shown = event.attribute;
        }
        out += glyphs[event.character];
        line_started = true;
        break;
      case EventKind::kLineEnd:
        // Colours end before each line end, so no background spills into the next line.
        end_colour();
        out += '\n';
        line_started = false;
        break;
      case EventKind::kClearScreen:
        end_colour();
        if (options.pause) {
          out += kClear;
        } else if (line_started) {
          out += '\n';
        }
        line_started = false;
        break;
      case EventKind::kMore:
        if (!options.pause) break;
        end_colour();
        out += kPrompt;
        write(out);
        out.clear();
        if (!wait_for_key()) {
          write(std::string(kEraseLine) + "\n");
          return false;
        }
        out += kEraseLine;
        break;
    }
  }
  end_colour();
  write(out);
  return true;
}

}  // namespace marvol::view
