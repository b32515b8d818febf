// The ranked list as CSV and JSON, read back by Python's own parsers.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

// Prints every row of the CSV file and of the JSON file's towns as a JSON array, ASCII only,
// then the JSON file's other members and whether every CSV row's run_time is the JSON file's.
// The CSV file is read as plain UTF-8, or with its byte-order mark when a third argument is given.
constexpr const char* kReadBack = R"(
import csv, json, sys
encoding = 'utf-8-sig' if len(sys.argv) > 3 else 'utf-8'
with open(sys.argv[1], newline='', encoding=encoding) as f:
    rows = list(csv.reader(f))
print('header', json.dumps(rows[0]))
for r in rows[1:]:
    print('csv', json.dumps([int(r[0]), r[1], r[2], r[3]] + [int(x) for x in r[4:9]]))
with open(sys.argv[2], encoding='utf-8') as f:
    data = json.load(f)
for t in data['towns']:
    print('json', json.dumps([t['rank'], t['town'], t['region'], t['region_code'], t['users'],
                              t['calls'], t['messages'], t['uploads'], t['downloads']]))
print('totals', json.dumps(data['totals'], sort_keys=True))
print('table', data['area_code_table'])
print('time', data['run_time'])
print('csv times', sorted({r[9] for r in rows[1:]} | {data['run_time']}) == [data['run_time']])
print('members', sorted(data))
)";

constexpr const char* kHeader =
    R"(header ["rank", "town", "region", "region_code", "users", "calls", "messages", "uploads", )"
    R"("downloads", "run_time"])";

UserFields user(const std::string& city, const std::string& telephone, std::int16_t calls,
                std::int32_t messages, std::int32_t uploads, std::int32_t downloads) {
  return {.city = city,
          .telephone = telephone,
          .calls = calls,
          .uploads = uploads,
          .downloads = downloads,
          .messages = messages};
}

// Tulsa with 3 users; Montreal typed in code page 437 (byte 130 for the accented letter) with 2;
// a town holding a comma and double quotes; a town holding a bell and an escape sequence, whose
// toll-free number gives no region.
std::string fixture_users() {
  std::vector<UserFields> users;
  users.push_back(user("Bell, \"The\" Cove", "902-555-0100", 7, 0, 0, 1));
  for (int n = 0; n < 3; ++n) users.push_back(user("Tulsa", "918-555-0100", 10, 1, 0, 2));
  users.push_back(
      user("Montr\x82"
           "al",
           "514-555-0100", 5, 2, 1, 0));
  users.push_back(user("Ding\x07\x1b[5mDong", "800-555-0100", 9, 0, 0, 0));
  users.push_back(
      user("Montr\x82"
           "al",
           "514-555-0199", 5, 2, 1, 0));
  return users_file(users);
}

