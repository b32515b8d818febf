// Fuzzes marvol-view's reading of a bulletin: the display-code parser of each form, the screens
// built from it and the terminal, ANSI and HTML outputs, on any bytes. Checked: parsing is a
// left-to-right reading (one more plain byte at the end adds exactly one character event and
// changes nothing before it), no byte yields more than one event, every screen row is 80 cells, and
// there are no more screens than clear-screen codes plus one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/ansi_output.h"
#include "view/display_code.h"
#include "view/glyphs.h"
#include "view/html_output.h"
#include "view/screen.h"
#include "view/terminal_output.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "bulletin_parser_fuzz: %s\n", what);
  std::abort();
}

void check_form(const std::string& bytes, marvol::view::BulletinForm form) {
  using namespace marvol::view;
  static const Glyphs glyphs;
  const std::vector<Event> events = parse_display_codes(bytes, form);
  if (events.size() > bytes.size()) fail("more events than bytes");

  // No "@X" code ends in "X", and no ANSI sequence or WWIV code takes byte 1; no code is cut by
  // the end of the text. So that trailing byte is one more character and leaves the reading of
  // everything before it alone.
  const char trailing = form == BulletinForm::kAtX ? 'X' : '\x01';
  const std::vector<Event> longer = parse_display_codes(bytes + trailing, form);
  if (longer.size() != events.size() + 1) fail("a trailing byte changed the event count");
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!(longer[i] == events[i])) fail("a trailing byte changed an earlier event");
  }
  if (longer.back().kind != EventKind::kCharacter ||
      longer.back().character != static_cast<unsigned char>(trailing)) {
    fail("a trailing byte is not a character event");
  }

  std::size_t clears = 0;
  for (const Event& event : events) clears += event.kind == EventKind::kClearScreen ? 1 : 0;
  const std::vector<Screen> screens = build_screens(events);
  if (screens.size() > clears + 1) fail("more screens than clear-screen codes plus one");
  for (const Screen& screen : screens) {
    if (screen.rows.empty()) fail("a screen without rows");
    for (const auto& row : screen.rows) {
      if (row.size() != static_cast<std::size_t>(kScreenColumns)) fail("a row not 80 cells");
    }
  }

  const std::string page = html_page(screens, glyphs, PageHeading{"fuzz", std::nullopt});
  if (page.empty()) fail("an empty HTML page");
  const std::string ansi = ansi_file(events);
  (void)ansi;
  std::size_t written = 0;
  write_terminal(
      events, glyphs, TerminalOptions{ColourDepth::kTrue24, false},
      [&](std::string_view s) {
        written += s.size();
        return true;
      },
      [] { return true; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using marvol::view::BulletinForm;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (const BulletinForm form : {BulletinForm::kAtX, BulletinForm::kAnsi, BulletinForm::kWwiv}) {
    check_form(bytes, form);
  }
  return 0;
}
