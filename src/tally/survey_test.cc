/*
 * Runs the whole survey on users files built byte by byte, then checks the summary, the warnings
 * and the tally file left in the current directory. A typical test writes a users file under bbs/,
 * calls run_survey() and reads CITY.DAT back, so the directory the fixture enters is state shared
 * by the helpers and the survey. The larger tests collect the expected warnings while they plant
 * bad fields, then repeat the run with several thread counts and compare each with a reference
 * run. The failure tests check what the tally file holds once the survey has stopped.
 */
#include "tally/survey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "hosts/native_record_layout.h"
#include "hosts/testing/host_files.h"
#include "hosts/wwiv.h"
#include "platform/failure.h"
#include "platform/testing/scratch.h"
#include "tally/tally_record.h"

namespace marvol::survey {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

// The record starts as NULs and each replace() overwrites as many bytes as it puts in, so the
// length stays kUserRecordLength. Only the first byte of each number is set, so screening and
// calls must lie in 0 to 127. Every user gets one message, which makes a town's messages equal its
// users.
std::string user(const std::string& city, const std::string& telephone, std::int16_t screening,
                 std::int16_t calls) {
  std::string record(kUserRecordLength, '\0');
  record.replace(kCityOffset, city.size(), city);
  record.replace(kTelephoneOffset, telephone.size(), telephone);
  record[kScreeningOffset] = static_cast<char>(screening);
  record[kUserCallsOffset] = static_cast<char>(calls);
  record[kUserMessagesOffset] = 1;
  return record;
}

// Records are numbered from 1 for the decoder, hence size() + 1 before the push. Bytes after the
// last whole record are ignored, so a test that cares about the exact length has to look at the
// file itself.
std::vector<TallyRecord> tally_records() {
  const std::string file = read_bytes("CITY.DAT");
  std::vector<TallyRecord> records;
  for (std::size_t at = 0; at + kTallyRecordLength <= file.size(); at += kTallyRecordLength) {
    records.push_back(decode_tally_record(
        std::span<const char, kTallyRecordLength>(file.data() + at, kTallyRecordLength), "CITY.DAT",
        records.size() + 1));
  }
  return records;
}

SurveyInputs inputs(double excluded, std::size_t threads = 2) {
  SurveyInputs given;
  given.users_directory = "bbs/";
  given.excluded_value = excluded;
  given.threads = threads;
  return given;
}

// The non-empty failure text marks the excluded value as not taken. It is also the text that the
// survey's Failure must carry.
SurveyInputs failing_excluded_value() {
  SurveyInputs given;
  given.users_directory = "bbs/";
  given.excluded_value_failure = "bad value";
  return given;
}

// CITY.DAT and bbs/ are relative names, so each test moves into a directory of its own. The
// current directory belongs to the whole process, so two of these tests cannot run at once in one
// process. The destructor moves back before dir_ is destroyed, so that directory is no longer the
// current one by then.
class Survey : public ::testing::Test {
 protected:
  Survey() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
    std::filesystem::create_directory("bbs");
  }
  ~Survey() override { std::filesystem::current_path(previous_); }

  ScratchDirectory dir_;
  std::filesystem::path previous_;
};

TEST_F(Survey, TalliesCountedUsersByTownAndRegion) {
  // The second user has the excluded value 10 and is screened. The first and fifth share Oakdale,
  // NC (3 + 6 = 9 calls). The third and seventh match no area code and share Oakdale without a
  // region (4 + 8 = 12). The fourth and sixth each make a place of their own. The last 1023 bytes
  // are less than a record and must not count as an eighth user.
  write_bytes("bbs/USERS.DAT", user("Oakdale", "919-555-0100", 0, 3) +
                                   user("Skipped", "919-555-0100", 10, 50) +
                                   user("Oakdale", "(919) 555-0100", 0, 4) +  // no match
                                   user("", "704 555 0100", 0, 5) +           // no match
                                   user("Oakdale", "704-555-0100", 0, 6) +
                                   user("Oakdale", "212-555-0100", 0, 7) +  // NY
                                   user("Oakdale", "800-555-0100", 0, 8) +  // no match
                                   std::string(1023, 'x'));
  const SurveySummary summary = run_survey(inputs(10));
  EXPECT_EQ(summary.users_read, 7u);
  EXPECT_EQ(summary.users_counted, 6u);
  EXPECT_EQ(summary.towns, 4u);
  const std::vector<TallyRecord> records = tally_records();
  ASSERT_EQ(records.size(), 4u);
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
  // Area code 720 has no region in the 1996 table, so Denver splits into two records there. In the
  // current table 720 and 303 are both CO and the two users share one record.
  const struct {
    AreaCodeTable table;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {AreaCodeTable::k1996, {{"Denver", ""}, {"Denver", "CO"}, {"Halifax", "Nova Scotia"}}},
      {AreaCodeTable::kCurrent, {{"Denver", "CO"}, {"Halifax", "Nova Scotia/PEI"}}},
  };
  // Both runs write the same CITY.DAT. This works because each survey empties the file before it
  // tallies.
  for (const auto& c : cases) {
    SurveyInputs given = inputs(1);
    given.area_codes = c.table;
    run_survey(given);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const TallyRecord& record : tally_records())
      pairs.emplace_back(record.town, record.region);
    EXPECT_EQ(pairs, c.pairs);
  }
}

