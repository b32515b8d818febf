#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bulletin/list_line.h"

namespace marvol::bulletin {

// The form a bulletin is written in, one for each way a host shows a text file. The page layout
// is the same in every form; a form only spells a colour, a clear and a pause its own way, and
// says which caller bytes its host would obey.
enum class Dialect {
  // "@X" colour codes with the native host's page codes: every page starts
  // "@X0F@MOREON@@BREAKON@@CLS@", every page but the last ends with "@MORE@".
  kNative,
  // Synchronet: the file turns "@X" codes on itself with "@XON@" (its first bytes), and uses
  // only the page codes Synchronet knows, "@CLS@" and "@MORE@". Each "@CLS@" follows Ctrl-A Q,
  // which resets Synchronet's line count: a form feed with lines counted on the screen would
  // first prompt, so the menu the caller came from would bring a prompt before page 1.
  kSynchronet,
  // One continuous ANSI file for ENiGMA½: SGR colours, one clear at the top and no page codes;
  // the host's menu pages it, and the lines its page prompt covers are left blank.
  kAnsi,
  // WWIV: SGR colours, and its pipe expressions "|[J" to clear and "|@!" to pause, each page;
  // the clear starts the title bar's line, since on a line of its own it leaves the first row
  // blank. Written together with kWwivPlain, as WWIV picks one of the two by caller.
  kWwiv,
  // WWIV's file for callers without ANSI: the same pages in WWIV's pipe colours ("|15|16"),
  // which WWIV drops for such callers, and no escape sequence. Never chosen alone.
  kWwivPlain,
  // Mystic: SGR colours, "|PO" at the start (no automatic pause in the file), "|CL" to clear
  // and "|PA" to pause, each page, the clear starting the title bar's line as for WWIV. Written
  // together with kMysticPlain, as Mystic shows NAME.ans to ANSI callers and NAME.asc to the
  // others.
  kMystic,
  // Mystic's file for callers without ANSI: the same pages in Mystic's pipe colours, and no
  // escape sequence (Mystic passes one raw to any caller). Never chosen alone.
  kMysticPlain,
};

// The names the command line takes: native, synchronet, ansi, wwiv, mystic.
std::optional<Dialect> dialect_named(std::string_view name);
std::string_view dialect_name(Dialect dialect);

// The files a bulletin in a form is written as, each in its own form under its own extension:
// one, or WWIV's and Mystic's two (kWwiv and kWwivPlain, kMystic and kMysticPlain).
std::span<const Dialect> files_of_form(Dialect dialect);

struct DialectSpelling;

// How a form spells what the page layout asks for.
class DisplayCodes {
 public:
  explicit DisplayCodes(Dialect dialect);

  Dialect dialect() const;
  // The extension of a file in this form: ".BBS" for "@X" codes, ".ANS" for ENiGMA½'s ANSI, and
  // the lower-case ".ans" and ".msg" WWIV appends to a name without one.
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
  // Whether the page start stands on a line of its own; otherwise the title bar follows it on
  // the same line.
  bool page_start_on_own_line() const;
  // The code that makes the host wait for a key between two pages.
  std::string_view pause() const;

  // Writes as "?" each byte of text that this form's host would take for the start of a code:
  // Synchronet's "|" before two digits (Renegade) or a letter (Celerity), ENiGMA½'s "%" before
  // two capitals, WWIV's "|" before a digit, "@", "{", "[" or "#". Mystic's "|" before one of
  // "!$&012[" or the capitals of its codes ("|CL", "|PA", "|UN", "|DF...") is written as
  // kLiteralMark instead, one byte for its one column, which spell_literals() turns into "|PI"
  // once the line's columns are laid out. Only such bytes: "100% Dallas" and "Erie | PA" stay.
  // What follows text on its line starts with a blank.
  void show_as_text(char* text, std::size_t length) const;
  // A text of the sysop's (the board's name) as this form's host shows it as text: each control
  // byte, byte 127 and (by at_signs()) "@" as "?", as in a list line, then show_as_text().
  std::string as_text(std::string_view text) const;
  // Whether show_as_text() writes kLiteralMark, which the line then needs spelled.
  bool marks_literals() const;
  // Line with each kLiteralMark as the host's literal code start ("|PI" for Mystic's "|"); each
  // mark takes two bytes more and the same one column.
  std::string spell_literals(std::string_view line) const;
  // The same in place: the marks among the first length bytes of line, which has room for two
  // more bytes for each; returns the new length.
  std::size_t spell_literals(char* line, std::size_t length) const;
  // The byte each of those codes starts with ("|" or "%"), or 0 where the form has none.
  char code_start_byte() const;
  // The "@" rule of the list lines this form's rows are made from: "?" for every "@" where the
  // host takes "@" for the start of a code, kept where it is plain text (ENiGMA½, WWIV).
  AtSigns at_signs() const;
  // Whether a row shows the place as the other hosts' callers read it: a town without a region
  // without the ", " after it ("Miami"), and an empty town as "(no town)". The native form
  // shows the text part of the list line as it is.
  bool place_as_read() const;
  // Whether line n of the file (from 1) falls where the host's page prompt covers it on a
  // screen of 24 or 25 lines, so that it must show nothing.
  bool covered_by_prompt(std::uint64_t line) const;

 private:
  const DialectSpelling* spelling_;
};

// The byte show_as_text() puts for a code start that the host can show literally: a control
// byte, which caller text and the sysop's texts never hold by then (they are "?"), and which
// the line writer never writes of its own in these forms.
inline constexpr char kLiteralMark = '\x1f';

// What a row shows of an empty town.
inline constexpr std::string_view kNoTown = "(no town)";

}  // namespace marvol::bulletin
