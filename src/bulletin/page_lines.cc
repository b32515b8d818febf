#include "bulletin/page_lines.h"

#include <algorithm>

namespace marvol::bulletin {
namespace {

constexpr char kFullBlock = static_cast<char>(219);
constexpr char kUpperHalfBlock = static_cast<char>(223);
constexpr char kLowerHalfBlock = static_cast<char>(220);
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kVertical = static_cast<char>(179);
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

std::string run(char character, std::size_t count) { return std::string(count, character); }

// The part of line from offset on, at most count characters, empty past its end.
std::string_view piece(std::string_view line, std::size_t offset, std::size_t count) {
  if (offset >= line.size()) return {};
  return line.substr(offset, count);
}

// The three blocks that open every boxed line, and the three that close it.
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

}  // namespace

const std::string& page_header_line() {
  static const std::string line = "@X0F@MOREON@@BREAKON@@CLS@";
  return line;
}

const std::string& title_bar() {
  static const std::string line = "@X0F" + run(kFullBlock, 1) + "@X7F" + run(kUpperHalfBlock, 29) +
                                  "@X71 Marvollenroster @X7F" + run(kUpperHalfBlock, 29) + "@X08" +
                                  kFullBlock;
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

std::string rank_field(std::uint64_t rank) {
  const std::string digits = std::to_string(rank);
  if (digits.size() > kRankWidth) return "%" + digits;
  return std::string(kRankWidth - digits.size(), ' ') + digits;
}

std::string row_line(std::uint64_t rank, std::string_view list_line) {
  const std::size_t downloads_length = std::min(kCountWidth, list_line.size());
  const std::string_view downloads = list_line.substr(list_line.size() - downloads_length);
  std::string line;
  line.reserve(140);
  line += left_edge();
  line += "@X10";
  line += kVertical;
  line += "@X13";
  line += rank_field(rank);
  line += "@X1B ";
  line += piece(list_line, 0, kTownCellWidth);
  line += " @X19";
  line += kVertical;
  line += "@X10";
  line += kVertical;
  line += "@X1B ";
  line += piece(list_line, kUsersAt, kCountWidth);
  line += "   ";
  line += piece(list_line, kCallsAt, kCountWidth);
  line += "   ";
  line += piece(list_line, kMessagesAt, kCountWidth);
  line += "   ";
  line += piece(list_line, kUploadsAt, kCountWidth);
  line += "   ";
  line += downloads;
  line += " @X19";
  line += kVertical;
  line += right_edge();
  return line;
}

}  // namespace marvol::bulletin
