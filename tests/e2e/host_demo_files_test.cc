// marvol on the files make-users writes for the hosts of today: every counted user and figure
// that make-users made reaches the exports exactly, past 16 bits, whatever the host.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "host_users.h"
#include "hosts/enigma_database.h"
#include "options.h"

namespace marvol::e2e {
namespace {

// Holds one side of the comparison: the test fills one Sums from the generator's callbacks and
// csv_sums fills another from the export. The members are 64 bits wide so that the test's own
// adding can't wrap where it looks for a program that does. The defaulted equality takes in each
// member, so a figure added here must also be summed in both places.
struct Sums {
  std::int64_t users = 0, calls = 0, messages = 0, uploads = 0, downloads = 0;
  bool operator==(const Sums&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when EXPECT_EQ fails; without it
// a mismatch would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const Sums& sums) {
  return out << sums.users << " users, " << sums.calls << " calls, " << sums.messages
             << " messages, " << sums.uploads << " uploads, " << sums.downloads << " downloads";
}

// The sums of the CSV export's towns, read back column by column.
Sums csv_sums(const std::string& csv) {
  Sums sums;
  std::stringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    // The five figures are the five fields before the run's time, and hold no comma.
    std::vector<std::int64_t> figures;
    // Working from the right keeps a comma inside an earlier field, such as a quoted town name,
    // from shifting the figures. For the row "A, B",3,40,5,6,7,T the search starts at the comma
    // before T and yields 7, 6, 5, 40 and 3; inserting each at the front restores the order 3, 40,
    // 5, 6, 7. A blank line would make std::stoll throw and so fail the test.
    std::size_t end = line.rfind(',');
    for (int i = 0; i < 5; ++i) {
      const std::size_t comma = line.rfind(',', end - 1);
      figures.insert(figures.begin(), std::stoll(line.substr(comma + 1, end - comma - 1)));
      end = comma;
    }
    sums.users += figures[0];
    sums.calls += figures[1];
    sums.messages += figures[2];
    sums.uploads += figures[3];
    sums.downloads += figures[4];
  }
  return sums;
}

struct HostCase {
  const char* name;
  tools::HostKind host;
  bool user_dat;
  const char* file;
  const char* mystic_records = nullptr;  // declarations both programs lay users.dat out by
};

// A later Mystic's RecUser: every field moved, the City longer, DLs still 16 bits.
constexpr const char* kMovedUser =
    "Type RecUser = Record Serial : Int64; Flags : LongInt; City : String[40];\n"
    "  HomePhone, DataPhone : String[15]; Security : SmallInt; LastOn, Calls : LongInt;\n"
    "  DLs : Word; ULs, Posts : LongInt; Spare : Array[1..200] of Byte; End;\n";

class HostDemoFile : public testing::TestWithParam<HostCase> {};

TEST_P(HostDemoFile, EveryCountedUserAndFigureReachesTheExport) {
  const HostCase& c = GetParam();
  if (c.host == tools::HostKind::kEnigma && !survey::enigma_readable()) {
    GTEST_SKIP() << "make-users was built without SQLite";
  }
  tools::Options options;
  options.users = 4000;
  options.towns = 200;
  options.seed = 11;
  options.excluded = 20;
  options.host = c.host;
  options.user_dat = c.user_dat;
  options.area_codes = survey::AreaCodeTable::kCurrent;
  // What make-users made, as the host counts it: its callers, screened by level where the host
  // has levels.
  Sums expected;
  tools::generate_host_users(options, [&](const tools::HostUser& user) {
    using Status = tools::HostUser::Status;
    const bool caller = user.status == Status::kActive || user.status == Status::kLocked;
    if (!caller) return;
    if (c.host != tools::HostKind::kEnigma && user.level == options.excluded) return;
    ++expected.users;
    expected.calls += user.calls;
    expected.messages += user.messages;
    expected.uploads += user.uploads;
    // Mystic 1.10 keeps downloads in 16 bits, wrapping them.
    expected.downloads +=
        c.host == tools::HostKind::kMystic ? user.downloads % 65536 : user.downloads;
  });
  ASSERT_GT(expected.calls, 32767 * 4);

  ScratchDirectory dir;
  std::vector<std::string> make = {"--host",     std::string(survey::host_of(c.host).name),
                                   "--users",    "4000",
                                   "--towns",    "200",
                                   "--seed",     "11",
                                   "--excluded", "20",
                                   "--output",   c.file};
  if (c.user_dat) make.push_back("--user-dat");
  if (c.mystic_records != nullptr) {
    write_file(dir / "records.112", c.mystic_records);
    make.insert(make.end(), {"--mystic-records", "records.112"});
  }
  const RunResult made = run_program(make_users_program(), make, dir.path());
  ASSERT_EQ(made.exit_status, 0) << made.err;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "20"));
  std::vector<std::string> arguments = {"--host", std::string(survey::host_of(c.host).name),
                                        "--export", "towns.csv"};
  // No Mystic install around the file to say its version: the sysop says it, or names the
  // declarations.
  if (c.mystic_records != nullptr) {
    arguments.insert(arguments.end(), {"--mystic-records", "records.112"});
  } else if (c.host == tools::HostKind::kMystic) {
    arguments.insert(arguments.end(), {"--mystic-version", "1.10"});
  }
  const RunResult run = run_program(marvol_program(), arguments, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(csv_sums(read_file(dir / "towns.csv")), expected);
  EXPECT_NE(run.out.find(" " + std::to_string(expected.users) + " counted"), std::string::npos)
      << run.out;
  // make-users says what it wrote as marvol reads it: the users of the file (ENiGMA½ keeps no
  // row of a deleted user) and the callers among them.
  const std::string wrote = "make-users: wrote ";
  ASSERT_EQ(made.out.rfind(wrote, 0), 0u) << made.out;
  const std::string written =
      made.out.substr(wrote.size(), made.out.find(' ', wrote.size()) - wrote.size());
  EXPECT_EQ(written == "4000", c.host != tools::HostKind::kEnigma) << made.out;
  EXPECT_NE(run.out.find(" " + written + " users read"), std::string::npos) << run.out;
  EXPECT_NE(made.out.find(": " + std::to_string(expected.users) + " callers marvol counts"),
            std::string::npos)
      << made.out;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, HostDemoFile,
    testing::Values(HostCase{"SynchronetTab", tools::HostKind::kSynchronet, false, "user.tab"},
                    HostCase{"SynchronetDat", tools::HostKind::kSynchronet, true, "user.dat"},
                    HostCase{"Wwiv", tools::HostKind::kWwiv, false, "user.lst"},
                    HostCase{"Enigma", tools::HostKind::kEnigma, false, "user.sqlite3"},
                    HostCase{"Mystic", tools::HostKind::kMystic, false, "users.dat"},
                    HostCase{"MysticByDeclarations", tools::HostKind::kMystic, false, "users.dat",
                             kMovedUser}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace marvol::e2e
