// Work files changed under a run by another program. A run writes CITY.DAT, CITY1.DAT and
// CITY2.DAT itself, so a hostile one cannot be handed to the built program; these tests give
// crafted files to the bulletin phases directly, in a scratch directory. Each damaged file must
// be rejected with a reason naming it and the record or line, never read past its end (the
// sanitizer pass runs these too), with an earlier bulletin left whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bulletin/list_line.h"
#include "bulletin/pages.h"
#include "bulletin/ranked_list.h"
#include "bulletin/testing/ordered_list.h"
#include "e2e_support.h"
#include "platform/failure.h"
#include "tally/tally_record.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlierBulletin = "@X0Fan earlier bulletin, kept whole\r\n";

std::string tally_record(const std::string& town_field, const std::string& region_field,
                         std::int16_t users) {
  std::string record(survey::kTallyRecordLength, '\0');
  record.replace(survey::kTownFieldOffset, town_field.size(), town_field);
  record.replace(survey::kRegionFieldOffset, region_field.size(), region_field);
  survey::write_int16_le(record.data() + survey::kUsersOffset, users);
  return record;
}

// A list line as the ranked list writes it: text part, then five number fields.
std::string list_line(const std::string& text, int users) {
  std::string line = text;
  line.resize(bulletin::kTextPartLength, ' ');
  std::string users_field = std::to_string(users);
  line += std::string(5 - users_field.size(), ' ') + users_field + "     0     0     0     0";
  return line + "\r\n";
}

std::string failure_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

struct DamagedTally {
  const char* name;
  std::string second_record;
  const char* reason_part;
};

class DamagedTallyTest : public testing::TestWithParam<DamagedTally> {};

// A field that fills its width holds no NUL: the reading must stop at the field, not run on
// into the next field or record.
TEST_P(DamagedTallyTest, RejectedByNameAndRecordAfterTheLinesBeforeIt) {
  ScratchDirectory dir;
  const std::string tally = (dir / "CITY.DAT").string();
  const std::string first = (dir / "CITY1.DAT").string();
  write_file(tally, tally_record("Oakdale", "NC", 3) + GetParam().second_record +
                        tally_record("Tulsa", "OK", 1));

  const std::string reason = failure_of([&] { bulletin::write_list_lines(tally, first); });

  EXPECT_NE(reason.find(tally + " record 2"), std::string::npos) << reason;
  EXPECT_NE(reason.find(GetParam().reason_part), std::string::npos) << reason;
  EXPECT_EQ(read_file(first), list_line("Oakdale, NC", 3));
}

INSTANTIATE_TEST_SUITE_P(
    WorkFiles, DamagedTallyTest,
    testing::Values(DamagedTally{"TownFieldWithoutNul", tally_record(std::string(33, 'T'), "NC", 1),
                                 "town"},
                    DamagedTally{"RegionFieldWithoutNul",
                                 tally_record("Oakdale", std::string(41, 'R'), 1), "region"},
                    DamagedTally{"BothFieldsWithoutNul", std::string(128, 'Z'), "town"}),
    [](const auto& test) { return std::string(test.param.name); });

struct DamagedList {
  const char* name;
  std::string bytes;  // its length promises three lines
  const char* reason_part;
};

class DamagedSecondListTest : public testing::TestWithParam<DamagedList> {};

// The line count comes from the length; a file that ends early (an end-of-file mark, or lines
// run together so fewer are there) fails at the first missing line. (A line cut short by the
// mark is still a line: its pieces are taken as far as it reaches.)
TEST_P(DamagedSecondListTest, RejectedWithTheEarlierBulletinWhole) {
  ScratchDirectory dir;
  const std::string second = (dir / "CITY2.DAT").string();
  const std::string bulletin = (dir / "TOWNS.BBS").string();
  ASSERT_EQ(GetParam().bytes.size(), 3 * bulletin::kListLineBytes);
  write_file(second, GetParam().bytes);
  write_file(bulletin, kEarlierBulletin);

  const std::string reason = failure_of([&] { bulletin::write_bulletin_file(bulletin, second); });

  EXPECT_NE(reason.find(second + " line"), std::string::npos) << reason;
  EXPECT_NE(reason.find(GetParam().reason_part), std::string::npos) << reason;
  EXPECT_EQ(read_file(bulletin), kEarlierBulletin);
  EXPECT_EQ(directory_entries(dir.path()), (std::vector<std::string>{"CITY2.DAT", "TOWNS.BBS"}));
}

std::string three_lines() {
  return list_line("Oakdale, NC", 3) + list_line("Tulsa, OK", 2) + list_line("Mobile, AL", 1);
}

std::string with_byte(std::string bytes, std::size_t at, char byte) {
  bytes[at] = byte;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    WorkFiles, DamagedSecondListTest,
    testing::Values(
        DamagedList{"EndOfFileMarkStartingLineTwo", with_byte(three_lines(), 63, '\x1a'), "line 2"},
        DamagedList{"EndOfFileMarkInsideLineTwo", with_byte(three_lines(), 70, '\x1a'), "line 3"},
        DamagedList{"LineEndsRemoved", with_byte(with_byte(three_lines(), 61, ' '), 62, ' '),
                    "line 3"}),
    [](const auto& test) { return std::string(test.param.name); });

// The ordering step reads the first list file as whole 63-byte lines: bytes after the last
// whole line are never read, and a file shorter than one line orders nothing.
TEST(WorkFiles, FirstListFileCutInsideALineOrdersTheWholeLines) {
  ScratchDirectory dir;
  const std::string first = (dir / "CITY1.DAT").string();
  const std::string second = (dir / "CITY2.DAT").string();
  const std::string lines = list_line("Mobile, AL", 1) + list_line("Tulsa, OK", 2);
  write_file(first, lines + list_line("Oakdale, NC", 3).substr(0, 40));

  bulletin::testing::write_ordered_list(first, second);

  EXPECT_EQ(read_file(second), list_line("Tulsa, OK", 2) + list_line("Mobile, AL", 1));
}

}  // namespace
}  // namespace marvol::e2e
