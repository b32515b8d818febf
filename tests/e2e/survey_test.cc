// The caller survey from the built program: which users count, how they are tallied into
// "CITY.DAT", and what a failure during the survey leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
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
// one user after the other in record order would give it, a city field without its NUL far into
// the file included.
TEST(Survey, LargeFileTalliesInRecordOrder) {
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
      const std::string town = n == bad_record ? std::string(30, 'x')
                               : n % 600 == 0  ? "T" + std::to_string(n)
                                               : towns[(n * 7 + n / 100) % 7];
      const std::string telephone = telephones[n % 3];
      const auto calls = static_cast<std::int16_t>(n % 5);
      const std::int16_t screening = n % 13 == 0 ? 5 : 10;
      users.push_back(
          user(n == bad_record ? std::string(31, 'x') : town, telephone, calls, n % 4, screening));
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
    EXPECT_NE(run.err.find("CITY1.DAT"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("warning: bbs/USERS.DAT record 9001: city field") != std::string::npos,
              bad_record != 0)
        << run.err;
    EXPECT_EQ(tally_file(setup.dir / "CITY.DAT"), expected);
  }
}

// A user record that cannot be taken as it stands never stops the run: the bulletin is written,
// each such record is a warning naming it, and the exit status is 0.
struct RecordCase {
  const char* name;
  std::vector<UserFields> users;  // between a user of Oakdale, NC and one of Elm, NY
  std::string warning;            // "" for none
  std::vector<std::string> rows;  // the CSV export's rows: town, region and the five counts
  std::string summary;            // the start of the summary line
};

UserFields with(UserFields fields, const std::function<void(UserFields&)>& change) {
  change(fields);
  return fields;
}

const UserFields kElm = user("Elm", "212-555-0100", 2);

std::vector<RecordCase> record_cases() {
  const auto telephone = [](const char* name, const char* text, const char* reason) {
    return RecordCase{name,
                      {user("Ash", text, 4)},
                      std::string("bbs/USERS.DAT record 2: telephone field: ") + reason +
                          "; area code 0 taken, so no region",
                      {"Oakdale,NC,1,1,3,2,0", "Ash,,1,4,3,2,0", "Elm,NY,1,2,3,2,0"},
                      "3 users read, 3 counted, 3 towns;"};
  };
  const char* const k16 = "number before \"%\" is not a whole number from -32768 to 32767";
  const char* const k32 =
      "number before \"&\" is not a whole number from -2147483648 to 2147483647";
  return {
      telephone("TelephoneWithAFractionBeforePercent", "1.5%", k16),
      telephone("TelephoneTooLargeBeforePercent", "99999%", k16),
      telephone("TelephoneWithAnExponentBeforePercent", "3e2%", k16),
      telephone("TelephoneWithAnExponentBeforeAmpersand", "1e9&", k32),
      telephone("TelephoneTooLargeForADouble", "1e309",
                "value too large for a double-precision number"),
      telephone("TelephoneHexWiderThan32Bits", "&H1FFFFFFFF", "\"&\" number wider than 32 bits"),
      {"CityWithoutNul",
       {user(std::string(30, 'C') + "D", "919-555-0100", 4)},
       "bbs/USERS.DAT record 2: city field has no end (31 bytes without a NUL); its first 30 "
       "taken as the town",
       {"Oakdale,NC,1,1,3,2,0", std::string(30, 'C') + ",NC,1,4,3,2,0", "Elm,NY,1,2,3,2,0"},
       "3 users read, 3 counted, 3 towns;"},
      {"DownloadsOf40000",
       {user("Oakdale", "919-555-0100", 4, 40000)},
       "bbs/USERS.DAT record 2: left out of the tally: downloads count 0 + 40000 leaves "
       "-9999..32767 for Oakdale, NC",
       {"Oakdale,NC,1,1,3,2,0", "Elm,NY,1,2,3,2,0"},
       "3 users read, 2 counted, 1 left out, 2 towns;"},
      {"MessagesOf40000InANewTown",
       {with(user("Ash", "919-555-0100"), [](UserFields& u) { u.messages = 40000; })},
       "bbs/USERS.DAT record 2: left out of the tally: messages count 0 + 40000 leaves "
       "-9999..32767 for Ash, NC",
       {"Oakdale,NC,1,1,3,2,0", "Elm,NY,1,2,3,2,0"},
       "3 users read, 2 counted, 1 left out, 2 towns;"},
      {"CallsOfMinus10000InANewTown",
       {user("Ash", "919-555-0100", -10000)},
       "bbs/USERS.DAT record 2: left out of the tally: calls count 0 - 10000 leaves "
       "-9999..32767 for Ash, NC",
       {"Oakdale,NC,1,1,3,2,0", "Elm,NY,1,2,3,2,0"},
       "3 users read, 2 counted, 1 left out, 2 towns;"},
      {"ScreenedUserIsNotRead",
       {user(std::string(31, 'C'), "99999%", 50, 40000, 0)},
       "",
       {"Oakdale,NC,1,1,3,2,0", "Elm,NY,1,2,3,2,0"},
       "3 users read, 2 counted, 2 towns;"},
  };
}

