/*
 * Runs write_bulletin_file() on small lists in a scratch directory and checks the bytes, sizes,
 * summaries and directory contents that result. One test spells out a whole page by hand; others
 * build on written_bulletin() and compare sizes, kinds of line or two bulletins with each other.
 * The failure tests check that the earlier bulletin survives and that no further file is left
 * behind. The sizes rest on native byte counts: 508 for the fixed lines of a page, 131 for a row
 * and 15 for a page break.
 */
#include "bulletin/pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "bulletin/page_lines.h"
#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::bulletin {
namespace {

// Used to recognise the fixed lines of a bulletin; their exact bytes are checked by the test that
// spells out a page.
const PageLines kNativePage(Dialect::kNative);

namespace fs = std::filesystem;
using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

std::string bytes(int code, std::size_t count = 1) {
  return std::string(count, static_cast<char>(code));
}

// List lines of 61 characters without their CR LF, which the tests add where they need whole lines
// of 63 bytes.
const std::string kTulsa = "Tulsa, OK                          12   340  1021    15   200";
const std::string kMobile = "Mobile, AL                          3    41     7     0    12";

std::vector<std::string> directory_entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives its entries in no set order, so they are sorted to be comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// CITY2.DAT of count lines, all alike but for the town, with CR LF after each.
std::string list_of(std::size_t count) {
  std::string list;
  for (std::size_t n = 1; n <= count; ++n) {
    std::string town = "Town" + std::to_string(n) + ", NC";
    // The town is padded to the 32 columns of the text part; with 29 for the counts and 2 for the
    // line end, each line has the 63 bytes by which rows are counted.
    town.resize(32, ' ');
    list += town + "    1     0     0     0     0\r\n";
  }
  return list;
}

std::string written_bulletin(const std::string& list) {
  ScratchDirectory dir;
  write_bytes(dir / "CITY2.DAT", list);
  write_bulletin_file(dir / "TOWNS.BBS", dir / "CITY2.DAT");
  // Checked on every call: a temporary file left beside the bulletin would be a third name.
  EXPECT_EQ(directory_entries(dir.path()), (std::vector<std::string>{"CITY2.DAT", "TOWNS.BBS"}));
  return read_bytes(dir / "TOWNS.BBS");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // A last line without CR LF is marked, so that it cannot pass for a correct one. Text that
      // ends in CR LF gives no empty line after it.
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The two rows share one page, so there is no page break in it. The title has 15 characters and
// gets 29 half blocks on each side.
TEST(Bulletin, TwoLinesGiveTheExamplePageByteForByte) {
  const std::string crlf = "\r\n";
  const std::string left = "@X0F" + bytes(219) + "@X07" + bytes(219) + "@X11" + bytes(219);
  const std::string right = "@X11" + bytes(219) + "@X07" + bytes(219) + "@X08" + bytes(219);
  const std::string expected =
      "@X0F@MOREON@@BREAKON@@CLS@" + crlf +
      // title bar
      "@X0F" + bytes(219) + "@X7F" + bytes(223, 29) + "@X71 Marvollenroster @X7F" + bytes(223, 29) +
      "@X08" + bytes(219) + crlf +
      // column heading line
      left + "@X10" + bytes(218) + bytes(196, 2) + "@X1F # Town " + "@X10" + bytes(196, 18) +
      "@X19" + bytes(191) + "@X10" + bytes(218) + "@X1F Users @X10" + bytes(196) +
      "@X1F Calls @X10" + bytes(196, 2) + "@X1F Msgs @X10" + bytes(196, 3) + "@X1F ULs @X10" +
      bytes(196, 3) + "@X1F DLs @X19" + bytes(191) + right + crlf +
      // rows
      left + "@X10" + bytes(179) + "@X13" + "   1" + "@X1B " + "Tulsa, OK" + std::string(13, ' ') +
      " @X19" + bytes(179) + "@X10" + bytes(179) + "@X1B " + "   12" + "   " + "  340" + "   " +
      " 1021" + "   " + "   15" + "   " + "  200" + " @X19" + bytes(179) + right + crlf + left +
      "@X10" + bytes(179) + "@X13" + "   2" + "@X1B " + "Mobile, AL" + std::string(12, ' ') +
      " @X19" + bytes(179) + "@X10" + bytes(179) + "@X1B " + "    3" + "   " + "   41" + "   " +
      "    7" + "   " + "    0" + "   " + "   12" + " @X19" + bytes(179) + right + crlf +
      // bottom border
      left + "@X10" + bytes(192) + "@X19" + bytes(196, 28) + bytes(217) + "@X10" + bytes(192) +
      "@X19" + bytes(196, 39) + bytes(217) + right + crlf +
      // credit bar
      "@X0F" + bytes(219) + "@X78" + bytes(220, 15) + "@X70 Marvol v2.0 * Pelwinthorpes * " +
      std::string(kTelephoneNumber) + " " + "@X78" + bytes(220, 15) + "@X08" + bytes(219) + crlf;
  // 508 + 2 * 131 = 770. Checking this first tells a slip in the long literal above from a fault
  // in the bulletin.
  ASSERT_EQ(expected.size(), 770u) << "the expected bytes themselves are wrong";
  EXPECT_EQ(written_bulletin(kTulsa + crlf + kMobile + crlf), expected);
}

// Pages of 15 rows, the last with the rest; page break lines between pages only; ranks run on.
TEST(Bulletin, SizeAndPagesFollowTheLineCount) {
  // The counts lie around the page limits: one row, one short of a full page, full, one over, two
  // full pages and one over again.
  for (const std::size_t count : {1u, 14u, 15u, 16u, 30u, 31u}) {
    SCOPED_TRACE("lines: " + std::to_string(count));
    const std::size_t pages = (count + 14) / 15;
    const std::string bulletin = written_bulletin(list_of(count));
    // The two break lines take 3 and 12 bytes with their line ends, between pages only. For 31
    // lines this gives 1524 + 4061 + 30 = 5615.
    EXPECT_EQ(bulletin.size(), 508 * pages + 131 * count + 15 * (pages - 1));

    std::vector<std::string> expected_kinds;
    // Set outside the page loop, since ranks do not start again on a new page.
    std::size_t rank = 0;
    for (std::size_t page = 1; page <= pages; ++page) {
      expected_kinds.insert(expected_kinds.end(), {"header", "title", "heading"});
      const std::size_t rows = page < pages ? 15 : count - 15 * (pages - 1);
      for (std::size_t row = 0; row < rows; ++row) {
        char field[16];
        // The same right-aligned four columns as in the bulletin, enough for the 31 ranks used
        // here.
        std::snprintf(field, sizeof field, "%4zu", ++rank);
        expected_kinds.push_back(std::string("row ") + field + " Town" + std::to_string(rank));
      }
      expected_kinds.insert(expected_kinds.end(), {"bottom", "credit"});
      if (page < pages) expected_kinds.insert(expected_kinds.end(), {"break 1", "break 2"});
    }
    std::vector<std::string> kinds;
    for (const std::string& line : lines_of(bulletin)) {
      // The first page is compared with the header of later pages too, which works because the two
      // are alike in the native form.
      if (line == kNativePage.page_header_line(false)) {
        kinds.push_back("header");
      } else if (line == kNativePage.title_bar()) {
        kinds.push_back("title");
      } else if (line == kNativePage.column_heading_line()) {
        kinds.push_back("heading");
      } else if (line == kNativePage.bottom_border()) {
        kinds.push_back("bottom");
      } else if (line == kNativePage.credit_bar()) {
        kinds.push_back("credit");
      } else if (line == " ") {
        kinds.push_back("break 1");
      } else if (line == "@X0F@MORE@") {
        kinds.push_back("break 2");
      } else if (const auto at = line.find("@X13"); at != std::string::npos && line.size() == 129) {
        const std::size_t town_end = line.find(',', at);
        kinds.push_back("row " + line.substr(at + 4, 4) + " " +
                        line.substr(at + 13, town_end - (at + 13)));
      } else {
        // The line itself goes into the list, so the failed comparison shows what was written.
        kinds.push_back("unexpected: " + line);
      }
    }
    EXPECT_EQ(kinds, expected_kinds);
  }
}

// A limit takes the leading rows of the list, laid out as a list of that many lines would be;
// the list file itself is left as it was.
TEST(Bulletin, RowLimitGivesTheBulletinOfTheLeadingLines) {
  struct Case {
    std::uint64_t limit;
    std::size_t rows;
    std::uint64_t pages;
  };
  // Limits below, at and just above a full page, then two far beyond the 20 lines, where the
  // length of the list decides.
  for (const Case c : {Case{1, 1, 1}, Case{3, 3, 1}, Case{15, 15, 1}, Case{16, 16, 2},
                       Case{20, 20, 2}, Case{99999, 20, 2}, Case{kAllRows, 20, 2}}) {
    SCOPED_TRACE("limit: " + std::to_string(c.limit));
    ScratchDirectory dir;
    write_bytes(dir / "CITY2.DAT", list_of(20));
    const BulletinSummary summary =
        write_bulletin_file(dir / "TOWNS.BBS", dir / "CITY2.DAT", c.limit);
    EXPECT_EQ(summary.rows, c.rows);
    EXPECT_EQ(summary.pages, c.pages);
    // The expected bulletin comes from a list that really has c.rows lines. A limit of 15 must
    // therefore end after one page, with no break lines for the rows left out.
    EXPECT_EQ(read_bytes(dir / "TOWNS.BBS"), written_bulletin(list_of(c.rows)));
    EXPECT_EQ(read_bytes(dir / "CITY2.DAT"), list_of(20));
  }
}

// A limit of 5 does not make up rows: the smaller of 0 and 5 is taken.
TEST(Bulletin, EmptyListGivesNoRowsAndNoPages) {
  ScratchDirectory dir;
  write_bytes(dir / "CITY2.DAT", "");
  const BulletinSummary summary = write_bulletin_file(dir / "TOWNS.BBS", dir / "CITY2.DAT", 5);
  EXPECT_EQ(summary.rows, 0u);
  EXPECT_EQ(summary.pages, 0u);
}

TEST(Bulletin, Rank10000CarriesAPercentSignAndIsTwoBytesLonger) {
  const std::string bulletin = written_bulletin(list_of(10000));
  // 10000 lines fill 666 pages with 9990 rows and leave 10 for the last.
  const std::size_t pages = 667;
  // The 2 at the end is the longer field of rank 10000, the only rank here past four digits.
  EXPECT_EQ(bulletin.size(), 508 * pages + 131 * 10000 + 15 * (pages - 1) + 2);
  const std::size_t at = bulletin.find("@X13%10000@X1B Town10000, NC");
  ASSERT_NE(at, std::string::npos);
  // From the line end before the row to the one after it, so the length measured takes in the
  // row's own CR LF.
  const std::size_t start = bulletin.rfind("\r\n", at) + 2;
  EXPECT_EQ(bulletin.find("\r\n", at) + 2 - start, 133u);
  // The last rank without a percent sign: "@X13" is the colour code and 9999 the rank directly
  // after it.
  EXPECT_NE(bulletin.find("@X139999@X1B Town9999, NC"), std::string::npos);
}

TEST(Bulletin, SurplusBytesAfterTheLastWholeLineAreNeverRead) {
  const std::string list = kTulsa + "\r\n" + kMobile + "\r\n";
  const std::string without = written_bulletin(list);
  // 62 is the most that can be left over, as 63 bytes would count as another line.
  for (std::size_t surplus = 1; surplus <= 62; ++surplus) {
    EXPECT_EQ(written_bulletin(list + std::string(surplus, '7')), without) << surplus;
  }
  // An end-of-file mark after the last line is one more surplus byte: the division by 63 leaves it
  // out of the count.
  EXPECT_EQ(written_bulletin(list + "\x1a"), without);
}

TEST(Bulletin, NoWholeLineGivesAnEmptyBulletinReplacingTheOldOne) {
  // Each of these lists is shorter than the 63 bytes of one line, so the division gives 0 rows.
  // The empty result is still committed, which is why the old text must be gone.
  for (const std::size_t length : {0u, 1u, 62u}) {
    ScratchDirectory dir;
    write_bytes(dir / "CITY2.DAT", kTulsa.substr(0, length));
    write_bytes(dir / "TOWNS.BBS", "an earlier bulletin\r\n");
    write_bulletin_file(dir / "TOWNS.BBS", dir / "CITY2.DAT");
    EXPECT_EQ(read_bytes(dir / "TOWNS.BBS"), "") << length;
    EXPECT_EQ(directory_entries(dir.path()), (std::vector<std::string>{"CITY2.DAT", "TOWNS.BBS"}));
  }
}

TEST(Bulletin, ReplacedBulletinKeepsItsPermissionBits) {
  ScratchDirectory dir;
  write_bytes(dir / "CITY2.DAT", kTulsa + "\r\n");
  write_bytes(dir / "TOWNS.BBS", "an earlier bulletin\r\n");
  // Read and write for the owner and read for the group, set on the old file after it is written.
  const fs::perms bits = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(dir / "TOWNS.BBS", bits);
  write_bulletin_file(dir / "TOWNS.BBS", dir / "CITY2.DAT");
  EXPECT_EQ(fs::status(dir / "TOWNS.BBS").permissions(), bits);
  // 508 + 131 bytes for one row: this shows that the bulletin was in fact replaced and that the
  // bits are not simply those of the untouched old file.
  EXPECT_EQ(read_bytes(dir / "TOWNS.BBS").size(), 639u);
}

struct FailureCase {
  const char* name;
  const char* list;         // nullptr: no CITY2.DAT
  const char* bulletin_in;  // where the bulletin goes, under the scratch directory
  // A part is enough, because the full reason also holds the path of the scratch directory.
  const char* reason_part;
};

// Lets GoogleTest name the case in a failure instead of printing its pointers.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class BulletinFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(BulletinFailureTest, LeavesTheEarlierBulletinAndNoTemporaryFile) {
  const FailureCase& c = GetParam();
  ScratchDirectory dir;
  if (c.list != nullptr) write_bytes(dir / "CITY2.DAT", c.list);
  write_bytes(dir / "TOWNS.BBS", "an earlier bulletin\r\n");
  // A plain file for the case that uses it as a directory. It is there in every case, so the
  // listing taken next includes it.
  write_bytes(dir / "FILE", "");
  // Taken once the fixtures are in place and before the call, so that any file added or lost by
  // the failed run shows as a difference.
  const std::vector<std::string> before = directory_entries(dir.path());
  // The part "." names the scratch directory itself as the bulletin.
  const std::string bulletin = dir / c.bulletin_in;
  try {
    write_bulletin_file(bulletin, dir / "CITY2.DAT");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find(c.reason_part), std::string::npos) << failure.what();
  }
  EXPECT_EQ(directory_entries(dir.path()), before);
  EXPECT_EQ(read_bytes(dir / "TOWNS.BBS"), "an earlier bulletin\r\n");
}

