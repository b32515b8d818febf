/*
 * Runs the ordering of a first list into a second on real files and compares the result byte for
 * byte. The tests build list lines in memory, join them into the first file's bytes, have the
 * second file written in a scratch directory and read it back. Hand-made lists cover field
 * precedence, negative counts, ties and an empty list. Two larger random lists are checked against
 * a standard stable sort of the same data.
 */
#include "bulletin/ordering.h"

#include "bulletin/testing/ordered_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/scratch.h"

namespace marvol::bulletin {
namespace {

using testing::write_ordered_list;

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

// A list line with the text part padded to 32 characters and the five counts right-aligned.
std::string line(const std::string& place, int users, int calls, int messages, int uploads,
                 int downloads) {
  // Five ints at their widest, 11 characters each, with four blanks and the NUL take 60 bytes, so
  // the buffer holds them all. Only counts that fit five columns give a 61-character line.
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%5d %5d %5d %5d %5d", users, calls, messages, uploads,
                downloads);
  std::string text = place;
  // Cuts a longer place as well as filling a shorter one, so the numbers start at offset 32 either
  // way.
  text.resize(32, ' ');
  return text + numbers;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& each : lines) bytes += each + "\r\n";
  return bytes;
}

std::string ordered(const std::vector<std::string>& first_list) {
  ScratchDirectory dir;
  write_bytes(dir / "CITY1.DAT", joined(first_list));
  write_ordered_list(dir / "CITY1.DAT", dir / "CITY2.DAT");
  return read_bytes(dir / "CITY2.DAT");
}

TEST(Ordering, RanksByUsersThenCallsMessagesUploadsDownloads) {
  const std::string users12 = line("Zebulon, NC", 12, 0, 0, 0, 0);
  const std::string users5_calls40 = line("Yorktown, VA", 5, 40, 0, 0, 0);
  const std::string users5_calls7_msgs9 = line("Xenia, OH", 5, 7, 9, 0, 0);
  const std::string users5_calls7_msgs3_ul8 = line("Waco, TX", 5, 7, 3, 8, 0);
  const std::string users5_calls7_msgs3_ul2_dl6 = line("Vail, CO", 5, 7, 3, 2, 6);
  const std::string users5_calls7_msgs3_ul2_dl1 = line("Utica, NY", 5, 7, 3, 2, 1);
  // Every later field is at its 16-bit maximum, yet one user must still rank below five.
  const std::string users1 = line("Aberdeen, SD", 1, 32767, 32767, 32767, 32767);
  EXPECT_EQ(ordered({users1, users5_calls7_msgs3_ul2_dl1, users5_calls40, users5_calls7_msgs3_ul8,
                     users12, users5_calls7_msgs3_ul2_dl6, users5_calls7_msgs9}),
            joined({users12, users5_calls40, users5_calls7_msgs9, users5_calls7_msgs3_ul8,
                    users5_calls7_msgs3_ul2_dl6, users5_calls7_msgs3_ul2_dl1, users1}));
}

// The ordering text is compared byte by byte, so a hyphen ranks above a blank: -5 ("   -5")
// stands between 10 ("   10") and 9 ("    9").
TEST(Ordering, NegativeCountsRankByTheirTextNotTheirValue) {
  // The fourth column of the calls field decides: "1" is byte 49, "-" is 45 and a blank is 32.
  const std::string calls10 = line("A, NC", 3, 10, 0, 0, 0);
  const std::string calls_minus5 = line("B, NC", 3, -5, 0, 0, 0);
  const std::string calls9 = line("C, NC", 3, 9, 0, 0, 0);
  EXPECT_EQ(ordered({calls9, calls_minus5, calls10}), joined({calls10, calls_minus5, calls9}));
}

