#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace marvol::bulletin {

// The lines of a bulletin page, without their CR LF. Bytes 179 to 223 are code page 437 box
// characters; "@X" and two hexadecimal digits is a colour code (background, foreground) and
// "@...@" a page-control code of the host, neither taking a screen column.

// The telephone number shown in every credit bar: "(ddd)ddd-dddd".
inline constexpr std::string_view kTelephoneNumber = "(303)555-0100";

inline constexpr std::size_t kRowsPerPage = 15;

// Every line from the title bar to the credit bar is this many columns wide.
inline constexpr std::size_t kBarWidth = 77;

const std::string& page_header_line();
const std::string& title_bar();
// A title bar in the same colours around another title, upper half blocks filling both sides.
std::string title_bar_of(std::string_view title);
// The three blocks that open the lines between the title bar and the credit bar, and the three
// that close them.
const std::string& left_edge();
const std::string& right_edge();
const std::string& column_heading_line();
const std::string& bottom_border();
const std::string& credit_bar();
const std::string& first_page_break_line();
const std::string& second_page_break_line();

// The row line of rank, followed by CR LF, written at out, which must have room for
// kRowLineRoom bytes; returns its length. The rank is right-aligned in four columns, from 10000
// on "%" and all its digits; then come the pieces of list_line: its first 22 characters as the
// town cell, users from characters 33 to 37, calls 39 to 43, messages 45 to 49, uploads 51 to 55,
// and downloads as its last five characters. A line shorter than 61 characters gives each piece
// as far as it reaches (shorter or empty); the row line is then shorter by as much.
inline constexpr std::size_t kRowLineRoom = 160;
std::size_t write_row_line(char* out, std::uint64_t rank, std::string_view list_line);

}  // namespace marvol::bulletin