// The rows the fixture ranks to, as the read-back prints them: the JSON's, and the CSV's, where
// a control byte is "?".
const std::vector<std::string> kRows = {
    R"([1, "Tulsa", "OK", "OK", 3, 30, 3, 0, 6])",
    R"([2, "Montr\u00e9al", "Quebec", "QC", 2, 10, 4, 2, 0])",
    R"([3, "Ding\u0007\u001b[5mDong", "", "", 1, 9, 0, 0, 0])",
    R"([4, "Bell, \"The\" Cove", "Nova Scotia", "NS", 1, 7, 0, 0, 1])",
};
const std::vector<std::string> kCsvRows = {
    kRows[0], kRows[1], R"([3, "Ding??[5mDong", "", "", 1, 9, 0, 0, 0])", kRows[3]};

// The rank and five counts of each row line of a bulletin, as "rank users calls msgs uls dls".
std::vector<std::string> bulletin_figures(const std::string& bulletin) {
  std::vector<std::string> rows;
  std::stringstream lines(bulletin);
  for (std::string line; std::getline(lines, line);) {
    const auto rank_at = line.find("@X13");
    if (rank_at == std::string::npos) continue;
    std::string figures = line.substr(rank_at + 4, 4);
    const auto counts_at = line.find("@X1B ", line.find("@X10\xB3", rank_at));
    // Users, then calls, messages, uploads and downloads each after three blanks.
    std::stringstream counts(line.substr(counts_at + 5, 5 + 4 * 8));
    for (std::string count; counts >> count;) figures += " " + count;
    rows.push_back(figures.substr(figures.find_first_not_of(' ')));
  }
  return rows;
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = find_on_path("python3");
    if (python_.empty()) GTEST_SKIP() << "python3 is not on PATH: nothing to read the files back";
    write_file(dir_ / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
    write_file(dir_ / "USERS.DAT", fixture_users());
  }

  std::vector<std::string> read_back(bool csv_has_a_mark = false) {
    std::vector<std::string> args = {"-c", kReadBack, "towns.csv", "towns.json"};
    if (csv_has_a_mark) args.push_back("marked");
    const RunResult run = run_program(python_, args, dir_.path());
    EXPECT_EQ(run.exit_status, 0) << run.err;
    std::vector<std::string> lines;
    std::stringstream out(run.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
  }

  std::string python_;
  ScratchDirectory dir_;
};

TEST_F(Export, EveryRowAndFigureReadBackEqualsTheRankedList) {
  const RunResult run =
      run_program(marvol_program(), {"--export", "towns.csv", "--export=towns.json"}, dir_.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;

  std::vector<std::string> expected = {kHeader};
  for (const std::string& row : kCsvRows) expected.push_back("csv " + row);
  for (const std::string& row : kRows) expected.push_back("json " + row);
  expected.push_back(
      R"(totals {"calls": 56, "downloads": 7, "messages": 7, "towns": 4, "uploads": 2, "users": 7})");
  expected.push_back("table 1996");
  std::vector<std::string> lines = read_back();
  ASSERT_EQ(lines.size(), expected.size() + 3);
  EXPECT_TRUE(lines[expected.size()].starts_with("time 20")) << lines[expected.size()];
  EXPECT_EQ(lines[expected.size()].size(), std::string("time 2026-12-24T03:00:00Z").size());
  EXPECT_EQ(lines[expected.size() + 1], "csv times True");
  EXPECT_EQ(lines.back(), "members ['area_code_table', 'run_time', 'totals', 'towns']");
  // No byte-order mark unless asked for.
  EXPECT_TRUE(read_file(dir_ / "towns.csv").starts_with("rank,"));
  lines.resize(expected.size());
  EXPECT_EQ(lines, expected);

  // The bulletin of the same run ranks the towns alike, with the same figures.
  EXPECT_EQ(
      bulletin_figures(read_file(dir_ / "TOWNS.BBS")),
      (std::vector<std::string>{"1 3 30 3 0 6", "2 2 10 4 2 0", "3 1 9 0 0 0", "4 1 7 0 0 1"}));
  EXPECT_EQ(directory_entries(dir_.path()),
            (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT", "towns.csv",
                                      "towns.json"}));
}

// Code page 437 is a table in the program: a run allowed only a handful of open files (no room
// for a converter's modules) writes the same files as any other.
TEST_F(Export, FewOpenFilesAllowedGiveTheSameFiles) {
  ASSERT_EQ(run_program(marvol_program(), {"--export", "towns.csv"}, dir_.path()).exit_status, 0);
  const std::string unlimited_csv = read_file(dir_ / "towns.csv");
  fs::remove(dir_ / "towns.csv");

  // Standard input, output and error, the run lock, and three files open at once while the
  // exports are written.
  StartOptions options;
#ifdef MARVOL_SANITIZED
  options.limits = {{RLIMIT_NOFILE, 7 + 1}};
#else
  options.limits = {{RLIMIT_NOFILE, 7}};
#endif
  const RunResult run =
      RunningProgram(marvol_program(), {"--export", "towns.csv", "--export", "towns.json"},
                     dir_.path(), options)
          .finish();
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // The last column, the run's start time, may have moved on by a second between the two runs.
  static const std::regex run_time(R"(,\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\r\n)");
  EXPECT_EQ(std::regex_replace(read_file(dir_ / "towns.csv"), run_time, "\r\n"),
            std::regex_replace(unlimited_csv, run_time, "\r\n"));
  EXPECT_NE(unlimited_csv.find("Z\r\n"), std::string::npos) << unlimited_csv;
  const std::vector<std::string> lines = read_back();
  for (const std::string& row : kRows) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), "json " + row), lines.end()) << row;
  }
}