// Zanesville, Akron, Mentor is neither ascending nor descending, so breaking ties by town would
// show.
TEST(Ordering, EqualOrderingTextsKeepTheirFirstListOrderWhateverTheTextPart) {
  const std::string first = line("Zanesville, OH", 4, 1, 1, 1, 1);
  const std::string second = line("Akron, OH", 4, 1, 1, 1, 1);
  const std::string third = line("Mentor, OH", 4, 1, 1, 1, 1);
  const std::string larger = line("Parma, OH", 4, 1, 1, 1, 2);
  const std::string smaller = line("Kent, OH", 4, 1, 1, 0, 9);
  EXPECT_EQ(ordered({smaller, first, larger, second, third}),
            joined({larger, first, second, third, smaller}));
}

TEST(Ordering, EmptyFirstListGivesEmptySecondListReplacingAnOldOne) {
  ScratchDirectory dir;
  write_bytes(dir / "CITY1.DAT", "");
  // The old line must be gone afterwards, so a run that skips writing an empty list fails here.
  write_bytes(dir / "CITY2.DAT", joined({line("Old, NC", 1, 1, 1, 1, 1)}));
  write_ordered_list(dir / "CITY1.DAT", dir / "CITY2.DAT");
  EXPECT_EQ(read_bytes(dir / "CITY2.DAT"), "");
}

// Many lines with few distinct ordering texts, across the boundaries of the reads: the result
// is that of a stable sort, largest first.
TEST(Ordering, ManyLinesComeOutAsAStableSortWouldRankThem) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> small(-3, 12);
  std::vector<std::string> lines;
  lines.reserve(2500);
  for (int n = 0; n < 2500; ++n) {
    // The number in the town makes each line unique, so two tied lines that change places are
    // noticed. The counts allow at most 16 * 16 * 3 = 768 different ordering texts for 2500 lines,
    // so ties are certain.
    lines.push_back(line("Town " + std::to_string(n) + ", NC", small(random), small(random), 0,
                         small(random) % 2, 0));
  }
  std::vector<std::string> expected = lines;
  std::stable_sort(
      expected.begin(), expected.end(),
      [](const std::string& a, const std::string& b) { return a.substr(32) > b.substr(32); });
  EXPECT_EQ(ordered(lines), joined(expected));
}

// The file is taken as 63-byte lines whatever it holds: lines of other lengths run across those
// steps, and odd bytes (NUL, CR, byte 26, bytes above 127) are ordered by their value. Bytes after
// the last whole step are left out.
TEST(Ordering, AnyBytesAreOrderedAsWholeStepsOf63) {
  std::mt19937 random(13);
  // The length is given because the text starts with a NUL, which would otherwise end it at once.
  const std::string odd("\0\r\n\x1a\x7f\x80\xff -09", 11);
  std::uniform_int_distribution<std::size_t> pick(0, odd.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 90);
  std::string bytes;
  while (bytes.size() < 63 * 3000) {
    std::string text(length(random), ' ');
    for (char& byte : text) byte = odd[pick(random)];
    bytes += text + "\r\n";
  }
  // The loop stops 0 to 91 bytes past 189000; this cuts or fills with NULs to leave 3000 whole
  // steps and 40 bytes over.
  bytes.resize(63 * 3000 + 40);
  std::vector<std::size_t> steps(bytes.size() / 63);
  std::iota(steps.begin(), steps.end(), std::size_t{0});
  std::stable_sort(steps.begin(), steps.end(), [&bytes](std::size_t a, std::size_t b) {
    // Compares the 29 bytes at offset 32 of each step as unsigned values, leaving out the step's
    // last two bytes. Sorting step indices keeps equal steps in file order.
    return bytes.compare(a * 63 + 32, 29, bytes, b * 63 + 32, 29) > 0;
  });
  std::string expected;
  for (const std::size_t step : steps) expected += bytes.substr(step * 63, 63);

  ScratchDirectory dir;
  write_bytes(dir / "CITY1.DAT", bytes);
  write_ordered_list(dir / "CITY1.DAT", dir / "CITY2.DAT");
  EXPECT_EQ(read_bytes(dir / "CITY2.DAT"), expected);
}

}  // namespace
}  // namespace marvol::bulletin
