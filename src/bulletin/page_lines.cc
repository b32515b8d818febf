#include "bulletin/page_lines.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "bulletin/four_columns.h"

namespace marvol::bulletin {
namespace {

constexpr char kFullBlock = static_cast<char>(219);
constexpr char kUpperHalfBlock = static_cast<char>(223);
constexpr char kLowerHalfBlock = static_cast<char>(220);
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kTopLeft = static_cast<char>(218);
constexpr char kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192);
constexpr char kBottomRight = static_cast<char>(217);

constexpr std::size_t kTownCellWidth = 22;
constexpr std::size_t kCountWidth = 5;
constexpr std::size_t kUsersAt = 32;
constexpr std::size_t kCallsAt = 38;
constexpr std::size_t kMessagesAt = 44;
constexpr std::size_t kUploadsAt = 50;
constexpr std::size_t kRankWidth = 4;
// "%" and the 20 digits of the largest rank.
constexpr std::size_t kRankRoom = 21;

// A row line: kRowStart, the rank field, then kTownLead, the town cell, kTownToUsers, users,
// calls, messages, uploads and downloads with kCountGap between them, and kRowEnd. (Bytes 219 are
// full blocks, 179 vertical lines.)
constexpr std::string_view kRowStart = "@X0F\xDB@X07\xDB@X11\xDB@X10\xB3@X13";
constexpr std::string_view kTownLead = "@X1B ";
constexpr std::string_view kTownToUsers = " @X19\xB3@X10\xB3@X1B ";
constexpr std::string_view kCountGap = "   ";
constexpr std::string_view kRowEnd = " @X19\xB3@X11\xDB@X07\xDB@X08\xDB\r\n";

// Room for the longest row line: the rank field and every piece at its full width.
static_assert(kRowStart.size() + kRankRoom + kTownLead.size() + kTownCellWidth +
                  kTownToUsers.size() + 5 * kCountWidth + 4 * kCountGap.size() + kRowEnd.size() <=
              kRowLineRoom);

char* put(char* at, std::string_view text) {
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// The rank field at at; returns its end.
char* put_rank(char* at, std::uint64_t rank) {
  if (rank < 10000) {
    std::memcpy(at, four_columns(static_cast<std::uint32_t>(rank)), kRankWidth);
    return at + kRankWidth;
  }
  *at = '%';
  return std::to_chars(at + 1, at + kRankRoom, rank).ptr;
}

std::string run(char character, std::size_t count) { return std::string(count, character); }

// The part of line from offset on, at most count characters, empty past its end.
std::string_view piece(std::string_view line, std::size_t offset, std::size_t count) {
  if (offset >= line.size()) return {};
  return line.substr(offset, count);
}

}  // namespace

const std::string& left_edge() {
  static const std::string edge =
      "@X0F" + run(kFullBlock, 1) + "@X07" + kFullBlock + "@X11" + kFullBlock;
  return edge;
}
const std::string& right_edge() {
  static const std::string edge =
      "@X11" + run(kFullBlock, 1) + "@X07" + kFullBlock + "@X08" + kFullBlock;
  return edge;
}

const std::string& page_header_line() {
  static const std::string line = "@X0F@MOREON@@BREAKON@@CLS@";
  return line;
}

std::string title_bar_of(std::string_view title) {
  // The blocks at both ends and the blanks around the title take four of the 77 columns.
  const std::size_t halves = kBarWidth - 4 - std::min(title.size(), kBarWidth - 4);
  return "@X0F" + run(kFullBlock, 1) + "@X7F" + run(kUpperHalfBlock, halves / 2) + "@X71 " +
         std::string(title) + " @X7F" + run(kUpperHalfBlock, halves - halves / 2) + "@X08" +
         kFullBlock;
}

const std::string& title_bar() {
  static const std::string line = title_bar_of("Marvollenroster");
  return line;
}

const std::string& column_heading_line() {
  static const std::string line = left_edge() + "@X10" + kTopLeft + run(kHorizontal, 2) +
                                  "@X1F # Town " + "@X10" + run(kHorizontal, 18) + "@X19" +
                                  kTopRight + "@X10" + kTopLeft + "@X1F Users @X10" + kHorizontal +
                                  "@X1F Calls @X10" + run(kHorizontal, 2) + "@X1F Msgs @X10" +
                                  run(kHorizontal, 3) + "@X1F ULs @X10" + run(kHorizontal, 3) +
                                  "@X1F DLs @X19" + kTopRight + right_edge();
  return line;
}

const std::string& bottom_border() {
  static const std::string line = left_edge() + "@X10" + kBottomLeft + "@X19" +
                                  run(kHorizontal, 28) + kBottomRight + "@X10" + kBottomLeft +
                                  "@X19" + run(kHorizontal, 39) + kBottomRight + right_edge();
  return line;
}

const std::string& credit_bar() {
  static const std::string line = "@X0F" + run(kFullBlock, 1) + "@X78" + run(kLowerHalfBlock, 15) +
                                  "@X70 Marvol v2.0 * Pelwinthorpes * " +
                                  std::string(kTelephoneNumber) + " " + "@X78" +
                                  run(kLowerHalfBlock, 15) + "@X08" + kFullBlock;
  return line;
}

const std::string& first_page_break_line() {
  static const std::string line = " ";
  return line;
}

const std::string& second_page_break_line() {
  static const std::string line = "@X0F@MORE@";
  return line;
}

std::size_t write_row_line(char* out, std::uint64_t rank, std::string_view list_line) {
  char* at = put(out, kRowStart);
  at = put_rank(at, rank);
  const std::size_t downloads_length = std::min(kCountWidth, list_line.size());
  at = put(at, kTownLead);
  at = put(at, piece(list_line, 0, kTownCellWidth));
  at = put(at, kTownToUsers);
  at = put(at, piece(list_line, kUsersAt, kCountWidth));
  at = put(at, kCountGap);
  at = put(at, piece(list_line, kCallsAt, kCountWidth));
  at = put(at, kCountGap);
  at = put(at, piece(list_line, kMessagesAt, kCountWidth));
  at = put(at, kCountGap);
  at = put(at, piece(list_line, kUploadsAt, kCountWidth));
  at = put(at, kCountGap);
  at = put(at, list_line.substr(list_line.size() - downloads_length));
  at = put(at, kRowEnd);
  return static_cast<std::size_t>(at - out);
}

}  // namespace marvol::bulletin
