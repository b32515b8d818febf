/*
 * Runs the whole survey on small handmade users files and checks the tally file it leaves on disk,
 * along with the summary or the failure raised. The fixture moves the process into a scratch
 * directory, because the survey puts CITY.DAT in the current one. Tests build their input by
 * joining the records user() makes, write it to bbs/USERS.DAT, call run_survey() and decode the
 * result through tally_records().
 */
#include "survey/survey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/testing/scratch.h"
#include "survey/tally_record.h"
#include "survey/users_file.h"

namespace marvol::survey {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

std::string user(const std::string& city, const std::string& telephone, std::int16_t screening,
                 std::int16_t calls) {
  // Starts as zero bytes at full record length; the replacements below swap equal numbers of
  // bytes, so records can be joined without shifting the next one.
  std::string record(kUserRecordLength, '\0');
  record.replace(kCityOffset, city.size(), city);
  record.replace(kTelephoneOffset, telephone.size(), telephone);
  // One byte of each number is written, so arguments must fit it: 50 does, while 300 would be
  // stored as 44.
  record[kScreeningOffset] = static_cast<char>(screening);
  record[kUserCallsOffset] = static_cast<char>(calls);
  // One message per user, so a tally record's message total must equal its user count.
  record[kUserMessagesOffset] = 1;
  return record;
}

std::vector<TallyRecord> tally_records() {
  const std::string file = read_bytes("CITY.DAT");
  std::vector<TallyRecord> records;
  // Stops before a partial record at the end; a test that must prove the file empty compares its
  // bytes instead.
  for (std::size_t at = 0; at + kTallyRecordLength <= file.size(); at += kTallyRecordLength) {
    records.push_back(decode_tally_record(
        std::span<const char, kTallyRecordLength>(file.data() + at, kTallyRecordLength), "CITY.DAT",
        records.size() + 1));
  }
  return records;
}

class Survey : public testing::Test {
 protected:
  Survey() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
    std::filesystem::create_directory("bbs");
  }
  // Runs before dir_ is destroyed, so the process is no longer inside the scratch directory by
  // then.
  ~Survey() override { std::filesystem::current_path(previous_); }

  ScratchDirectory dir_;
  std::filesystem::path previous_;
};

TEST_F(Survey, TalliesCountedUsersByTownAndRegion) {
  // The second user's 10 equals the excluded value 1E1, so six of seven count. The 1023 bytes at
  // the end are too short for a record and do not raise users_read.
  write_bytes("bbs/USERS.DAT", user("Oakdale", "919-555-0100", 0, 3) +
                                   user("Skipped", "919-555-0100", 10, 50) +
                                   user("Oakdale", "(919) 555-0100", 0, 4) +  // no match
                                   user("", "704 555 0100", 0, 5) +           // no match
                                   user("Oakdale", "704-555-0100", 0, 6) +
                                   user("Oakdale", "212-555-0100", 0, 7) +  // NY
                                   user("Oakdale", "800-555-0100", 0, 8) +  // no match
                                   std::string(1023, 'x'));
  const SurveySummary summary = run_survey("bbs/", "1E1", region_table_1996());
  EXPECT_EQ(summary.users_read, 7u);
  EXPECT_EQ(summary.users_counted, 6u);
  EXPECT_EQ(summary.towns, 4u);
  const std::vector<TallyRecord> records = tally_records();
  // Must stop the test on a mismatch, since the loop below indexes four-element arrays by record
  // number.
  ASSERT_EQ(records.size(), 4u);
  // In order of first appearance. Oakdale without a region gets calls 4 + 8 = 12 from two
  // unmatched telephones, and Oakdale in NC gets 3 + 6 = 9.
  const std::pair<const char*, const char*> pairs[] = {
      {"Oakdale", "NC"}, {"Oakdale", ""}, {"", ""}, {"Oakdale", "NY"}};
  const int users[] = {2, 2, 1, 1};
  const int calls[] = {9, 12, 5, 7};
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].town, pairs[i].first) << i;
    EXPECT_EQ(records[i].region, pairs[i].second) << i;
    EXPECT_EQ(records[i].counts.users, users[i]) << i;
    EXPECT_EQ(records[i].counts.calls, calls[i]) << i;
    EXPECT_EQ(records[i].counts.messages, users[i]) << i;
  }
}

TEST_F(Survey, TalliesUnderTheRegionsOfTheTableGiven) {
  write_bytes("bbs/USERS.DAT", user("Denver", "720-555-0100", 0, 1) +
                                   user("Denver", "303-555-0100", 0, 2) +
                                   user("Halifax", "902-555-0100", 0, 3));
  const struct {
    const RegionTable& regions;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {region_table_1996(), {{"Denver", ""}, {"Denver", "CO"}, {"Halifax", "Nova Scotia"}}},
      {current_region_table(), {{"Denver", "CO"}, {"Halifax", "Nova Scotia/PEI"}}},
  };
  // Both runs share one directory, so the second also shows that records of the first do not
  // survive. Area code 720 has no region in the 1996 table, which splits Denver in two; the
  // current table joins both users under CO.
  for (const auto& c : cases) {
    run_survey("bbs/", "1", c.regions);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const TallyRecord& record : tally_records())
      pairs.emplace_back(record.town, record.region);
    EXPECT_EQ(pairs, c.pairs);
  }
}

TEST_F(Survey, NoUsersLeavesAnEmptyTallyFileAndNeverReadsTheExcludedValue) {
  write_bytes("bbs/USERS.DAT", std::string(1023, '\0'));
  // Old content that must be gone afterwards, even though no user is tallied.
  write_bytes("CITY.DAT", user("Stale", "", 0, 1).substr(0, 128));
  run_survey("bbs/", "1E999", region_table_1996());
  EXPECT_EQ(read_bytes("CITY.DAT"), "");
}

TEST_F(Survey, ExcludedValueIsReadBeforeTheFirstUser) {
  write_bytes("bbs/USERS.DAT", user("Oakdale", "919", 0, 1));
  try {
    run_survey("bbs/", "1E999", region_table_1996());
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(),
                 "MARVOL.CFG line 4 (excluded value): value too large for a double-precision "
                 "number");
  }
  // The tally file is already opened and emptied when the excluded value fails, but no user has
  // reached it.
  EXPECT_EQ(read_bytes("CITY.DAT"), "");
}

TEST_F(Survey, MissingUsersDirectoryFailsBeforeTheTallyFileIsCreated) {
  EXPECT_THROW(run_survey("nowhere/", "0", region_table_1996()), Failure);
  EXPECT_FALSE(std::filesystem::exists("CITY.DAT"));
}

}  // namespace
}  // namespace marvol::survey
