/*
 * Builds small tally files byte by byte, runs build_ranked_list on them in a scratch directory and
 * compares the resulting list files as raw bytes. The table of cases runs one record at a time and
 * covers how a line is laid out, cut or refused. The later tests use several records, or none, to
 * check what remains after a failure and that record order is kept. Expected lines are spelled out
 * here instead of being taken from the line-making code, so a change of layout there shows up as a
 * difference.
 */
#include "bulletin/ranked_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::bulletin {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

// Counts in the order they stand on a list line.
struct Counts {
  // Brace lists fill these by position, so moving a member changes the meaning of the cases: in
  // {2, 17, 47, 3, 9} the 47 is messages and the 9 is downloads.
  std::int16_t users = 0;
  std::int16_t calls = 0;
  std::int16_t messages = 0;
  std::int16_t uploads = 0;
  std::int16_t downloads = 0;
};

// Stores the low byte first whatever the byte order of the machine running the test. For example,
// -10000 is 0xD8F0 in 16 bits, so offset receives F0 and offset + 1 receives D8.
void put_count(std::string& record, std::size_t offset, std::int16_t count) {
  // Made unsigned first, so that the shift below brings in zeros for a negative count and not
  // copies of its sign bit.
  const auto bits = static_cast<std::uint16_t>(count);
  record[offset] = static_cast<char>(bits & 0xFF);
  record[offset + 1] = static_cast<char>(bits >> 8);
}

// A 128-byte tally record: town at 0, region at 33, then users, calls, downloads, uploads and
// messages as 16-bit counts, least significant byte first, from offset 74.
std::string tally_record(const std::string& town, const std::string& region, Counts counts) {
  // Starting from NULs gives a shorter town or region its terminator without writing one.
  std::string record(128, '\0');
  // As many bytes are replaced as are put in, so the record stays 128 bytes long. A town here may
  // have at most 32 characters if a NUL is to remain before the region at 33.
  record.replace(0, town.size(), town);
  record.replace(33, region.size(), region);
  put_count(record, 74, counts.users);
  put_count(record, 76, counts.calls);
  // The record keeps downloads before messages, the reverse of the list line: {2, 17, 47, 3, 9} is
  // stored as 2, 17, 9, 3, 47.
  put_count(record, 78, counts.downloads);
  put_count(record, 80, counts.uploads);
  put_count(record, 82, counts.messages);
  return record;
}

// Pads the text part of an expected line to 32 characters: "Oakdale, NC" has 11, so its cases add
// 21.
std::string blanks(std::size_t count) { return std::string(count, ' '); }