// With the current table the Nova Scotia caller's row covers Prince Edward Island too; with the
// byte-order mark a reader that expects one reads the same rows.
TEST_F(Export, RegionCodesFollowTheTableAndTheMarkIsReadAsOne) {
  const RunResult run = run_program(
      marvol_program(),
      {"--area-codes", "current", "--csv-bom", "--export", "towns.csv", "--export=towns.json"},
      dir_.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(read_file(dir_ / "towns.csv")
                  .starts_with("\xEF\xBB\xBF"
                               "rank,"));
  EXPECT_TRUE(read_file(dir_ / "towns.json").starts_with("{"));
  const std::vector<std::string> lines = read_back(true);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], kHeader);
  for (const char* row :
       {R"([1, "Tulsa", "OK", "OK", 3, 30, 3, 0, 6])",
        R"([4, "Bell, \"The\" Cove", "Nova Scotia/PEI", "NS/PE", 1, 7, 0, 0, 1])"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("csv ") + row), lines.end()) << row;
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("json ") + row), lines.end())
        << row;
  }
  EXPECT_NE(std::find(lines.begin(), lines.end(), "table current"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "csv times True"), lines.end());
}

TEST_F(Export, HoldsEveryTownWhateverTheBulletinShows) {
  const RunResult run =
      run_program(marvol_program(),
                  {"--top", "2", "--export", "towns.json", "--export", "towns.csv"}, dir_.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<std::string> lines = read_back();
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), "csv " + kCsvRows[i]), lines.end())
        << kCsvRows[i];
    EXPECT_NE(std::find(lines.begin(), lines.end(), "json " + kRows[i]), lines.end()) << kRows[i];
  }
  EXPECT_EQ(bulletin_figures(read_file(dir_ / "TOWNS.BBS")).size(), 2u);
}

TEST_F(Export, NameWithAControlByteIsEscapedInTheSummary) {
  const RunResult run = run_program(marvol_program(), {"--export", "t\x1b[2J.csv"}, dir_.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir_ / "t\x1b[2J.csv"));
  EXPECT_NE(run.out.find("; towns exported to t\\x1b[2J.csv\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}

TEST_F(Export, FileThatCannotBeWrittenIsTheErrorExitAfterTheBulletin) {
  write_file(dir_ / "towns.csv", "an earlier export\r\n");
  const RunResult run = run_program(
      marvol_program(), {"--export", "towns.csv", "--export", "gone/towns.json"}, dir_.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("marvol: gone/towns.json: cannot create: directory gone does not exist"),
            std::string::npos)
      << run.err;
  // The bulletin and the exports before the failing one are complete; the work files stay.
  EXPECT_EQ(bulletin_figures(read_file(dir_ / "TOWNS.BBS")).size(), 4u);
  EXPECT_TRUE(read_file(dir_ / "towns.csv").starts_with("rank,town,region,"));
  EXPECT_TRUE(fs::exists(dir_ / "CITY.DAT"));
}

TEST_F(Export, WideCountsGiveExactSumsPastSixteenBitsAndShortFiguresInTheBulletin) {
  std::vector<UserFields> users(3, user("Tulsa", "918-555-0100", 20000, 1, 0, 150000));
  users.push_back(user("Ames", "515-555-0100", 32767, 123999, 0, 2));
  write_file(dir_ / "USERS.DAT", users_file(users));
  const RunResult run =
      run_program(marvol_program(),
                  {"--wide-counts", "--export", "towns.csv", "--export=towns.json"}, dir_.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<std::string> expected = {
      kHeader,
      R"(csv [1, "Tulsa", "OK", "OK", 3, 60000, 3, 0, 450000])",
      R"(csv [2, "Ames", "IA", "IA", 1, 32767, 123999, 0, 2])",
      R"(json [1, "Tulsa", "OK", "OK", 3, 60000, 3, 0, 450000])",
      R"(json [2, "Ames", "IA", "IA", 1, 32767, 123999, 0, 2])",
      R"(totals {"calls": 92767, "downloads": 450002, "messages": 124002, "towns": 2, "uploads": 0, "users": 4})"};
  std::vector<std::string> lines = read_back();
  ASSERT_GE(lines.size(), expected.size());
  lines.resize(expected.size());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(bulletin_figures(read_file(dir_ / "TOWNS.BBS")),
            (std::vector<std::string>{"1 3 60000 3 0 450k", "2 1 32767 123k 0 2"}));
}

}  // namespace
}  // namespace marvol::e2e
