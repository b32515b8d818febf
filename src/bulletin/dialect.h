#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/host_kind.h"

namespace marvol::bulletin {

// The form a bulletin is written in, one for each way a host shows a text file. The page layout
// is the same in every form; a form only spells a colour, a clear and a pause its own way.
enum class Dialect {
  // "@X" colour codes with the native host's page codes: every page starts
  // "@X0F@MOREON@@BREAKON@@CLS@", every page but the last ends with "@MORE@".
  kNative,
  // Synchronet: the file turns "@X" codes on itself with "@XON@" (its first bytes), and uses
  // only the page codes Synchronet knows, "@CLS@" and "@MORE@".
  kSynchronet,
  // One continuous ANSI file for ENiGMA½: SGR colours, one clear at the top and no page codes;
  // the host's menu pages it.
  kAnsi,
  // WWIV: SGR colours, and its pipe expressions "|[J" to clear and "|@!" to pause, each page.
  kWwiv,
};

// The names the command line takes: native, synchronet, ansi, wwiv.
std::optional<Dialect> dialect_named(std::string_view name);
std::string_view dialect_name(Dialect dialect);

// The form each host shows: ENiGMA½'s is ANSI, every other host's its own.
Dialect dialect_of_host(survey::HostKind host);

struct DialectSpelling;

// How a form spells what the page layout asks for.
class DisplayCodes {
 public:
  explicit DisplayCodes(Dialect dialect);

  Dialect dialect() const;
  // The usual extension of a file in this form: ".BBS" for "@X" codes, ".ANS" for ANSI, ".MSG"
  // for WWIV's codes.
  std::string_view extension() const;
  // The code that colours what follows with a PC attribute (background times 16 plus
  // foreground; a background from 8 blinks). An "@X" form never writes "@X00" or "@XFF", which
  // some hosts take to save and restore the colour: black on black is spelled "@X80" (blinking
  // black on black, which shows the same) and blinking white on light grey "@X7F".
  std::string colour(std::uint8_t attribute) const;
  // What starts a file: the codes before its first colour.
  std::string_view file_start() const;
  // What follows the colour at the start of a page: its clear and what the host needs to page.
  std::string_view page_start(bool first_page) const;
  // The code that makes the host wait for a key between two pages.
  std::string_view pause() const;
  // The bytes of caller text that this form would take as the start of a code; the bulletin
  // writes each as "?".
  std::string_view unsafe_text_bytes() const;

 private:
  const DialectSpelling* spelling_;
};

}  // namespace marvol::bulletin
