#pragma once

// Small models of how each host pages a text file to a caller, from what its own display code
// does, for tests that check which rows a caller sees. Colours are dropped: a screen is its
// characters.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvol::bulletin::testing {

// The rows a caller had in view when a prompt came (or the file ended): every row of the screen
// but the one the prompt stands on, each as its characters without trailing blanks.
struct SeenScreen {
  std::vector<std::string> rows;
};

struct Paged {
  std::vector<SeenScreen> screens;  // one at each prompt, and the last at the end
  std::size_t prompts = 0;          // the prompts within the file, not the end
};

// Synchronet's text-file section with the stock settings: "@X" codes on, Renegade "|NN" and
// Celerity "|x" codes obeyed, the caller's pause on. menu_lines lines of the menu the caller came
// from are on the screen first. A form feed ("@CLS@", Ctrl-A L) with lines counted since the
// last pause first prompts; Ctrl-A Q resets that count; "@MORE@" prompts; the host's own pause
// comes when height - 1 lines are counted, a line counting once it holds a character (or the
// count runs). An "@...@" code it does not know is printed as it is.
Paged synchronet_paged(std::string_view file, int height, int menu_lines = 5);

// ENiGMA½'s menu with "pause: pageBreak" and "cls: true": the file cut at line feeds into
// pieces of height - 1 lines (one piece, shown whole, when it has no more); the first is written
// on a cleared screen, each later one from the last row, where the prompt was, scrolling up; the
// prompt after each piece and the pause at the end stand on the last row. "%" and two capitals
// is one of its codes, shown here as "{XY}"; "ESC[2J" clears and homes the cursor.
Paged enigma_paged(std::string_view file, int height);

// WWIV's print-file command for a caller with pause on: pipe colours ("|" and one or two
// digits, "|#" and a digit) and Ctrl-C colours are dropped, "|@!" prompts and any other "|@x"
// macro is shown as "{@x}", "|[J" clears and restarts the line count, "|{...}" is an expression;
// the host's own pause comes once height - 1 line feeds are counted. For a caller without
// ANSI, escape sequences reach the screen as they are (the escape byte as a character).
Paged wwiv_paged(std::string_view file, int height, bool ansi);

// Mystic's display of a text file, from 1.10's display code: "|" and one of "!$&012" or the
// capitals of its codes starts a code of three bytes, an unknown one swallowed; "|NN" colours
// are dropped, "|CL" clears and restarts the line count, "|PA" prompts, "|PO" turns the
// automatic pause off for the rest of the file, "|PI" is a "|", and "|UN" (the reader's name)
// and "|DF...|" (another file) are shown as "{UN}" and "{DF}"; the automatic pause comes once
// height - 1 line feeds are counted; Ctrl-Z ends the file. For a caller without ANSI, escape
// sequences reach the screen as they are.
Paged mystic_paged(std::string_view file, int height, bool ansi);

// The file WWIV shows for a name without extension, among the names in the directory: for a
// caller with ANSI and colour the name with ".ans", then ".b&w", then ".msg"; for a caller
// without ANSI only ".msg". Names are compared exactly, as on Linux.
std::optional<std::string> wwiv_file_shown(const std::vector<std::string>& names,
                                           std::string_view base_name, bool ansi);

}  // namespace marvol::bulletin::testing