// One record and what must come of it: either a line or a failure, chosen by whether failure_part
// is null.
struct LineCase {
  const char* name;
  std::string town;
  std::string region;
  Counts counts;
  std::string line;          // the expected 61 characters, or
  // Null when the record must give a line; when it is set, line is not looked at and the cases
  // leave it empty.
  const char* failure_part;  // a part of the expected reason
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class ListLineTest : public testing::TestWithParam<LineCase> {};

// With one record there is nothing to reorder, so both lists must hold the same single line.
TEST_P(ListLineTest, OneRecordGivesItsLineOrFailsBeforeWritingIt) {
  const LineCase& c = GetParam();
  ScratchDirectory dir;
  // list_files_in joins directory and file name as they are, so the slash has to be supplied here.
  const ListFiles files = list_files_in(dir.path().string() + "/");
  write_bytes(files.tally, tally_record(c.town, c.region, c.counts));
  if (c.failure_part == nullptr) {
    // The text part takes 32 characters, the users count 5 and the other four counts 6 each with
    // their separating blank: 32 + 5 + 24 = 61.
    ASSERT_EQ(c.line.size(), 61u) << "the case itself is wrong";
    build_ranked_list(files);
    EXPECT_EQ(read_bytes(files.first_list), c.line + "\r\n");
    EXPECT_EQ(read_bytes(files.second_list), c.line + "\r\n");
  } else {
    try {
      build_ranked_list(files);
      // FAIL() records the failure and returns from the test, so the file checks below run just
      // when a Failure was caught.
      FAIL() << "no failure";
    } catch (const Failure& failure) {
      // The reason must name both the tally file and the record, so that a user can find the bad
      // entry.
      EXPECT_NE(std::string(failure.what()).find(files.tally + " record 1: "), std::string::npos)
          << failure.what();
      EXPECT_NE(std::string(failure.what()).find(c.failure_part), std::string::npos)
          << failure.what();
    }
    // The first list exists but is empty, because it is opened before the record is looked at. The
    // second is not created, because the failure leaves build_ranked_list before the ordering
    // step.
    EXPECT_EQ(read_bytes(files.first_list), "");
    EXPECT_FALSE(std::filesystem::exists(files.second_list));
  }
}

// The lengths are chosen to reach the edge of the 32-character text part: 28 + ", NC" and 14 + ",
// British Columbia" both give exactly 32. The cases add one letter to go over the edge by one.
const std::string kTown28 = "Twentyeight Character Townzz";
const std::string kTown14 = "Fourteen Chars";

// A count has five columns, so 32767 and -9999 fit while -10000 needs six and is refused. Text
// that is too long is cut, not refused: 29 characters of town leave room for ", N". Carriage
// return, line feed and byte 26 each become "?", which keeps the line length and adds no line
// break. The byte 26 literal is split in two because the F of "File" would otherwise be read as
// part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Records, ListLineTest,
    testing::Values(LineCase{"Oakdale",
                             "Oakdale",
                             "NC",
                             {2, 17, 47, 3, 9},
                             "Oakdale, NC" + blanks(21) + "    2    17    47     3     9",
                             nullptr},
                    LineCase{"Zeros",
                             "Oakdale",
                             "NC",
                             {0, 0, 0, 0, 0},
                             "Oakdale, NC" + blanks(21) + "    0     0     0     0     0",
                             nullptr},
                    LineCase{"LargestAndNegativeThatFit",
                             "Oakdale",
                             "NC",
                             {32767, -1, -9999, 32767, -1},
                             "Oakdale, NC" + blanks(21) + "32767    -1 -9999 32767    -1",
                             nullptr},
                    LineCase{"UsersMinus10000",
                             "Oakdale",
                             "NC",
                             {-10000, 0, 0, 0, 0},
                             "",
                             "users count -10000 does not fit"},
                    LineCase{"MessagesMinus10000",
                             "Oakdale",
                             "NC",
                             {1, 0, -10000, 0, 0},
                             "",
                             "messages count -10000 does not fit"},
                    LineCase{"DownloadsMinus32768",
                             "Oakdale",
                             "NC",
                             {1, 0, 0, 0, -32768},
                             "",
                             "downloads count -32768 does not fit"},
                    LineCase{"Town28WithNcFillsTextPart",
                             kTown28,
                             "NC",
                             {1, 2, 3, 4, 5},
                             kTown28 + ", NC    1     2     3     4     5",
                             nullptr},
                    LineCase{"Town29WithNcIsCut",
                             kTown28 + "z",
                             "NC",
                             {1, 0, 0, 0, 0},
                             kTown28 + "z, N    1     0     0     0     0",
                             nullptr},
                    LineCase{"Town14WithBritishColumbiaFillsTextPart",
                             kTown14,
                             "British Columbia",
                             {1, 2, 3, 4, 5},
                             kTown14 + ", British Columbia    1     2     3     4     5",
                             nullptr},
                    LineCase{"Town15WithBritishColumbiaIsCut",
                             kTown14 + "s",
                             "British Columbia",
                             {1, 0, 0, 0, 0},
                             kTown14 + "s, British Columbi    1     0     0     0     0",
                             nullptr},
                    LineCase{"Town30WithEmptyRegion",
                             kTown28 + "zz",
                             "",
                             {1, 0, 0, 0, 0},
                             kTown28 + "zz,     1     0     0     0     0",
                             nullptr},
                    LineCase{"TownWithCarriageReturn",
                             "Car\rriage",
                             "NC",
                             {1, 0, 0, 0, 0},
                             "Car?riage, NC" + blanks(19) + "    1     0     0     0     0",
                             nullptr},
                    LineCase{"TownWithByte26",
                             "End\x1a"
                             "File",
                             "NC",
                             {1, 0, 0, 0, 0},
                             "End?File, NC" + blanks(20) + "    1     0     0     0     0",
                             nullptr},
                    LineCase{"TownWithLineFeed",
                             "Line\nFeed",
                             "NC",
                             {1, 0, 0, 0, 0},
                             "Line?Feed, NC" + blanks(19) + "    1     0     0     0     0",
                             nullptr},
                    LineCase{"EmptyTown",
                             "",
                             "NC",
                             {1, 0, 0, 0, 0},
                             ", NC" + blanks(28) + "    1     0     0     0     0",
                             nullptr},
                    LineCase{"EmptyRegion",
                             "Oakdale",
                             "",
                             {1, 0, 0, 0, 0},
                             "Oakdale, " + blanks(23) + "    1     0     0     0     0",
                             nullptr}),
    [](const auto& test) { return std::string(test.param.name); });

