#include "view/html_output.h"

#include <cstdio>

#include "view/palette.h"

namespace marvol::view {
namespace {

constexpr const char* kStyle = R"(
html { background: #202020; color: #d0d0d0; }
body { margin: 0; padding: 8px; font-family: sans-serif; }
h1 { font-size: 16px; font-weight: bold; margin: 0 0 8px; overflow-wrap: anywhere; }
.screen {
  font-family: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace;
  font-size: clamp(7px, calc((100vw - 16px) / 48.5), 20px);
  line-height: 1.16;
  width: 80ch;
  background: #000000;
  margin: 0 0 12px;
  overflow: hidden;
}
.screen div { white-space: pre; height: 1.16em; }
.screen span { display: inline-block; height: 1.16em; vertical-align: top; }
.k { animation: blink 1.07s steps(1, end) infinite; }
@keyframes blink { 50% { color: transparent; } }
)";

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

void append_span_start(std::string& out, Attribute attribute) {
  out += "<span class=\"f";
  out += std::to_string(attribute.foreground());
  out += " b";
  out += std::to_string(attribute.background());
  if (attribute.blink()) out += " k";
  out += "\">";
}

}  // namespace

std::string html_page(const std::vector<Screen>& screens, const Glyphs& glyphs,
                      const std::string& title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  append_escaped(out, title);
  out += "</title>\n<style>";
  out += kStyle;
  for (std::size_t colour = 0; colour < kPalette.size(); ++colour) {
    out += ".f" + std::to_string(colour) + " { color: " + hex_colour(kPalette[colour]) + "; }\n";
  }
  for (std::size_t colour = 0; colour < 8; ++colour) {
    out +=
        ".b" + std::to_string(colour) + " { background: " + hex_colour(kPalette[colour]) + "; }\n";
  }
  out += "</style>\n</head>\n<body>\n<h1>";
  append_escaped(out, title);
  out += "</h1>\n";
  for (std::size_t number = 0; number < screens.size(); ++number) {
    out += "<div class=\"screen\" role=\"img\" aria-label=\"screen " + std::to_string(number + 1) +
           "\">\n";
    for (const auto& row : screens[number].rows) {
      out += "<div>";
      std::size_t i = 0;
      while (i < row.size()) {
        const Attribute attribute = row[i].attribute;
        append_span_start(out, attribute);
        for (; i < row.size() && row[i].attribute == attribute; ++i) {
          append_escaped(out, glyphs[row[i].character]);
        }
        out += "</span>";
      }
      out += "</div>\n";
    }
    out += "</div>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace marvol::view