TEST_F(Survey, NoUsersLeavesAnEmptyTallyFileAndNeverReadsTheExcludedValue) {
  // One byte short of the shortest length that could hold a user, so the file has no first record
  // to screen and the failure text must not be thrown.
  write_bytes("bbs/USERS.DAT", std::string(1023, '\0'));
  // One old record of 128 bytes, so that the empty file at the end shows it was emptied and not
  // merely left uncreated.
  write_bytes("CITY.DAT", user("Stale", "", 0, 1).substr(0, 128));
  run_survey(failing_excluded_value());
  EXPECT_EQ(read_bytes("CITY.DAT"), "");
}

// One user is enough to make the survey need the excluded value. The tally file has been opened by
// then and no user has been tallied, so it is left empty.
TEST_F(Survey, ExcludedValueIsTakenBeforeTheFirstUser) {
  write_bytes("bbs/USERS.DAT", user("Oakdale", "919", 0, 1));
  try {
    run_survey(failing_excluded_value());
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "bad value");
  }
  EXPECT_EQ(read_bytes("CITY.DAT"), "");
}

// The users file has to be opened before the tally file, or a mistyped directory would cost the
// user the tally of an earlier run.
TEST_F(Survey, MissingUsersDirectoryFailsBeforeTheTallyFileIsCreated) {
  SurveyInputs nowhere;
  nowhere.users_directory = "nowhere/";
  EXPECT_THROW(run_survey(nowhere), Failure);
  EXPECT_FALSE(std::filesystem::exists("CITY.DAT"));
}

// Users over many chunks of reading, in 40 towns of five regions, some skipped, one of every
// few with a telephone field in another shape.
std::string many_users(int count, unsigned seed) {
  const char* telephones[] = {"919-555-0100", "(212) 555-0100", "303 555 0100", "704.5", ""};
  std::mt19937 random(seed);
  std::string users;
  for (int i = 0; i < count; ++i) {
    const std::string town = "Town " + std::to_string(random() % 40);
    // About one user in nine gets screening 1, which is the value excluded by inputs(1). Calls may
    // be 0, and such users are still counted.
    users += user(town, telephones[random() % 5], static_cast<std::int16_t>(random() % 9 == 0),
                  static_cast<std::int16_t>(random() % 5));
  }
  return users;
}

// record counts from 1, as in the warnings, so record 1 starts at byte 0. As many bytes are
// replaced as are put in, so the later records do not shift.
void put(std::string& users, std::uint64_t record, std::size_t offset, const std::string& bytes) {
  users.replace((record - 1) * kUserRecordLength + offset, bytes.size(), bytes);
}