class RecordCaseTest : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordCaseTest, IsAWarningAndTheBulletinIsWritten) {
  const RecordCase& c = GetParam();
  std::vector<UserFields> users = {user("Oakdale", "919-555-0100")};
  users.insert(users.end(), c.users.begin(), c.users.end());
  users.push_back(kElm);
  SurveyDirectory setup(users_file(users), "0", false);
  const RunResult run = run_program(marvol_program(), {"--export", "t.csv"}, setup.dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, c.warning.empty() ? "" : "marvol: warning: " + c.warning + "\n");
  EXPECT_NE(without_run_date(run.out).find("\n" + c.summary), std::string::npos) << run.out;
  EXPECT_NE(read_file(setup.dir / "TOWNS.BBS"), kOldBulletin);
  std::vector<std::string> rows;
  for (const std::string& row : export_rows(setup.dir / "t.csv")) {
    rows.push_back(row.substr(row.find(',') + 1));  // without the rank
  }
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> expected = c.rows;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordCaseTest, testing::ValuesIn(record_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The 32768th user of one town would take its users past 16 bits: he alone is left out.
TEST(Survey, The32768thUserOfATownIsLeftOut) {
  std::vector<UserFields> users(32768, {.city = "Oakdale", .telephone = "919-555-0100"});
  users.push_back(kElm);
  SurveyDirectory setup(users_file(users), "0", false);
  const RunResult run = run_program(marvol_program(), {"--export", "t.csv"}, setup.dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err,
            "marvol: warning: bbs/USERS.DAT record 32768: left out of the tally: users count "
            "32767 + 1 leaves -9999..32767 for Oakdale, NC\n");
  EXPECT_NE(
      without_run_date(run.out).find("\n32769 users read, 32768 counted, 1 left out, 2 towns;"),
      std::string::npos)
      << run.out;
  const std::string csv = read_file(setup.dir / "t.csv");
  EXPECT_NE(csv.find("\n1,Oakdale,NC,NC,32767,0,0,0,0,"), std::string::npos) << csv;
}

// However many records give warnings, ten are shown, in record order, and then how many more.
TEST(Survey, TenRecordWarningsAreShownAndThenHowManyMore) {
  std::vector<UserFields> users;
  for (int n = 1; n <= 25; ++n) users.push_back(user("Ash", n % 2 ? "1e309" : "919", 1, 40000));
  SurveyDirectory setup(users_file(users), "0", false);
  const RunResult run = run_marvol(setup.dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  std::vector<std::string> warnings;
  for (int n = 1; n <= 25; ++n) {
    const std::string record = "marvol: warning: bbs/USERS.DAT record " + std::to_string(n) + ": ";
    if (n % 2) {
      warnings.push_back(record + "telephone field: value too large for a double-precision " +
                         "number; area code 0 taken, so no region\n");
    }
    warnings.push_back(record + "left out of the tally: downloads count 0 + 40000 leaves " +
                       "-9999..32767 for Ash" + (n % 2 ? "" : ", NC") + "\n");
  }
  std::string expected;
  for (std::size_t i = 0; i < 10; ++i) expected += warnings[i];
  expected += "marvol: warning: and 28 more warnings about records of bbs/USERS.DAT\n";
  EXPECT_EQ(run.err, expected);
  EXPECT_NE(without_run_date(run.out).find("\n25 users read, 0 counted, 25 left out, 0 towns;"),
            std::string::npos)
      << run.out;
}

// The excluded value is the sysop's own line, not a caller's record: one that cannot be taken
// still ends the run, before any user is tallied.
TEST(Survey, ExcludedValueThatCannotBeTakenIsTheErrorExit) {
  SurveyDirectory setup(users_file({user("Oakdale", "919")}), "1D400", false);
  const RunResult run = run_marvol(setup.dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_NE(run.err.find("MARVOL.CFG line 4 (excluded value): value too large"), std::string::npos)
      << run.err;
  EXPECT_EQ(tally_file(setup.dir / "CITY.DAT"), std::vector<Tally>{});
  EXPECT_EQ(read_file(setup.dir / "TOWNS.BBS"), kOldBulletin);
}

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
