#include "bulletin/dialect.h"

#include <array>

namespace marvol::bulletin {

enum class ColourCodes { kAtX, kSgr };

struct DialectSpelling {
  Dialect dialect;
  std::string_view name;
  std::string_view extension;
  ColourCodes colours;
  std::string_view file_start;
  std::string_view first_page_start;
  std::string_view page_start;
  std::string_view pause;
  std::string_view unsafe_text_bytes;
};

namespace {

// ANSI's clear is "ESC[2J" alone: BBS terminals home the cursor with it, and a file that
// positions the cursor itself is shown by ENiGMA½ as one page, whatever its menu asks.
constexpr std::array<DialectSpelling, 4> kSpellings = {{
    {Dialect::kNative, "native", ".BBS", ColourCodes::kAtX, "", "@MOREON@@BREAKON@@CLS@",
     "@MOREON@@BREAKON@@CLS@", "@MORE@", ""},
    {Dialect::kSynchronet, "synchronet", ".BBS", ColourCodes::kAtX, "@XON@", "@CLS@", "@CLS@",
     "@MORE@", ""},
    // ENiGMA½ takes "%" and two capitals in an art file for one of its codes.
    {Dialect::kAnsi, "ansi", ".ANS", ColourCodes::kSgr, "", "\x1b[2J", "", "", "%"},
    // A pipe and two digits is a WWIV colour code, a pipe and a bracket or "@" an expression.
    {Dialect::kWwiv, "wwiv", ".MSG", ColourCodes::kSgr, "", "|[J", "|[J", "|@!", "|"},
}};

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

}  // namespace

std::optional<Dialect> dialect_named(std::string_view name) {
  for (const DialectSpelling& spelling : kSpellings) {
    if (spelling.name == name) return spelling.dialect;
  }
  return std::nullopt;
}

std::string_view dialect_name(Dialect dialect) { return spelling_of(dialect).name; }

Dialect dialect_of_host(survey::HostKind host) {
  switch (host) {
    case survey::HostKind::kNative:
      return Dialect::kNative;
    case survey::HostKind::kSynchronet:
      return Dialect::kSynchronet;
    case survey::HostKind::kWwiv:
      return Dialect::kWwiv;
    case survey::HostKind::kEnigma:
      return Dialect::kAnsi;
  }
  return Dialect::kNative;
}

DisplayCodes::DisplayCodes(Dialect dialect) : spelling_(&spelling_of(dialect)) {}

Dialect DisplayCodes::dialect() const { return spelling_->dialect; }

std::string_view DisplayCodes::extension() const { return spelling_->extension; }

std::string DisplayCodes::colour(std::uint8_t attribute) const {
  return spelling_->colours == ColourCodes::kAtX ? at_x_colour(attribute) : sgr_colour(attribute);
}

std::string_view DisplayCodes::file_start() const { return spelling_->file_start; }

std::string_view DisplayCodes::page_start(bool first_page) const {
  return first_page ? spelling_->first_page_start : spelling_->page_start;
}

std::string_view DisplayCodes::pause() const { return spelling_->pause; }

std::string_view DisplayCodes::unsafe_text_bytes() const { return spelling_->unsafe_text_bytes; }

}  // namespace marvol::bulletin
