// The caller survey from the built program: which users count, how they are tallied into
// "CITY.DAT", and what a failure during the survey leaves behind.
#include <gtest/gtest.h>
#include <algorithm>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOldBulletin = "an earlier bulletin\r\n";

struct Tally {
  std::string town;
  std::string region;
  int users = 0;
  int calls = 0;
  int downloads = 0;
  int uploads = 0;
  int messages = 0;
  bool operator==(const Tally&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tally& t) {
  return out << "{" << t.town << "|" << t.region << " " << t.users << " " << t.calls << " "
             << t.downloads << " " << t.uploads << " " << t.messages << "}";
}

int count_at(const std::string& record, std::size_t offset) {
  const auto low = static_cast<unsigned char>(record[offset]);
  const auto high = static_cast<unsigned char>(record[offset + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

// The records of a tally file; a file that is not whole records fails the test.
std::vector<Tally> tally_file(const fs::path& path) {
  const std::string bytes = read_file(path);
  EXPECT_EQ(bytes.size() % 128, 0u) << "CITY.DAT is " << bytes.size() << " bytes";
  std::vector<Tally> records;
  for (std::size_t at = 0; at + 128 <= bytes.size(); at += 128) {
    const std::string record = bytes.substr(at, 128);
    records.push_back({record.substr(0, record.find('\0')),
                       record.substr(33, record.find('\0', 33) - 33), count_at(record, 74),
                       count_at(record, 76), count_at(record, 78), count_at(record, 80),
                       count_at(record, 82)});
  }
  return records;
}

UserFields user(const std::string& city, const std::string& telephone, std::int16_t calls = 1,
                std::int32_t downloads = 0, std::int16_t screening = 10) {
  UserFields fields;
  fields.city = city;
  fields.telephone = telephone;
  fields.calls = calls;
  fields.downloads = downloads;
  fields.uploads = 2;
  fields.messages = 3;
  fields.screening = screening;
  return fields;
}

// A scratch directory with a users directory "bbs/", a configuration and an earlier bulletin.
// With stop_after_survey, a directory stands where the first list file goes, so the run fails
// right after the survey and leaves "CITY.DAT" to be looked at.
struct SurveyDirectory {
  SurveyDirectory(const std::string& users_bytes, const std::string& excluded,
                  bool stop_after_survey) {
    fs::create_directory(dir / "bbs");
    write_file(dir / "bbs" / "USERS.DAT", users_bytes);
    write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", excluded));
    write_file(dir / "TOWNS.BBS", kOldBulletin);
    if (stop_after_survey) fs::create_directory(dir / "CITY1.DAT");
  }
  ScratchDirectory dir;
};

TEST(Survey, TalliesCountedUsersByTownAndRegion) {
  const std::string users =
      users_file({user("Oakdale", "919-555-0100", 12, 6), user("Skipped", "919-555-0100", 50, 0, 5),
                  user("Oakdale", "(919) 555-0100", 4), user("", "704-555-0100", 5),
                  user("OAKDALE", "919-555-0100", 6), user("Oakdale ", "919-555-0100", 7),
                  user("Oakdale", "919 555 0100", 8), user("Oakdale", "910.555.0100", 9),
                  user("Oakdale", "704.00001", 10, -3)}) +
      std::string(1023, 'x');
  SurveyDirectory setup(users, "5.0", true);
  const RunResult run = run_marvol(setup.dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("CITY1.DAT"), std::string::npos) << run.err;
  const std::vector<Tally> expected = {
      {"Oakdale", "NC", 2, 22, 3, 4, 6},  // 919 and 704.00001, which is 704 in single precision
      {"Oakdale", "", 3, 21, 0, 6, 9},    // (919) reads 0, 9195550100 and 910.555 match no row
      {"", "NC", 1, 5, 0, 2, 3},
      {"OAKDALE", "NC", 1, 6, 0, 2, 3},
      {"Oakdale ", "NC", 1, 7, 0, 2, 3}};
  EXPECT_EQ(tally_file(setup.dir / "CITY.DAT"), expected);
  EXPECT_EQ(read_file(setup.dir / "TOWNS.BBS"), kOldBulletin);
}

TEST(Survey, FileOf2047BytesHoldsOneUser) {
  SurveyDirectory setup(users_file({user("Oakdale", "919-555-0100")}) + std::string(1023, '\xff'),
                        "0", true);
  run_marvol(setup.dir.path());
  EXPECT_EQ(tally_file(setup.dir / "CITY.DAT"),
            (std::vector<Tally>{{"Oakdale", "NC", 1, 1, 0, 2, 3}}));
}

TEST(Survey, TallyFileOfAnEarlierFailedRunIsNotCountedAgain) {
  SurveyDirectory setup(users_file({user("Oakdale", "919-555-0100")}), "0", true);
  // An earlier run that failed left Oakdale's five users and a part record behind.
  std::string stale = "Oakdale" + std::string(26, '\0') + "NC" + std::string(39, '\0');
  stale += std::string("\x05\x00\x05\x00", 4) + std::string(50, '\0') + "part";
  write_file(setup.dir / "CITY.DAT", stale);
  run_marvol(setup.dir.path());
  EXPECT_EQ(tally_file(setup.dir / "CITY.DAT"),
            (std::vector<Tally>{{"Oakdale", "NC", 1, 1, 0, 2, 3}}));

  // And a whole run with the stale file ends normally and leaves no work file.
  fs::remove(setup.dir / "CITY1.DAT");
  write_file(setup.dir / "CITY.DAT", stale);
  const RunResult run = run_marvol(setup.dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_FALSE(fs::exists(setup.dir / "CITY.DAT"));
  const std::string bulletin = read_file(setup.dir / "TOWNS.BBS");
  EXPECT_NE(bulletin.find("Oakdale, NC"), std::string::npos);
}

// Enough users for the file to be read in many pieces and windows: the tally must come out as
// one user after the other in record order would give it, and a bad record far into the file
// must leave exactly the users before it.
TEST(Survey, LargeFileTalliesInRecordOrderAndStopsAtItsBadRecord) {
  constexpr int kUsers = 10'000;
  const char* const towns[] = {"Oakdale", "Elm", "Gulfport", "Brandon", "Ashby", "Cole", "Dover"};
  const char* const telephones[] = {"919-555-0100", "212-555-0100", "228-555-0100"};
  for (const int bad_record : {0, 9'001}) {
    SCOPED_TRACE(bad_record);
    std::vector<UserFields> users;
    std::vector<Tally> expected;
    for (int n = 1; n <= kUsers; ++n) {
      // Every 600th user comes from a town of his own, so that the record order shows the
      // order in which the pieces of the file were tallied.
      const std::string town =
          n % 600 == 0 ? "T" + std::to_string(n) : towns[(n * 7 + n / 100) % 7];
      const std::string telephone = telephones[n % 3];
      const auto calls = static_cast<std::int16_t>(n % 5);
      const std::int16_t screening = n % 13 == 0 ? 5 : 10;
      users.push_back(
          user(n == bad_record ? std::string(31, 'x') : town, telephone, calls, n % 4, screening));
      if (bad_record != 0 && n >= bad_record) continue;
      if (screening == 5) continue;
      // 228 is in no row of the region table.
      const std::string region = telephone[0] == '9' ? "NC" : telephone[1] == '1' ? "NY" : "";
      auto found = std::find_if(expected.begin(), expected.end(), [&](const Tally& t) {
        return t.town == town && t.region == region;
      });
      if (found == expected.end()) {
        expected.push_back({town, region, 0, 0, 0, 0, 0});
        found = expected.end() - 1;
      }
      found->users += 1;
      found->calls += calls;
      found->downloads += n % 4;
      found->uploads += 2;
      found->messages += 3;
    }
    SurveyDirectory setup(users_file(users), "5", true);
    const RunResult run = run_marvol(setup.dir.path());
    EXPECT_EQ(run.exit_status, 1);
    const std::string reason = bad_record == 0 ? "CITY1.DAT" : "USERS.DAT record 9001: city field";
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    EXPECT_EQ(tally_file(setup.dir / "CITY.DAT"), expected);
  }
}

struct SurveyFailure {
  const char* name;
  std::vector<UserFields> users;
  std::string excluded;
  const char* reason;
  std::vector<Tally> left;  // what "CITY.DAT" holds after the failure
};

class SurveyFailureTest : public testing::TestWithParam<SurveyFailure> {};

TEST_P(SurveyFailureTest, ErrorExitLeavesTheUsersBeforeTheFailingOne) {
  const SurveyFailure& c = GetParam();
  SurveyDirectory setup(users_file(c.users), c.excluded, false);
  const RunResult run = run_marvol(setup.dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  EXPECT_EQ(tally_file(setup.dir / "CITY.DAT"), c.left);
  EXPECT_EQ(read_file(setup.dir / "TOWNS.BBS"), kOldBulletin);
  EXPECT_FALSE(fs::exists(setup.dir / "CITY1.DAT"));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SurveyFailureTest,
    testing::Values(SurveyFailure{"CityWithoutNul",
                                  {user("Oakdale", "919-555-0100"), user("Elm", "212-555-0100"),
                                   user(std::string(31, 'C'), "919-555-0100"), user("Ash", "919")},
                                  "0",
                                  "marvol: bbs/USERS.DAT record 3: city field has no end",
                                  {{"Oakdale", "NC", 1, 1, 0, 2, 3}, {"Elm", "NY", 1, 1, 0, 2, 3}}},
                    SurveyFailure{
                        "CallsOverflow",
                        {user("Oakdale", "919-555-0100", 32760), user("Elm", "212"),
                         user("Oakdale", "919-555-0100", 8)},
                        "0",
                        "CITY.DAT record 1: calls count 32760 + 8 leaves -32768..32767",
                        {{"Oakdale", "NC", 1, 32760, 0, 2, 3}, {"Elm", "NY", 1, 1, 0, 2, 3}}},
                    SurveyFailure{"NewTownWithDownloadsOutOfRange",
                                  {user("Oakdale", "919", 1, -30000),
                                   user("Oakdale", "919", 1, 40000), user("Elm", "919", 1, 40000)},
                                  "0",
                                  "CITY.DAT record 2: new downloads count 40000",
                                  {{"Oakdale", "NC", 2, 2, 10000, 4, 6}}},
                    SurveyFailure{"TelephoneOfASkippedUser",
                                  {user("Oakdale", "919"), user("Elm", "99999%", 1, 0, 7)},
                                  "7",
                                  "bbs/USERS.DAT record 2: telephone field: number before \"%\"",
                                  {{"Oakdale", "NC", 1, 1, 0, 2, 3}}},
                    SurveyFailure{"ExcludedValueTooLarge",
                                  {user("Oakdale", "919")},
                                  "1D400",
                                  "MARVOL.CFG line 4 (excluded value): value too large",
                                  {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Survey, MissingUsersDirectoryFailsBeforeAnyWorkFile) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("nowhere/", "TOWNS", "0"));
  const RunResult run = run_marvol(dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_NE(run.err.find("users directory nowhere/ does not exist"), std::string::npos) << run.err;
  EXPECT_EQ(directory_entries(dir.path()), (std::vector<std::string>{"MARVOL.CFG"}));
}

// A users file that cannot be examined (here a loop of links) is not a missing one: counting no
// user would replace the bulletin with an empty one and report success.
TEST(Survey, UsersFileThatCannotBeExaminedFailsInsteadOfCountingNoUser) {
  ScratchDirectory dir;
  fs::create_directory(dir / "bbs");
  fs::create_symlink("USERS.DAT", dir / "bbs" / "USERS.DAT");
  write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", "0"));
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  const RunResult run = run_marvol(dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_NE(run.err.find("bbs/USERS.DAT: cannot examine"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), kOldBulletin);
}

}  // namespace
}  // namespace marvol::e2e
