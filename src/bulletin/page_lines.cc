#include "bulletin/page_lines.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "bulletin/four_columns.h"
#include "bulletin/list_line.h"
#include "platform/byte_words.h"

namespace marvol::bulletin {
namespace {

// These codes lie above 127, past the range of a signed char, so the cast spells out the
// conversion.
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
// Offsets in a list line, counted from 0: five columns for a count and one between. The way for
// whole lines uses kUsersAt and then steps by kCountWidth + 1, so moving one of the other three
// here would change only lines of other lengths.
constexpr std::size_t kUsersAt = 32;
constexpr std::size_t kCallsAt = 38;
constexpr std::size_t kMessagesAt = 44;
constexpr std::size_t kUploadsAt = 50;
constexpr std::size_t kRankWidth = 4;
// "%" and the 20 digits of the largest rank.
constexpr std::size_t kRankRoom = 21;
constexpr std::string_view kCountGap = "   ";

// piece() returns a view without data past the end of a line, and memcpy must not be given a null
// pointer even for zero bytes.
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
  // With at most eight digits the upper part is at most 9999, so four_columns() serves for it too,
  // its leading blanks skipped. Rank 123456 gives high 12 with 2 digits, then 3456: "%123456", 7
  // bytes. The last four digits keep their zeros, so 10000 becomes "%10000".
  if (rank < 100'000'000) {
    // The digits above the last four, then those four.
    const auto high = static_cast<std::uint32_t>(rank / 10000);
    const std::size_t high_digits = high < 10 ? 1 : high < 100 ? 2 : high < 1000 ? 3 : 4;
    std::memcpy(at + 1, four_columns(high) + kRankWidth - high_digits, high_digits);
    put_four_digits(at + 1 + high_digits, static_cast<std::uint32_t>(rank % 10000));
    return at + 1 + high_digits + kRankWidth;
  }
  // The largest 64-bit rank has 20 digits, which after the "%" fill kRankRoom exactly, so to_chars
  // cannot run out of room.
  return std::to_chars(at + 1, at + kRankRoom, rank).ptr;
}

std::string run(char character, std::size_t count) { return std::string(count, character); }

// The town cell of a row in a form that shows the place as read: the list line's text part
// without the ", " of an empty region ("Miami"), with kNoTown for an empty town ("(no town),
// CO"), cut or filled with blanks to length.
void put_place_as_read(char* cell, std::size_t length, std::string_view list_line) {
  std::string_view text = list_line.substr(0, std::min(list_line.size(), kTextPartLength));
  const std::string_view prefix = text.starts_with(',') ? kNoTown : std::string_view();
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // A region would follow the ", " within the text part's columns.
  if (text.ends_with(',') && text.size() < kTextPartLength) text.remove_suffix(1);
  std::size_t at = 0;
  for (const std::string_view part : {prefix, text}) {
    const std::size_t taken = std::min(part.size(), length - at);
    if (taken != 0) std::memcpy(cell + at, part.data(), taken);
    at += taken;
  }
  std::memset(cell + at, ' ', length - at);
}

// The part of line from offset on, at most count characters, empty past its end.
std::string_view piece(std::string_view line, std::size_t offset, std::size_t count) {
  // substr() throws for an offset past the end, which a short line would otherwise reach.
  if (offset >= line.size()) return {};
  return line.substr(offset, count);
}

}  // namespace

PageLines::PageLines(Dialect dialect, std::string_view board_name) : codes_(dialect) {
  left_edge_ = colour(0x0F) + kFullBlock + colour(0x07) + kFullBlock + colour(0x11) + kFullBlock;
  right_edge_ = colour(0x11) + kFullBlock + colour(0x07) + kFullBlock + colour(0x08) + kFullBlock;
  code_start_ = codes_.code_start_byte();
  place_as_read_ = codes_.place_as_read();
  plain_town_cell_ = code_start_ == 0 && !place_as_read_;
  first_page_header_line_ =
      std::string(codes_.file_start()) + colour(0x0F) + std::string(codes_.page_start(true));
  page_header_line_ = colour(0x0F) + std::string(codes_.page_start(false));
  title_bar_ = title_bar_of("Marvollenroster");
  column_heading_line_ = column_heading_line_of("Town");
  bottom_border_ = left_edge_ + colour(0x10) + kBottomLeft + colour(0x19) + run(kHorizontal, 28) +
                   kBottomRight + colour(0x10) + kBottomLeft + colour(0x19) + run(kHorizontal, 39) +
                   kBottomRight + right_edge_;
  if (board_name.empty()) {
    credit_bar_ =
        credit_bar_of(" Marvol v2.0 * Pelwinthorpes * " + std::string(kTelephoneNumber) + " ");
  } else {
    // At least one half block on each side of the blanks around the name.
    credit_bar_ = codes_.spell_literals(
        credit_bar_of(" " + codes_.as_text(board_name.substr(0, kBarWidth - 6)) + " "));
  }
  first_page_break_line_ = " ";
  second_page_break_line_ = colour(0x0F) + std::string(codes_.pause());
  row_start_ = left_edge_ + colour(0x10) + kVertical + colour(0x13);
  town_lead_ = colour(0x1B) + " ";
  town_to_users_ = " " + colour(0x19) + kVertical + colour(0x10) + kVertical + colour(0x1B) + " ";
  row_end_ = " " + colour(0x19) + kVertical + right_edge_ + "\r\n";
  // The rank field and every piece at its full width, and in a form that spells a literal "|"
  // in three bytes, two more for each byte of the town cell.
  row_line_room_ = row_start_.size() + kRankRoom + town_lead_.size() + kTownCellWidth +
                   town_to_users_.size() + 5 * kCountWidth + 4 * kCountGap.size() + row_end_.size();
  if (codes_.marks_literals()) row_line_room_ += 2 * kTownCellWidth;
  whole_row_users_at_ = town_lead_.size() + kTownCellWidth + town_to_users_.size();
  whole_row_end_ = town_lead_ + run(' ', kTownCellWidth) + town_to_users_;
  for (std::size_t count = 0; count < 5; ++count) {
    if (count != 0) whole_row_end_ += kCountGap;
    whole_row_end_ += run(' ', kCountWidth);
  }
  whole_row_end_ += row_end_;
}

