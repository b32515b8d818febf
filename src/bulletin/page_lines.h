#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/dialect.h"

namespace marvol::bulletin {

// The lines of a bulletin page in one form (dialect), without their CR LF. Bytes 179 to 223 are
// code page 437 box characters; the form's colour and page codes take no screen column.

// The telephone number shown in every credit bar: "(ddd)ddd-dddd".
inline constexpr std::string_view kTelephoneNumber = "(303)555-0100";

inline constexpr std::size_t kRowsPerPage = 15;

// Every line from the title bar to the credit bar is this many columns wide, but for the rows
// from rank 10000 on, whose rank field is wider (write_row_line()).
inline constexpr std::size_t kBarWidth = 77;

// What a bulletin's pages hold beside its rows, each shown as text in the form's host (no code
// in it is obeyed); empty, the pages are as always.
struct PageTexts {
  // The credit bar's text in place of the fixed one (the board's name), cut to fit.
  std::string board_name;
  // A line after the last page ("1,931 callers in 705 towns, 2027-01-03").
  std::string stamp;
  // The lines one page holds in place of rows when there are none ("No callers counted:", why);
  // none, a bulletin without rows has no page.
  std::vector<std::string> no_rows;
};

// Every line of a page in one form, made once for a whole bulletin.
class PageLines {
 public:
  // board_name, where given, stands in the credit bar in place of the fixed text.
  explicit PageLines(Dialect dialect, std::string_view board_name = {});

  const DisplayCodes& codes() const { return codes_; }

  // The line that starts each page: its colour and clear, and on the first page what starts
  // the file.
  const std::string& page_header_line(bool first_page) const {
    return first_page ? first_page_header_line_ : page_header_line_;
  }
  const std::string& title_bar() const { return title_bar_; }
  // The lines of a page above its column headings: the page header line and the title bar, or
  // where the form's clear must not stand on a line of its own, both in one line.
  std::vector<std::string> page_top(bool first_page, const std::string& title_bar) const;
  // A title bar in the same colours around another title, upper half blocks filling both sides.
  std::string title_bar_of(std::string_view title) const;
  // The three blocks that open the lines between the title bar and the credit bar, and the
  // three that close them.
  const std::string& left_edge() const { return left_edge_; }
  const std::string& right_edge() const { return right_edge_; }
  const std::string& column_heading_line() const { return column_heading_line_; }
  // The same headings with another name over the first column ("Region").
  std::string column_heading_line_of(std::string_view first_column) const;
  const std::string& bottom_border() const { return bottom_border_; }
  const std::string& credit_bar() const { return credit_bar_; }
  // The line across both boxes that stands in place of rows on a page without any, holding
  // text, cut to fit.
  std::string message_line(std::string_view text) const;
  // The line after the last page that holds stamp, centred under the bars and cut to their
  // width.
  std::string stamp_line(std::string_view stamp) const;
  // The two lines between one page and the next; the second holds the pause.
  const std::string& first_page_break_line() const { return first_page_break_line_; }
  const std::string& second_page_break_line() const { return second_page_break_line_; }

  // The most bytes a row line with its CR LF takes.
  std::size_t row_line_room() const { return row_line_room_; }
  // The row line of rank, followed by CR LF, written at out, which must have room for
  // row_line_room() bytes; returns its length. The rank is right-aligned in four columns, from
  // 10000 on "%" and all its digits; then come the pieces of list_line: its first 22 characters
  // as the town cell (in a form that shows the place as read, of the text part without the
  // comma of an empty region and with kNoTown for an empty town; each byte this form would take
  // for a code written as "?", or in Mystic's forms as "|PI", three bytes for one column), users
  // from characters 33 to 37, calls 39 to 43, messages 45 to 49, uploads 51 to 55, and downloads as
  // its last five characters. A line shorter than 61 characters gives each piece as far as it
  // reaches (shorter or empty); the row line is then shorter by as much.
  std::size_t write_row_line(char* out, std::uint64_t rank, std::string_view list_line) const;

 private:
  std::string colour(std::uint8_t attribute) const { return codes_.colour(attribute); }
  // The credit bar around text (with its blanks), lower half blocks filling both sides.
  std::string credit_bar_of(const std::string& text) const;
  // The town cell of list_line at cell, length bytes of it (22, or as far as a short line
  // reaches); returns whether it may hold kLiteralMark.
  bool put_town_cell(char* cell, std::size_t length, std::string_view list_line) const;
  // The row line of length bytes at line with each kLiteralMark of its town cell (cell_length
  // bytes from cell_at) spelled out, the rest of the line moved after it; returns its length.
  std::size_t spell_town_cell(char* line, std::size_t cell_at, std::size_t cell_length,
                              std::size_t length) const;

  DisplayCodes codes_;
  // The byte that starts every code of a caller's text this form must not pass, or 0.
  char code_start_ = 0;
  bool place_as_read_ = false;
  // Whether the town cell is the list line's first 22 bytes as they are (the native form).
  bool plain_town_cell_ = true;
  std::string left_edge_;
  std::string right_edge_;
  std::string first_page_header_line_;
  std::string page_header_line_;
  std::string title_bar_;
  std::string column_heading_line_;
  std::string bottom_border_;
  std::string credit_bar_;
  std::string first_page_break_line_;
  std::string second_page_break_line_;
  // A row line: row_start_, the rank field, then town_lead_, the town cell, town_to_users_,
  // users, calls, messages, uploads and downloads with three blanks between them, and row_end_.
  std::string row_start_;
  std::string town_lead_;
  std::string town_to_users_;
  std::string row_end_;
  std::size_t row_line_room_ = 0;
  // What follows the rank field in the row line of a whole list line, its pieces left blank:
  // such a row is row_start_, the rank, this copied and its pieces put at their offsets
  // (figures: docs/performance.md, "Fast paths and their figures").
  std::string whole_row_end_;
  std::size_t whole_row_users_at_ = 0;
};

}  // namespace marvol::bulletin
