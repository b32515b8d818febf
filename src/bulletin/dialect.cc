#include "bulletin/dialect.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "bulletin/utf8_text.h"

namespace marvol::bulletin {

enum class ColourCodes { kAtX, kSgr, kPipe };

// Which caller bytes a host would obey as the start of a code, besides the control bytes and
// "@" the list lines already show as "?".
enum class CallerCodes { kNone, kSynchronetPipes, kEnigmaPercent, kWwivPipes, kMysticPipes };

// How a host pages a file, where that decides which lines must show nothing.
enum class Paging { kByPageCodes, kEnigmaPageBreak };

struct DialectSpelling {
  Dialect dialect;
  std::string_view name;
  bool chosen_alone;  // by --dialect; otherwise only written beside another form
  std::string_view extension;
  ColourCodes colours;
  std::string_view file_start;
  std::string_view first_page_start;
  std::string_view page_start;
  bool page_start_on_own_line;
  std::string_view pause;
  CallerCodes caller_codes;
  // How the host shows a code start byte as itself ("|PI"), or empty where it cannot.
  std::string_view literal_start;
  AtSigns at_signs;
  bool place_as_read;
  Paging paging;
};

namespace {

// ANSI's clear is "ESC[2J" alone: BBS terminals home the cursor with it, and a file that
// positions the cursor itself is shown by ENiGMA½ as one page, whatever its menu asks.
constexpr std::array<DialectSpelling, 7> kSpellings = {{
    {Dialect::kNative, "native", true, ".BBS", ColourCodes::kAtX, "", "@MOREON@@BREAKON@@CLS@",
     "@MOREON@@BREAKON@@CLS@", true, "@MORE@", CallerCodes::kNone, "",
     AtSigns::kShownAsQuestionMarks, false, Paging::kByPageCodes},
    {Dialect::kSynchronet, "synchronet", true, ".BBS", ColourCodes::kAtX, "@XON@", "\x01Q@CLS@",
     "\x01Q@CLS@", true, "@MORE@", CallerCodes::kSynchronetPipes, "",
     AtSigns::kShownAsQuestionMarks, true, Paging::kByPageCodes},
    {Dialect::kAnsi, "ansi", true, ".ANS", ColourCodes::kSgr, "", "\x1b[2J", "", true, "",
     CallerCodes::kEnigmaPercent, "", AtSigns::kKept, true, Paging::kEnigmaPageBreak},
    {Dialect::kWwiv, "wwiv", true, ".ans", ColourCodes::kSgr, "", "|[J", "|[J", false, "|@!",
     CallerCodes::kWwivPipes, "", AtSigns::kKept, true, Paging::kByPageCodes},
    {Dialect::kWwivPlain, "wwiv-plain", false, ".msg", ColourCodes::kPipe, "", "|[J", "|[J", false,
     "|@!", CallerCodes::kWwivPipes, "", AtSigns::kKept, true, Paging::kByPageCodes},
    // A page of 20 lines and its pause stay under Mystic's automatic pause (23 lines on a
    // 24-line screen) too; "|PO" keeps it out of the file all the same.
    {Dialect::kMystic, "mystic", true, ".ans", ColourCodes::kSgr, "|PO", "|CL", "|CL", false, "|PA",
     CallerCodes::kMysticPipes, "|PI", AtSigns::kKept, true, Paging::kByPageCodes},
    {Dialect::kMysticPlain, "mystic-plain", false, ".asc", ColourCodes::kPipe, "|PO", "|CL", "|CL",
     false, "|PA", CallerCodes::kMysticPipes, "|PI", AtSigns::kKept, true, Paging::kByPageCodes},
}};

constexpr Dialect kWwivFiles[] = {Dialect::kWwiv, Dialect::kWwivPlain};
constexpr Dialect kMysticFiles[] = {Dialect::kMystic, Dialect::kMysticPlain};

const DialectSpelling& spelling_of(Dialect dialect) {
  for (const DialectSpelling& spelling : kSpellings) {
    if (spelling.dialect == dialect) return spelling;
  }
  return kSpellings[0];
}

std::string at_x_colour(std::uint8_t attribute) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (attribute == 0x00) attribute = 0x80;
  if (attribute == 0xFF) attribute = 0x7F;
  return {'@', 'X', kHex[attribute >> 4], kHex[attribute & 15]};
}

// Reset, bold for a bright foreground, blink for a background from 8, then the foreground and
// the background in ANSI's colour order.
std::string sgr_colour(std::uint8_t attribute) {
  static constexpr std::array<char, 8> kAnsiOfPc = {'0', '4', '2', '6', '1', '5', '3', '7'};
  const int foreground = attribute & 15;
  const int background = attribute >> 4;
  std::string code = "\x1b[0;";
  if (foreground >= 8) code += "1;";
  if (background >= 8) code += "5;";
  code += {'3', kAnsiOfPc[static_cast<std::size_t>(foreground & 7)], ';',
           '4', kAnsiOfPc[static_cast<std::size_t>(background & 7)], 'm'};
  return code;
}

// WWIV's pipe colours: "|00" to "|15" set the foreground, "|16" and up the background (16 plus
// it; from "|24" a background that blinks).
std::string pipe_colour(std::uint8_t attribute) {
  const int foreground = attribute & 15;
  const int background = 16 + (attribute >> 4);
  return {'|', static_cast<char>('0' + foreground / 10), static_cast<char>('0' + foreground % 10),
          '|', static_cast<char>('0' + background / 10), static_cast<char>('0' + background % 10)};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_letter(char c) { return is_capital(c) || (c >= 'a' && c <= 'z'); }

// The byte that starts every code of these caller codes, or 0 for none.
char start_byte_of(CallerCodes codes) {
  switch (codes) {
    case CallerCodes::kSynchronetPipes:
    case CallerCodes::kWwivPipes:
    case CallerCodes::kMysticPipes:
      return '|';
    case CallerCodes::kEnigmaPercent:
      return '%';
    case CallerCodes::kNone:
      break;
  }
  return 0;
}

// Whether the code start byte followed by next and after (a blank past the text) starts a code
// the host obeys.
bool starts_code(CallerCodes codes, char next, char after) {
  switch (codes) {
    case CallerCodes::kSynchronetPipes:
      return (is_digit(next) && is_digit(after)) || is_letter(next);
    case CallerCodes::kEnigmaPercent:
      return is_capital(next) && is_capital(after);
    case CallerCodes::kWwivPipes:
      return is_digit(next) || next == '@' || next == '{' || next == '[' || next == '#';
    case CallerCodes::kMysticPipes:
      // The second bytes Mystic 1.10 takes for a code; an unknown code of them is swallowed.
      return next != '\0' &&
             std::string_view("!$&012ABCDFHIKLMNOPQRSTUVX[").find(next) != std::string_view::npos;
    case CallerCodes::kNone:
      break;
  }
  return false;
}

// The screen heights on which ENiGMA½'s page prompt must cover nothing.
constexpr std::uint64_t kPagedHeights[] = {24, 25};

}  // namespace

std::optional<Dialect> dialect_named(std::string_view name) {
  for (const DialectSpelling& spelling : kSpellings) {
    if (spelling.chosen_alone && spelling.name == name) return spelling.dialect;
  }
  return std::nullopt;
}

std::string_view dialect_name(Dialect dialect) { return spelling_of(dialect).name; }

std::span<const Dialect> files_of_form(Dialect dialect) {
  if (dialect == Dialect::kWwiv) return kWwivFiles;
  if (dialect == Dialect::kMystic) return kMysticFiles;
  return {&spelling_of(dialect).dialect, 1};
}

DisplayCodes::DisplayCodes(Dialect dialect) : spelling_(&spelling_of(dialect)) {}

Dialect DisplayCodes::dialect() const { return spelling_->dialect; }

std::string_view DisplayCodes::extension() const { return spelling_->extension; }

std::string DisplayCodes::colour(std::uint8_t attribute) const {
  switch (spelling_->colours) {
    case ColourCodes::kAtX:
      return at_x_colour(attribute);
    case ColourCodes::kSgr:
      return sgr_colour(attribute);
    case ColourCodes::kPipe:
      return pipe_colour(attribute);
  }
  return {};
}

std::string_view DisplayCodes::file_start() const { return spelling_->file_start; }

std::string_view DisplayCodes::page_start(bool first_page) const {
  return first_page ? spelling_->first_page_start : spelling_->page_start;
}

bool DisplayCodes::page_start_on_own_line() const { return spelling_->page_start_on_own_line; }

std::string_view DisplayCodes::pause() const { return spelling_->pause; }

void DisplayCodes::show_as_text(char* text, std::size_t length) const {
  const CallerCodes codes = spelling_->caller_codes;
  const char start = start_byte_of(codes);
  if (start == 0) return;
  for (std::size_t at = 0; at < length; ++at) {
    if (text[at] != start) continue;
    const char next = at + 1 < length ? text[at + 1] : ' ';
    const char after = at + 2 < length ? text[at + 2] : ' ';
    if (starts_code(codes, next, after)) text[at] = marks_literals() ? kLiteralMark : '?';
  }
}

bool DisplayCodes::marks_literals() const { return !spelling_->literal_start.empty(); }

std::string DisplayCodes::spell_literals(std::string_view line) const {
  std::string spelled(line);
  if (!marks_literals()) return spelled;
  const auto marks = static_cast<std::size_t>(std::count(line.begin(), line.end(), kLiteralMark));
  if (marks == 0) return spelled;
  spelled.resize(line.size() + marks * (spelling_->literal_start.size() - 1));
  spell_literals(spelled.data(), line.size());
  return spelled;
}

std::size_t DisplayCodes::spell_literals(char* line, std::size_t length) const {
  if (!marks_literals()) return length;
  const std::string_view literal = spelling_->literal_start;
  const auto marks = static_cast<std::size_t>(std::count(line, line + length, kLiteralMark));
  // From the end, so that each byte moves before the bytes in front of it are written over it.
  std::size_t to = length + marks * (literal.size() - 1);
  const std::size_t spelled_length = to;
  for (std::size_t from = length; from-- > 0;) {
    if (line[from] == kLiteralMark) {
      to -= literal.size();
      std::copy(literal.begin(), literal.end(), line + to);
    } else {
      line[--to] = line[from];
    }
  }
  return spelled_length;
}

std::string DisplayCodes::as_text(std::string_view text) const {
  std::string shown(text);
  for (char& byte : shown) {
    if (is_control(byte) || (byte == '@' && at_signs() == AtSigns::kShownAsQuestionMarks)) {
      byte = '?';
    }
  }
  show_as_text(shown.data(), shown.size());
  return shown;
}

char DisplayCodes::code_start_byte() const { return start_byte_of(spelling_->caller_codes); }

AtSigns DisplayCodes::at_signs() const { return spelling_->at_signs; }

bool DisplayCodes::place_as_read() const { return spelling_->place_as_read; }

bool DisplayCodes::covered_by_prompt(std::uint64_t line) const {
  if (spelling_->paging != Paging::kEnigmaPageBreak) return false;
  // ENiGMA½ cuts the file into pieces of height - 1 lines; each piece after the first is
  // written from the last row, where the prompt was, and scrolls up, so its last line stands
  // where the next prompt comes.
  for (const std::uint64_t height : kPagedHeights) {
    const std::uint64_t piece = height - 1;
    if (line >= 2 * piece && line % piece == 0) return true;
  }
  return false;
}

}  // namespace marvol::bulletin