std::string PageLines::column_heading_line_of(std::string_view first_column) const {
  // " # Town " and the line after it fill 26 columns.
  const std::string label = " # " + std::string(first_column.substr(0, 20)) + " ";
  return left_edge_ + colour(0x10) + kTopLeft + run(kHorizontal, 2) + colour(0x1F) + label +
         colour(0x10) + run(kHorizontal, 26 - label.size()) + colour(0x19) + kTopRight +
         colour(0x10) + kTopLeft + colour(0x1F) + " Users " + colour(0x10) + kHorizontal +
         colour(0x1F) + " Calls " + colour(0x10) + run(kHorizontal, 2) + colour(0x1F) + " Msgs " +
         colour(0x10) + run(kHorizontal, 3) + colour(0x1F) + " ULs " + colour(0x10) +
         run(kHorizontal, 3) + colour(0x1F) + " DLs " + colour(0x19) + kTopRight + right_edge_;
}

std::string PageLines::credit_bar_of(const std::string& text) const {
  // The blocks at both ends take two of the 77 columns.
  const std::size_t halves = kBarWidth - 2 - text.size();
  return colour(0x0F) + kFullBlock + colour(0x78) + run(kLowerHalfBlock, halves / 2) +
         colour(0x70) + text + colour(0x78) + run(kLowerHalfBlock, halves - halves / 2) +
         colour(0x08) + kFullBlock;
}

std::string PageLines::message_line(std::string_view text) const {
  // The edges and the box's two sides take eight of the 77 columns, a blank on each side two.
  constexpr std::size_t kRoom = kBarWidth - 10;
  const std::string shown = codes_.as_text(text.substr(0, kRoom));
  return codes_.spell_literals(left_edge_ + colour(0x10) + kVertical + colour(0x1F) + " " + shown +
                               run(' ', kRoom - shown.size()) + " " + colour(0x19) + kVertical +
                               right_edge_);
}

std::string PageLines::stamp_line(std::string_view stamp) const {
  const std::string text = codes_.as_text(stamp.substr(0, kBarWidth));
  return codes_.spell_literals(colour(0x07) + run(' ', (kBarWidth - text.size()) / 2) + text);
}

std::string PageLines::title_bar_of(std::string_view title) const {
  // The blocks at both ends and the blanks around the title take four of the 77 columns.
  const std::size_t halves = kBarWidth - 4 - std::min(title.size(), kBarWidth - 4);
  // A title of 15 characters leaves 73 - 15 = 58 half blocks, 29 on each side; an odd one goes to
  // the right. The std::min above keeps the unsigned subtraction from wrapping for a title longer
  // than 73.
  return colour(0x0F) + kFullBlock + colour(0x7F) + run(kUpperHalfBlock, halves / 2) +
         colour(0x71) + " " + std::string(title) + " " + colour(0x7F) +
         run(kUpperHalfBlock, halves - halves / 2) + colour(0x08) + kFullBlock;
}

std::vector<std::string> PageLines::page_top(bool first_page, const std::string& title_bar) const {
  const std::string& header = page_header_line(first_page);
  if (codes_.page_start_on_own_line()) return {header, title_bar};
  return {header + title_bar};
}