// However many threads read, the tally file is the same, and so are the warnings about records
// whose fields cannot be taken as they stand: in record order, the first ten in full. 0 readers:
// the calling thread reads, as when no thread can be started.
TEST_F(Survey, AnyNumberOfReadersGivesTheSameTallyFileAndWarnings) {
  // Five chunks of reading, so that five readers each have one.
  std::string users = many_users(9000, 11);
  // Texts and reasons belong together by index: record n takes both at n % 6, so record 157 takes
  // index 1, "99999%", which is too large for 16 bits. A new text needs its reason at the same
  // place.
  const char* const telephones[] = {"1.5%", "99999%", "3e2%", "1e9&", "1e309", "&H1FFFFFFFF"};
  const char* const reasons[] = {
      "number before \"%\" is not a whole number from -32768 to 32767",
      "number before \"%\" is not a whole number from -32768 to 32767",
      "number before \"%\" is not a whole number from -32768 to 32767",
      "number before \"&\" is not a whole number from -2147483648 to 2147483647",
      "value too large for a double-precision number",
      "\"&\" number wider than 32 bits"};
  // More than ten telephone fields in each chunk, a city field without its NUL in some, and
  // one user who would take a town's downloads past 16 bits.
  std::vector<std::string> warnings;
  std::uint64_t screened = 0;
  for (std::uint64_t n = 1; n <= 9000; ++n) {
    // A screened user's other fields cause no warning, so the bad bytes are put in regardless but
    // a warning is expected only for the rest.
    const bool is_screened = users[(n - 1) * kUserRecordLength + kScreeningOffset] == 1;
    screened += is_screened ? 1 : 0;
    if (n % 150 == 7) {
      // The NULs wipe what is left of the old telephone number, which may be longer than the new
      // text.
      put(users, n, kTelephoneOffset, std::string(telephones[n % 6]) + std::string(20, '\0'));
      if (!is_screened) {
        warnings.push_back("bbs/USERS.DAT record " + std::to_string(n) + ": telephone field: " +
                           reasons[n % 6] + "; area code 0 taken, so no region");
      }
    }
    // Records 7, 3007 and 6007 meet both conditions. Their telephone warning is expected first, so
    // this step has to follow the telephone step.
    if (n % 1000 == 7) {
      put(users, n, kCityOffset, std::string(31, 'C'));
      if (!is_screened) {
        warnings.push_back("bbs/USERS.DAT record " + std::to_string(n) +
                           ": city field has no end (31 bytes without a NUL); its first 30 taken "
                           "as the town");
      }
    }
  }
  put(users, 8500, 0, user("Left Out", "919-555-0100", 0, 1));
  // 0x9C40 is 40000, stored least significant byte first. The length 4 is needed because a plain
  // literal would end at its first NUL.
  put(users, 8500, kUserDownloadsOffset, std::string("\x40\x9c\0\0", 4));  // 40000
  // Put last although telephone warnings for records 8557 to 8857 stand before it in the list.
  // That does no harm, since only the first ten are compared in order and the rest only by their
  // number.
  warnings.push_back(
      "bbs/USERS.DAT record 8500: left out of the tally: downloads count 0 + 40000 leaves "
      "-9999..32767 for Left Out, NC");
  write_bytes("bbs/USERS.DAT", users);

  const SurveySummary reference = run_survey(inputs(1, 0));
  const std::string expected = read_bytes("CITY.DAT");
  EXPECT_EQ(reference.record_warnings.total(), warnings.size());
  // The total has to be compared before this line cuts the list to the ten that are kept whole.
  warnings.resize(RecordWarnings::kShown);
  EXPECT_EQ(reference.record_warnings.shown(), warnings);
  EXPECT_EQ(reference.users_left_out, 1u);
  std::uint64_t tallied = 0;
  for (const TallyRecord& record : tally_records()) {
    tallied += static_cast<std::uint64_t>(record.counts.users);
    EXPECT_NE(record.town, "Left Out");
  }
  EXPECT_EQ(tallied, reference.users_counted);
  // Each of the 9000 users is tallied, left out or screened, so the three numbers must add up with
  // none lost or counted twice.
  EXPECT_EQ(reference.users_counted + reference.users_left_out + screened, 9000u);

  for (const std::size_t readers : {1u, 2u, 5u}) {
    SCOPED_TRACE(readers);
    // Without this, a run that wrote nothing would still find the right file left by the run
    // before it.
    write_bytes("CITY.DAT", "left by an earlier run");
    const SurveySummary summary = run_survey(inputs(1, readers));
    EXPECT_TRUE(read_bytes("CITY.DAT") == expected);  // not printed: 3 KiB of binary
    EXPECT_EQ(summary.record_warnings.shown(), reference.record_warnings.shown());
    EXPECT_EQ(summary.record_warnings.total(), reference.record_warnings.total());
    EXPECT_EQ(summary.users_counted, reference.users_counted);
  }
}