// 126 bytes make two lines by length, but the file holds fewer by the line-reading rule.
const std::string kEndOfFileMarkInLine1 = "Tulsa\x1a" + std::string(120, ' ');
const std::string kLineFeedsOnly = std::string(61, 'x') + "\n\n" + std::string(61, 'y') + "\n\n";

// The cases keep bare pointers into the two strings above, which live as long as the program. An
// empty list serves where the bulletin's path is at fault. In BulletinIsADirectory the directory
// check passes, so the reason comes from a later step.
INSTANTIATE_TEST_SUITE_P(
    Failures, BulletinFailureTest,
    testing::Values(FailureCase{"MissingList", nullptr, "TOWNS.BBS", "CITY2.DAT: cannot open"},
                    FailureCase{"EndOfFileMarkEndsTheListEarly", kEndOfFileMarkInLine1.c_str(),
                                "TOWNS.BBS", "CITY2.DAT line 2: the file ends before its 2 lines"},
                    FailureCase{"LineFeedsWithoutCarriageReturns", kLineFeedsOnly.c_str(),
                                "TOWNS.BBS", "CITY2.DAT line 2: the file ends"},
                    FailureCase{"BulletinDirectoryMissing", "", "NOWHERE/TOWNS.BBS",
                                "NOWHERE/TOWNS.BBS: cannot create: directory"},
                    FailureCase{"BulletinDirectoryIsAFile", "", "FILE/TOWNS.BBS",
                                "/FILE is not a directory"},
                    FailureCase{"BulletinIsADirectory", "", ".", "is not a regular file"}),
    [](const auto& test) { return std::string(test.param.name); });

// Compares the whole reason, where the cases above look for a part. The directory must appear
// without its trailing slash, as require_directory_of() takes it off before the check.
TEST(Bulletin, MissingDirectoryReasonNamesTheBulletinAndTheDirectory) {
  ScratchDirectory dir;
  write_bytes(dir / "CITY2.DAT", "");
  try {
    write_bulletin_file(dir / "NOWHERE/TOWNS.BBS", dir / "CITY2.DAT");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), dir / "NOWHERE/TOWNS.BBS" +
                                               std::string(": cannot create: directory ") +
                                               (dir / "NOWHERE") + " does not exist");
  }
}

}  // namespace
}  // namespace marvol::bulletin
