#include "view/display_code.h"

#include <array>
#include <optional>

namespace marvol::view {
namespace {

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

struct Control {
  std::string_view code;
  std::optional<EventKind> event;
};

constexpr std::array<Control, 4> kControls = {{
    {"@CLS@", EventKind::kClearScreen},
    {"@MORE@", EventKind::kMore},
    {"@MOREON@", std::nullopt},
    {"@BREAKON@", std::nullopt},
}};

}  // namespace

std::vector<Event> parse_display_codes(std::string_view bytes) {
  std::vector<Event> events;
  events.reserve(bytes.size());
  Attribute attribute;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::string_view rest = bytes.substr(i);
    if (rest.size() >= 4 && rest[0] == '@' && rest[1] == 'X') {
      const auto background = hex_digit(rest[2]);
      const auto foreground = hex_digit(rest[3]);
      if (background && foreground) {
        attribute.value = static_cast<std::uint8_t>(*background << 4 | *foreground);
        i += 4;
        continue;
      }
    }
    if (rest[0] == '@') {
      bool matched = false;
      for (const Control& control : kControls) {
        if (rest.starts_with(control.code)) {
          if (control.event) events.push_back({*control.event, 0, attribute});
          i += control.code.size();
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    if (rest.starts_with("\r\n")) {
      events.push_back({EventKind::kLineEnd, 0, attribute});
      i += 2;
      continue;
    }
    events.push_back({EventKind::kCharacter, static_cast<unsigned char>(rest[0]), attribute});
    ++i;
  }
  return events;
}

}  // namespace marvol::view
