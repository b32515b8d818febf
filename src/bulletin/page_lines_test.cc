/*
 * Checks the byte layout of bulletin pages, above all of the row lines that write_row_line() puts
 * into a caller's buffer. Most tests go through row_line(), which gives that call a buffer of
 * row_line_room() bytes, checks the CR LF and cuts it off, and compare the result with
 * expected_row(), a second spelling of the native row that takes nothing from PageLines. A change
 * to the native row's colours, edges or gaps must therefore be made in both places. The test of
 * the other forms builds its own PageLines and looks only for the town cell, because the codes
 * around it differ by form. The width tests strip the display codes and count what is left.
 */
#include "bulletin/page_lines.h"

#include <gtest/gtest.h>

#include "bulletin/list_line.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <utility>

namespace marvol::bulletin {
namespace {

// One page object serves all the native-form tests: it is const and write_row_line() writes only
// to the caller's buffer, so no test can disturb another.
const PageLines kNativePage(Dialect::kNative);

std::string bytes(int code, std::size_t count = 1) {
  return std::string(count, static_cast<char>(code));
}

// A row line spelled out piece by piece.
std::string expected_row(const std::string& rank, const std::string& town, const std::string& users,
                         const std::string& calls, const std::string& messages,
                         const std::string& uploads, const std::string& downloads) {
  // The pieces go in without padding, so a case must pass them at the exact width it expects, and
  // an empty piece leaves only the blanks around it. With full pieces and a four-column rank this
  // gives 129 bytes: 13 colour codes of four bytes and 77 visible characters.
  return "@X0F" + bytes(219) + "@X07" + bytes(219) + "@X11" + bytes(219) + "@X10" + bytes(179) +
         "@X13" + rank + "@X1B " + town + " @X19" + bytes(179) + "@X10" + bytes(179) + "@X1B " +
         users + "   " + calls + "   " + messages + "   " + uploads + "   " + downloads + " @X19" +
         bytes(179) + "@X11" + bytes(219) + "@X07" + bytes(219) + "@X08" + bytes(219);
}

// A whole list line of 61 characters: 32 of text, then five figures of five columns with one blank
// between them. By offset from 0, users start at 32, calls at 38, messages at 44, uploads at 50
// and downloads at 56.
const std::string kTulsa = "Tulsa, OK" + std::string(23, ' ') + "   12   340  1021    15   200";

// The row line as write_row_line() writes it, without its CR LF.
std::string row_line(std::uint64_t rank, std::string_view list_line) {
  // write_row_line() is told no buffer size, so the string must have its full room before the
  // call; the returned length then says how much of it is the row.
  std::string line(kNativePage.row_line_room(), '\0');
  const std::size_t length = kNativePage.write_row_line(line.data(), rank, list_line);
  EXPECT_EQ(std::string_view(line.data() + length - 2, 2), "\r\n");
  line.resize(length - 2);
  return line;
}

// The rank field of a row line: what stands between its "@X13" and the town cell's "@X1B ".
std::string rank_field(std::uint64_t rank) {
  const std::string row = row_line(rank, kTulsa);
  // The search for the end starts behind "@X13" and stops at the first "@X1B ", since the same
  // code stands again before the users.
  const std::size_t start = row.find("@X13") + 4;
  return row.substr(start, row.find("@X1B ", start) - start);
}

struct RowCase {
  const char* name;
  std::string list_line;
  std::string row;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of RowCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

class RowLineTest : public testing::TestWithParam<RowCase> {};

TEST_P(RowLineTest, TakesEachPieceFromItsColumnsAsFarAsTheLineReaches) {
  EXPECT_EQ(row_line(1, GetParam().list_line), GetParam().row);
}

// Downloads are counted from the end of the line, so in a short line they overlap other pieces.
// Cut to 41 characters, kTulsa ends in the calls: these give "  3", while the last five
// characters, offsets 36 to 40, give "2   3", beginning with the final digit of users 12. The name
// lambda's results become parts of test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Lines, RowLineTest,
    testing::Values(RowCase{"Whole", kTulsa,
                            expected_row("   1", "Tulsa, OK" + std::string(13, ' '), "   12",
                                         "  340", " 1021", "   15", "  200")},
                    RowCase{"TextPartCutAt22",
                            "Moosejaws, Saskatchewan" + std::string(9, ' ') +
                                "    1     2     3     4     5",
                            expected_row("   1", "Moosejaws, Saskatchewa", "    1", "    2",
                                         "    3", "    4", "    5")},
                    RowCase{"Empty", "", expected_row("   1", "", "", "", "", "", "")},
                    RowCase{"ShorterThanTheTownCell", "Tulsa, OK    12",
                            expected_row("   1", "Tulsa, OK    12", "", "", "", "", "   12")},
                    RowCase{"EndsInsideCalls", kTulsa.substr(0, 41),
                            expected_row("   1", "Tulsa, OK" + std::string(13, ' '), "   12", "  3",
                                         "", "", "2   3")},
                    RowCase{"EndsAfterCalls", kTulsa.substr(0, 43),
                            expected_row("   1", "Tulsa, OK" + std::string(13, ' '), "   12",
                                         "  340", "", "", "  340")},
                    RowCase{"LongerThan61DownloadsAreTheLastFive", kTulsa + "99999",
                            expected_row("   1", "Tulsa, OK" + std::string(13, ' '), "   12",
                                         "  340", " 1021", "   15", "99999")}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RowLine, WholeLineIs131BytesWithItsLineEnd) {
  EXPECT_EQ(row_line(1, kTulsa).size() + 2, 131u);
}

TEST(RankField, RightAlignedInFourColumnsThenPercentAndAllDigits) {
  EXPECT_EQ(rank_field(1), "   1");
  EXPECT_EQ(rank_field(42), "  42");
  EXPECT_EQ(rank_field(9999), "9999");
  // 9999 is the last rank that fits the four columns. 10000 takes six characters with its "%", two
  // more than the field, which is why its row has 133 bytes instead of 131.
  EXPECT_EQ(rank_field(10000), "%10000");
  EXPECT_EQ(rank_field(123456), "%123456");
  EXPECT_EQ(row_line(10000, kTulsa).size() + 2, 133u);
}

// A whole list line: each piece must come from its own columns, whatever the bytes, and after a
// rank field of any width.
TEST(RowLine, WholeLinesOfAnyBytesWithAnyRank) {
  // The fixed seed repeats the same bytes on every run with the same standard library, so a
  // failure can be reproduced. The distribution is over int because the standard does not allow a
  // char type there.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> any_byte(0, 255);
  for (const std::uint64_t rank :
       {std::uint64_t{1}, std::uint64_t{9}, std::uint64_t{10}, std::uint64_t{999},
        std::uint64_t{9999}, std::uint64_t{10000}, std::uint64_t{99999}, std::uint64_t{100000},
        std::uint64_t{1000000}, std::uint64_t{99999999}, std::uint64_t{100000000},
        std::uint64_t{123456789}, std::numeric_limits<std::uint64_t>::max()}) {
    std::string line(61, ' ');
    for (char& byte : line) byte = static_cast<char>(any_byte(random));
    const std::string digits = std::to_string(rank);
    const std::string rank_text =
        digits.size() > 4 ? "%" + digits : std::string(4 - digits.size(), ' ') + digits;
    EXPECT_EQ(row_line(rank, line),
              expected_row(rank_text, line.substr(0, 22), line.substr(32, 5), line.substr(38, 5),
                           line.substr(44, 5), line.substr(50, 5), line.substr(56, 5)))
        << "rank " << rank;
  }
}

// The town cell of a row in each form: the other hosts' forms show the place as their callers
// write it, the native form the list line's text part as it is.
TEST(RowLine, TheOtherHostsFormsShowThePlaceAsRead) {
  const struct {
    std::string text_part;
    std::string native;
    std::string as_read;
  } cases[] = {
      {"Miami, ", "Miami,", "Miami"},
      {"Berlin, Germany, ", "Berlin, Germany,", "Berlin, Germany"},
      {", CO", ", CO", "(no town), CO"},
      {", Nova Scotia/PEI", ", Nova Scotia/PEI", "(no town), Nova Scotia"},
      {", ", ",", "(no town)"},
      {"Tulsa, OK", "Tulsa, OK", "Tulsa, OK"},
      {"Gulfport,, ", "Gulfport,,", "Gulfport,"},
      // A full text part is cut: the region after its comma may be cut away.
      {std::string(30, 'x') + ", ", std::string(22, 'x'), std::string(22, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text_part);
    std::string list_line = c.text_part;
    // Blanks fill the text part so that the figures added next begin in the users' columns.
    list_line.resize(kTextPartLength, ' ');
    list_line += "    7     0     0     0     0";
    for (const Dialect form : {Dialect::kNative, Dialect::kSynchronet, Dialect::kAnsi,
                               Dialect::kWwiv, Dialect::kWwivPlain}) {
      const PageLines page(form);
      std::string row(page.row_line_room(), '\0');
      row.resize(page.write_row_line(row.data(), 1, list_line));
      std::string cell = form == Dialect::kNative ? c.native : c.as_read;
      // The cell is padded or cut to 22 columns like the row's own. "(no town), Nova Scotia" is
      // exactly 22 characters, so the "/PEI" pushed to the right by the inserted name falls away.
      cell.resize(22, ' ');
      // The blank on each side pins both ends of the cell, so a comma left standing or a cell of
      // the wrong width is not found.
      EXPECT_NE(row.find(" " + cell + " "), std::string::npos) << dialect_name(form) << ": " << row;
      // A line shorter than a whole one gives its cell as far as it reaches.
      const std::string short_line = list_line.substr(0, 12);
      std::string short_row(page.row_line_room(), '\0');
      short_row.resize(page.write_row_line(short_row.data(), 1, short_line));
      EXPECT_NE(short_row.find(" " + cell.substr(0, 12) + " "), std::string::npos)
          << dialect_name(form) << ": " << short_row;
    }
  }
}

TEST(CreditBar, TelephoneNumberHasTheFormOfOne) {
  EXPECT_TRUE(std::regex_match(std::string(kTelephoneNumber),
                               std::regex(R"(\([0-9]{3}\)[0-9]{3}-[0-9]{4})")));
  EXPECT_NE(kNativePage.credit_bar().find(" * " + std::string(kTelephoneNumber) + " @X78"),
            std::string::npos);
}

// Every boxed line is 77 screen columns wide: count the bytes that are not display codes.
TEST(PageLines, EveryLineFromTitleBarToCreditBarIs77ColumnsWide) {
  // Each code is four bytes without a column, and every other byte is one column, so the size
  // after removal is the width. This holds because the text of kTulsa contains nothing that looks
  // like a code.
  const std::regex display_codes("@X[0-9A-F]{2}");
  for (const std::string& line :
       {kNativePage.title_bar(), kNativePage.column_heading_line(), row_line(1, kTulsa),
        row_line(9999, kTulsa), kNativePage.bottom_border(), kNativePage.credit_bar()}) {
    EXPECT_EQ(std::regex_replace(line, display_codes, "").size(), 77u);
  }
}

// From rank 10000 the rank takes "%" and all its digits, so its row is wider than the boxes.
TEST(PageLines, RowsFromRank10000AreWiderByTheRanksSurplusCharacters) {
  const std::regex display_codes("@X[0-9A-F]{2}");
  for (const auto& [rank, columns] : {std::pair<std::uint64_t, std::size_t>{9999, 77},
                                      {10000, 79},
                                      {99999, 79},
                                      {100000, 80},
                                      {1000000, 81}}) {
    EXPECT_EQ(std::regex_replace(row_line(rank, kTulsa), display_codes, "").size(), columns)
        << "rank " << rank;
  }
}

}  // namespace
}  // namespace marvol::bulletin
