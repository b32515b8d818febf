/*
 * Turns display events into glyphs and escape sequences for a terminal. write_terminal gathers
 * them in a buffer and hands it to the write callback at a more prompt and at the end, so a
 * display without pauses makes a single call. It remembers the colour in force and asks
 * terminal_colour for a new sequence when the attribute changes.
 */
#include "view/terminal_output.h"

#include <optional>

#include "platform/console.h"
#include "view/palette.h"

namespace marvol::view {
namespace {

constexpr std::string_view kClear = "\x1b[2J\x1b[H";
constexpr std::string_view kPrompt = "\x1b[0;7m-- More -- any key, q to stop \x1b[0m";
constexpr std::string_view kEraseLine = "\r\x1b[2K";

void append_rgb(std::string& out, Rgb rgb) {
  out += std::to_string(rgb.red) + ';' + std::to_string(rgb.green) + ';' + std::to_string(rgb.blue);
}

}  // namespace

ColourDepth colour_depth(ColourChoice choice, bool output_is_terminal, bool environment_allows,
                         bool shows_24_bit) {
  // kAlways outweighs both the terminal and the environment; shows_24_bit picks between the two
  // forms of colour and cannot turn colour on.
  const bool colour = choice == ColourChoice::kAlways ||
                      (choice == ColourChoice::kAuto && output_is_terminal && environment_allows);
  if (!colour) return ColourDepth::kNone;
  return shows_24_bit ? ColourDepth::kTrue24 : ColourDepth::kBasic;
}

std::string terminal_colour(Attribute attribute, ColourDepth depth) {
  // Blinking travels as 16 added to the foreground: 0xF8 is sent as foreground 8 + 16 = 24 on
  // background 7.
  if (depth == ColourDepth::kBasic) {
    // Each PC colour is one of the 16 standard ones: the exact code, no nearest match needed.
    return platform::ansi_colour_sequence(attribute.foreground() + (attribute.blink() ? 16 : 0),
                                          attribute.background());
  }
  // The leading 0 resets first, so blinking from the attribute before does not carry over.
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
                    const std::function<bool(std::string_view)>& write,
                    const std::function<bool()>& wait_for_key) {
  std::string out;
  const bool colour = options.colour != ColourDepth::kNone;
  std::optional<Attribute> shown;  // the colour in force on the terminal, if any
  bool line_started = false;
  const auto end_colour = [&] {
    if (shown) out += kTerminalReset;
    shown.reset();
  };
  // Shows what is pending and the more prompt, and waits for a key: false when the display ends.
  const auto prompt = [&] {
    // The prompt ends with a reset of its own, so the colour is forgotten here and the next
    // character sends its sequence again.
    end_colour();
    out += kPrompt;
    if (!write(out)) return false;
    out.clear();
    if (!wait_for_key()) {
      // The display ends whatever this write returns, so its result is not looked at.
      write(std::string(kEraseLine) + "\n");
      return false;
    }
    // Not written yet: the erasing goes out together with the text that follows the prompt.
    out += kEraseLine;
    return true;
  };
  if (options.pause && options.prompt_first && !prompt()) return false;
  for (const Event& event : events) {
    switch (event.kind) {
      case EventKind::kCharacter:
        // An empty shown differs from any attribute, so the first character after a reset gets its
        // colour.
        if (colour && shown != event.attribute) {
          out += terminal_colour(event.attribute, options.colour);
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
        if (options.pause && !prompt()) return false;
        break;
    }
  }
  end_colour();
  return write(out);
}

}  // namespace marvol::view