// Users left out of the tally are warned of in record order among the notes about fields,
// whichever thread tallied their towns: before the first note, in the same record as a note
// (after it), and late in the file, the same with any number of threads.
TEST_F(Survey, LeftOutUsersAreWarnedOfInRecordOrderWhateverTheThreads) {
  std::string users = many_users(9000, 5);
  std::vector<std::string> expected;
  // The whole record is replaced by an unscreened user, so the note cannot be lost to the excluded
  // value. Expected warnings are added in the order of the calls, so the calls below must go up in
  // record number.
  const auto telephone_note = [&](std::uint64_t n) {
    put(users, n, 0, user("Town 1", "1.5%", 0, 1));
    expected.push_back("bbs/USERS.DAT record " + std::to_string(n) +
                       ": telephone field: number before \"%\" is not a whole number from "
                       "-32768 to 32767; area code 0 taken, so no region");
  };
  const auto left_out = [&](std::uint64_t n, const std::string& town, bool noted) {
    if (noted) {
      telephone_note(n);
      // The NULs after the town wipe the end of the longer "Town 1", which would otherwise turn
      // Birch into "Birch1". Area code 0 gives no region, so the reason for such a user names the
      // town alone.
      put(users, n, kCityOffset, town + std::string(4, '\0'));
    } else {
      put(users, n, 0, user(town, "919-555-0100", 0, 1));
    }
    put(users, n, kUserDownloadsOffset, std::string("\x40\x9c\0\0", 4));  // 40000
    expected.push_back("bbs/USERS.DAT record " + std::to_string(n) +
                       ": left out of the tally: downloads count 0 + 40000 leaves -9999..32767 "
                       "for " +
                       town + (noted ? "" : ", NC"));
  };
  left_out(2, "Ash", false);
  telephone_note(5);
  left_out(7, "Birch", true);
  // Seven notes, for records 20 to 38. With the four warnings before them, the tenth and last one
  // shown is that of record 35, so the later left-out users only show in the total of 14.
  for (std::uint64_t n = 20; n < 40; n += 3) telephone_note(n);
  left_out(3000, "Cedar", false);
  left_out(4100, "Dogwood", false);
  left_out(8999, "Elm", false);
  write_bytes("bbs/USERS.DAT", users);

  std::string reference;
  for (const std::size_t threads : {1u, 2u, 5u}) {
    SCOPED_TRACE(threads);
    const SurveySummary summary = run_survey(inputs(1, threads));
    EXPECT_EQ(summary.users_left_out, 5u);
    EXPECT_EQ(summary.record_warnings.total(), expected.size());
    EXPECT_EQ(
        summary.record_warnings.shown(),
        std::vector<std::string>(expected.begin(), expected.begin() + RecordWarnings::kShown));
    // The run with one thread must stay first in the list, since the others are compared with its
    // file.
    if (threads == 1) reference = read_bytes("CITY.DAT");
    EXPECT_TRUE(read_bytes("CITY.DAT") == reference);  // not printed: binary
  }
  // 40000 downloads do not fit even an empty town, so these five towns must have no record at all.
  for (const TallyRecord& record : tally_records()) {
    for (const char* town : {"Ash", "Birch", "Cedar", "Dogwood", "Elm"}) {
      EXPECT_NE(record.town, town);
    }
  }
}

// A record that cannot be read stops the survey with its reason, whatever the threads, and the
// tally file then holds exactly the users before it: those of the chunks after it that other
// threads had read are not tallied.
TEST_F(Survey, ARecordThatCannotBeReadStopsItAfterTheUsersBeforeIt) {
  std::string records(kWwivRecordLength, '\0');  // record 0, no user
  constexpr std::uint64_t kBroken = 5000;
  std::uint64_t before = 0;
  for (std::uint64_t n = 1; n <= 9000; ++n) {
    std::string record(kWwivRecordLength, '\0');
    // Every user has level 10 while the run excludes 0, so nobody is screened and the tally must
    // hold all 4999 users before the broken record.
    encode_wwiv_record({.city = "Town " + std::to_string(n % 70), .state = "NC", .level = 10},
                       record.data());
    // No NUL: it cannot be read.
    if (n == kBroken) record.replace(wwiv::kCityOffset, wwiv::kCityLength, wwiv::kCityLength, 'x');
    if (n < kBroken) ++before;
    records += record;
  }
  write_bytes("bbs/user.lst", records);
  std::string reference;
  for (const std::size_t threads : {1u, 5u}) {
    SCOPED_TRACE(threads);
    SurveyInputs given = inputs(0, threads);
    given.host = &host_of(HostKind::kWwiv);
    try {
      run_survey(given);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      // Unlike the native host, where a city without a NUL is cut and warned of, this one makes
      // the survey fail. The number must be that of the first broken record, whichever thread read
      // it.
      EXPECT_EQ(std::string(failure.what()),
                "bbs/user.lst record 5000: city field (offset 116) has no end (31 bytes without a "
                "NUL)");
    }
    if (threads == 1) reference = read_bytes("CITY.DAT");
    EXPECT_TRUE(read_bytes("CITY.DAT") == reference);
    std::int64_t tallied = 0;
    for (const TallyRecord& record : tally_records()) tallied += record.counts.users;
    // The failure leaves run_survey() by an exception, so these users reach the file through the
    // destructor of the tally file.
    EXPECT_EQ(tallied, static_cast<std::int64_t>(before));
  }
}

}  // namespace
}  // namespace marvol::survey
