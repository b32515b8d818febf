#include "view/html_output.h"

#include <cstdio>
#include <ctime>

#include "platform/utc_time.h"
#include "view/palette.h"

namespace marvol::view {
namespace {

// The screen's font size follows the width of the page's content (container units), so the 80
// columns (48.2 em in the usual monospace fonts) fit beside any scroll bar; the first size is for
// browsers without container units. Each run of cells is placed at its column (--c) and is as
// wide as its cells (--n), so that a column's edge is at the same pixel in every row whatever
// the runs before it; one pixel more, covered by the run after it, leaves no gap between them.
constexpr const char* kStyle = R"(
html { background: #202020; color: #d0d0d0; }
body { margin: 0; padding: 8px; font-family: sans-serif; }
h1 { font-size: 16px; font-weight: bold; margin: 0; overflow-wrap: anywhere; }
header p { font-size: 13px; margin: 2px 0 8px; }
main { container-type: inline-size; }
.screen {
  position: relative;
  font-family: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace;
  font-size: clamp(7px, calc((100vw - 48px) / 48.5), 20px);
  font-size: clamp(7px, calc(100cqi / 48.5), 20px);
  line-height: 1.16;
  width: 80ch;
  max-width: 100%;
  background: #000000;
  margin: 0 0 12px;
  overflow-x: auto;
  overflow-y: hidden;
}
.screen > div {
  position: relative;
  width: 80ch;
  height: 1.16em;
  height: round(1.16em, 1px);
  overflow: hidden;
}
.screen span {
  position: absolute;
  top: 0;
  left: calc(var(--c) * 1ch);
  width: calc(var(--n) * 1ch + 1px);
  height: 100%;
  white-space: pre;
}
.screen .w { color: transparent; background: var(--f); }
.screen .u { color: transparent; background: linear-gradient(var(--f) 50%, var(--b) 50%); }
.screen .d { color: transparent; background: linear-gradient(var(--b) 50%, var(--f) 50%); }
.screen .l {
  color: transparent;
  background: linear-gradient(90deg, var(--f) 50%, var(--b) 50%) 0 0 / 1ch 100%;
}
.screen .r {
  color: transparent;
  background: linear-gradient(90deg, var(--b) 50%, var(--f) 50%) 0 0 / 1ch 100%;
}
.screen .k { animation: blink 1.07s steps(1, end) infinite; }
.screen .w.k, .screen .u.k, .screen .d.k, .screen .l.k, .screen .r.k {
  animation-name: blink-block;
}
@keyframes blink { 50% { color: transparent; } }
@keyframes blink-block { 50% { background: var(--b); } }
.sr, .screen .sr {
  position: absolute;
  width: 1px;
  height: 1px;
  overflow: hidden;
  clip-path: inset(50%);
  white-space: nowrap;
}
)";

// How a character's cell is drawn.
enum class CellKind {
  kText,       // the glyph, read by a screen reader
  kFrame,      // the glyph of a box-drawing or shade character: hidden from a screen reader
  kFullBlock,  // painted in the foreground colour
  kUpperHalf,  // the upper half in the foreground colour, the lower in the background colour
  kLowerHalf,
  kLeftHalf,
  kRightHalf,
};

CellKind kind_of(unsigned char character) {
  switch (character) {
    case 219:
      return CellKind::kFullBlock;
    case 220:
      return CellKind::kLowerHalf;
    case 221:
      return CellKind::kLeftHalf;
    case 222:
      return CellKind::kRightHalf;
    case 223:
      return CellKind::kUpperHalf;
    default:
      // Shades (176-178) and box drawing (179-218) only draw frames and fills.
      return character >= 176 && character <= 218 ? CellKind::kFrame : CellKind::kText;
  }
}

const char* class_of(CellKind kind) {
  switch (kind) {
    case CellKind::kFullBlock:
      return " w";
    case CellKind::kUpperHalf:
      return " u";
    case CellKind::kLowerHalf:
      return " d";
    case CellKind::kLeftHalf:
      return " l";
    case CellKind::kRightHalf:
      return " r";
    case CellKind::kText:
    case CellKind::kFrame:
      break;
  }
  return "";
}

std::string hex_colour(Rgb rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
  return text;
}

void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// A run of cells starting at column (counted from 0), cells long.
void append_span_start(std::string& out, Attribute attribute, CellKind kind, std::size_t column,
                       std::size_t cells) {
  out += "<span class=\"f";
  out += std::to_string(attribute.foreground());
  out += " b";
  out += std::to_string(attribute.background());
  out += class_of(kind);
  if (attribute.blink()) out += " k";
  out += "\" style=\"--c:";
  out += std::to_string(column);
  out += ";--n:";
  out += std::to_string(cells);
  out += '"';
  if (kind != CellKind::kText) out += " aria-hidden=\"true\"";
  out += '>';
}

bool is_word_character(const Cell& cell) {
  return kind_of(cell.character) == CellKind::kText && cell.character != ' ' &&
         cell.character != 0 && cell.character != 255;
}

void append_row(std::string& out, const std::vector<Cell>& row, const Glyphs& glyphs) {
  out += "<div>";
  std::size_t i = 0;
  while (i < row.size()) {
    const Attribute attribute = row[i].attribute;
    const CellKind kind = kind_of(row[i].character);
    const std::size_t start = i;
    std::size_t end = start;
    while (end < row.size() && row[end].attribute == attribute &&
           kind_of(row[end].character) == kind) {
      ++end;
    }
    append_span_start(out, attribute, kind, start, end - start);
    for (; i < end; ++i) append_escaped(out, glyphs[row[i].character]);
    out += "</span>";
    // A frame between two words ("Users|Calls") would join them for a screen reader: it hears a
    // space there instead.
    if (kind != CellKind::kText && start > 0 && i < row.size() &&
        is_word_character(row[start - 1]) && is_word_character(row[i])) {
      out += "<span class=\"sr\"> </span>";
    }
  }
  out += "</div>\n";
}

// The written time as the page shows it (local time) and as its markup gives it (UTC).
void append_written(std::string& out, std::chrono::sys_seconds written) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(written);
  char shown[64] = "";
  if (const std::tm* local = std::localtime(&seconds)) {
    std::strftime(shown, sizeof shown, "%Y-%m-%d %H:%M %Z", local);
  }
  out += "Written <time datetime=\"";
  out += platform::utc_time_text(written);
  out += "\">";
  append_escaped(out, shown);
  out += "</time>, ";
}

}  // namespace