namespace {

// The offset of the last marked byte of a word of bytes_equal_to() marks, which are not 0.
std::size_t last_marked_byte(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(63 - std::countl_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  }
}

// Whether a text part reads otherwise as a place: an empty town, or a comma before the blanks.
// The last byte that is not a blank is found a word at a time (figures: docs/performance.md, "Fast
// paths and their figures").
bool reads_otherwise(std::string_view list_line) {
  const std::size_t end = std::min(list_line.size(), kTextPartLength);
  if (end == 0) return false;
  if (list_line[0] == ',') return true;
  if (end < kTextPartLength) {
    std::size_t last = end;
    while (last > 1 && list_line[last - 1] == ' ') --last;
    return list_line[last - 1] == ',';
  }
  constexpr std::uint64_t kAllMarked = 0x8080808080808080;
  for (std::size_t word = kTextPartLength / 8; word-- > 0;) {
    const char* const at = list_line.data() + 8 * word;
    const std::uint64_t not_blank =
        platform::bytes_equal_to(platform::word_at(at), ' ') ^ kAllMarked;
    if (not_blank != 0) return at[last_marked_byte(not_blank)] == ',';
  }
  return false;
}

}  // namespace

bool PageLines::put_town_cell(char* cell, std::size_t length, std::string_view list_line) const {
  if (place_as_read_ && reads_otherwise(list_line)) {
    put_place_as_read(cell, length, list_line);
  } else if (length == kTownCellWidth) {
    std::memcpy(cell, list_line.data(), kTownCellWidth);
  } else if (length != 0) {
    std::memcpy(cell, list_line.data(), length);
  }
  if (code_start_ == 0) return false;
  if (length == kTownCellWidth) {
    // Three words cover the 22 bytes of the cell (the last two overlap).
    const auto byte = static_cast<unsigned char>(code_start_);
    if ((platform::bytes_equal_to(platform::word_at(cell), byte) |
         platform::bytes_equal_to(platform::word_at(cell + 8), byte) |
         platform::bytes_equal_to(platform::word_at(cell + kTownCellWidth - 8), byte)) == 0) {
      return false;
    }
  }
  codes_.show_as_text(cell, length);
  return codes_.marks_literals();
}

std::size_t PageLines::spell_town_cell(char* line, std::size_t cell_at, std::size_t cell_length,
                                       std::size_t length) const {
  char* const cell = line + cell_at;
  const auto marks = static_cast<std::size_t>(std::count(cell, cell + cell_length, kLiteralMark));
  if (marks == 0) return length;
  const std::size_t tail_at = cell_at + cell_length;
  std::memmove(line + tail_at + 2 * marks, line + tail_at, length - tail_at);
  codes_.spell_literals(cell, cell_length);
  return length + 2 * marks;
}

std::size_t PageLines::write_row_line(char* out, std::uint64_t rank,
                                      std::string_view list_line) const {
  if (list_line.size() == kListLineLength) {
    char* const end = put_rank(put(out, row_start_), rank);
    std::memcpy(end, whole_row_end_.data(), whole_row_end_.size());
    char* const town = end + town_lead_.size();
    bool marked = false;
    if (plain_town_cell_) {
      std::memcpy(town, list_line.data(), kTownCellWidth);
    } else {
      marked = put_town_cell(town, kTownCellWidth, list_line);
    }
    // The five counts, each its five columns and a gap after it.
    constexpr std::size_t kCountStep = kCountWidth + kCountGap.size();
    char* const counts = end + whole_row_users_at_;
    for (std::size_t count = 0; count < 5; ++count) {
      std::memcpy(counts + count * kCountStep,
                  list_line.data() + kUsersAt + count * (kCountWidth + 1), kCountWidth);
    }
    const std::size_t length = static_cast<std::size_t>(end - out) + whole_row_end_.size();
    if (!marked) return length;
    return spell_town_cell(out, static_cast<std::size_t>(town - out), kTownCellWidth, length);
  }
  char* at = put(out, row_start_);
  at = put_rank(at, rank);
  const std::size_t downloads_length = std::min(kCountWidth, list_line.size());
  at = put(at, town_lead_);
  const std::size_t town_length = std::min(kTownCellWidth, list_line.size());
  const std::size_t town_at = static_cast<std::size_t>(at - out);
  const bool marked = put_town_cell(at, town_length, list_line);
  at += town_length;
  at = put(at, town_to_users_);
  at = put(at, piece(list_line, kUsersAt, kCountWidth));
  at = put(at, kCountGap);
  at = put(at, piece(list_line, kCallsAt, kCountWidth));
  at = put(at, kCountGap);
  at = put(at, piece(list_line, kMessagesAt, kCountWidth));
  at = put(at, kCountGap);
  at = put(at, piece(list_line, kUploadsAt, kCountWidth));
  at = put(at, kCountGap);
  at = put(at, list_line.substr(list_line.size() - downloads_length));
  at = put(at, row_end_);
  const auto length = static_cast<std::size_t>(at - out);
  return marked ? spell_town_cell(out, town_at, town_length, length) : length;
}

}  // namespace marvol::bulletin