// The third record fails, so the two lines made before it must still reach the first list. They
// are far fewer than one write step, so it is the destructor of LineSteps that writes them while
// the failure passes through.
TEST(RankedList, FailingRecordLeavesTheLinesBeforeItAndNoSecondList) {
  ScratchDirectory dir;
  const ListFiles files = list_files_in(dir.path().string() + "/");
  write_bytes(files.tally, tally_record("Oakdale", "NC", {2, 17, 47, 3, 9}) +
                               tally_record("Tulsa", "OK", {1, 0, 0, 0, 0}) +
                               tally_record("Tiny", "NC", {1, -10000, 0, 0, 0}) +
                               tally_record("Mobile", "AL", {1, 0, 0, 0, 0}));
  // Old content shows that a failed run leaves the second list as it was, neither emptied nor
  // removed.
  write_bytes(files.second_list, "from an earlier run\r\n");
  EXPECT_THROW(build_ranked_list(files), Failure);
  EXPECT_EQ(read_bytes(files.first_list), "Oakdale, NC" + blanks(21) +
                                              "    2    17    47     3     9\r\n" + "Tulsa, OK" +
                                              blanks(23) + "    1     0     0     0     0\r\n");
  EXPECT_EQ(read_bytes(files.second_list), "from an earlier run\r\n");
}

// The good first record makes the expected number 2, so a reason that counted from zero or named
// the wrong record would be noticed.
TEST(RankedList, RecordWithoutNulInTownFieldFailsNamingIt) {
  ScratchDirectory dir;
  const ListFiles files = list_files_in(dir.path().string() + "/");
  std::string bad = tally_record("", "NC", {1, 0, 0, 0, 0});
  // Fills bytes 0 to 32, the whole town field, and leaves the region at 33 intact, so the missing
  // terminator is the sole fault.
  bad.replace(0, 33, std::string(33, 'x'));
  write_bytes(files.tally, tally_record("Oakdale", "NC", {1, 0, 0, 0, 0}) + bad);
  try {
    build_ranked_list(files);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find(files.tally + " record 2: town field"),
              std::string::npos)
        << failure.what();
  }
}

// 127 bytes are one short of a record, so they count as none, just as an empty file does.
TEST(RankedList, EmptyTallyFileGivesEmptyListsAndSurplusBytesAreNoRecord) {
  for (const std::string& tally : {std::string(), std::string(127, '\0')}) {
    ScratchDirectory dir;
    const ListFiles files = list_files_in(dir.path().string() + "/");
    write_bytes(files.tally, tally);
    // Both lists start with old content, so empty files afterwards prove that they were replaced
    // and not merely skipped.
    write_bytes(files.first_list, "old");
    write_bytes(files.second_list, "old");
    build_ranked_list(files);
    EXPECT_EQ(read_bytes(files.first_list), "");
    EXPECT_EQ(read_bytes(files.second_list), "");
    EXPECT_EQ(read_bytes(files.tally), tally) << "the tally file is only read";
  }
}

// The tally is opened for reading before either list is touched, and a failed open must not leave
// an empty tally behind.
TEST(RankedList, MissingTallyFileFailsWithoutCreatingIt) {
  ScratchDirectory dir;
  const ListFiles files = list_files_in(dir.path().string() + "/");
  EXPECT_THROW(build_ranked_list(files), Failure);
  EXPECT_FALSE(std::filesystem::exists(files.tally));
}

// More records than one read takes: every line is its own record's, in record order.
TEST(RankedList, ManyRecordsKeepRecordOrderInFirstList) {
  ScratchDirectory dir;
  const ListFiles files = list_files_in(dir.path().string() + "/");
  constexpr int kRecords = 1300;
  std::string tally;
  std::string expected;
  for (int n = 1; n <= kRecords; ++n) {
    char town[16];
    std::snprintf(town, sizeof town, "T%d", n);
    // Users repeat every seven records, but calls equals n, so no two lines are alike and a
    // swapped or repeated line shows.
    const auto users = static_cast<std::int16_t>(n % 7);
    tally += tally_record(town, "NC", {users, static_cast<std::int16_t>(n), 0, 0, 0});
    char line[80];
    // The padding completes the 32-character text part: "T1, NC" has 6 characters, and 28 - 2
    // gives the 26 blanks still needed.
    std::snprintf(line, sizeof line, "%s, NC%*s%5d %5d     0     0     0\r\n", town,
                  static_cast<int>(28 - std::strlen(town)), "", users, n);
    expected += line;
  }
  write_bytes(files.tally, tally);
  build_ranked_list(files);
  EXPECT_EQ(read_bytes(files.first_list), expected);
  // Just the size of the ranked list is compared here: 1300 lines of 63 bytes, so 81900, with none
  // lost or added.
  EXPECT_EQ(read_bytes(files.second_list).size(), expected.size());
}

}  // namespace
}  // namespace marvol::bulletin