std::string html_page(const std::vector<Screen>& screens, const Glyphs& glyphs,
                      const PageHeading& heading) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  append_escaped(out, heading.title);
  out += "</title>\n<style>";
  out += kStyle;
  for (std::size_t colour = 0; colour < kPalette.size(); ++colour) {
    out += ".f" + std::to_string(colour) + " { --f: " + hex_colour(kPalette[colour]) +
           "; color: var(--f); }\n";
  }
  for (std::size_t colour = 0; colour < 8; ++colour) {
    out += ".b" + std::to_string(colour) + " { --b: " + hex_colour(kPalette[colour]) +
           "; background: var(--b); }\n";
  }
  out += "</style>\n</head>\n<body>\n<header>\n<h1>";
  append_escaped(out, heading.title);
  out += "</h1>\n<p>";
  if (heading.written) append_written(out, *heading.written);
  const std::string count = std::to_string(screens.size());
  out += count + (screens.size() == 1 ? " screen" : " screens");
  out += "</p>\n</header>\n<main>\n";
  for (std::size_t number = 0; number < screens.size(); ++number) {
    out += "<section class=\"screen\">\n<h2 class=\"sr\">Screen " + std::to_string(number + 1) +
           " of " + count + "</h2>\n";
    for (const auto& row : screens[number].rows) append_row(out, row, glyphs);
    out += "</section>\n";
  }
  out += "</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace marvol::view
