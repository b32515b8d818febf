// One row per town whatever its spelling, and a region from the board's own callers, on every
// host: the default for the other hosts, options for the native host, whose default run stays
// as it always was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "hosts/enigma_database.h"
#include "hosts/host_user.h"
#include "hosts/synchronet.h"
#include "hosts/testing/host_files.h"
#include "hosts/wwiv.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fs = std::filesystem;
namespace host_files = survey::testing;

// One caller: his location text as a host that keeps one text holds it, or his city, state and
// country fields (WWIV), or his city field and telephone (the native host).
struct Caller {
  std::string location;
  std::string city;
  std::string state;
  std::string country;
  std::string telephone;
};

// Gulfport typed four ways, and once with no region; Springfield in two states, and once with
// no region; London in Ontario, and a caller from England.
const std::vector<Caller> kCallers = {
    {"Gulfport, MS", "Gulfport", "MS", "USA", "601-555-0100"},
    {"gulfport,MS", "gulfport", "MS", "USA", "601-555-0100"},
    {"Springfield, IL", "Springfield", "IL", "USA", "217-555-0100"},
    {"GULFPORT MS", "GULFPORT", "MS", "", "601-555-0100"},
    {"Springfield, IL", "Springfield", "IL", "USA", "217-555-0100"},
    {"Springfield, MO", "Springfield", "MO", "USA", "417-555-0100"},
    {"London, ON", "London", "ON", "CAN", "519-555-0100"},
    {"Springfield, IL", "Springfield", "IL", "USA", "217-555-0100"},
    {"London, England", "London", "", "GBR", ""},
    {"Springfield, MO", "Springfield", "MO", "USA", "417-555-0100"},
    {"Gulfport, MS", "Gulfport", "MS", "USA", "601-555-0100"},
    {"London, Ontario", "London", "ON", "CAN", "519-555-0100"},
    {"Gulfport", "Gulfport", "", "", ""},
    {"Springfield", "Springfield", "", "", ""},
};

struct Host {
  const char* name;
  const char* file;
  void (*write)(const fs::path& path, const std::vector<Caller>& callers);
};

// The callers in a file of the records of file's layout, each written by the host's encoder.
std::string host_records(const survey::HostFile& file, const std::vector<Caller>& callers) {
  std::string bytes(file.leading_records * file.record_length, '\0');
  for (std::size_t i = 0; i < callers.size(); ++i) {
    std::string record(file.record_length, '\0');
    file.encode({.number = i + 1,
                 .alias = "user" + std::to_string(i + 1),
                 .location = callers[i].location,
                 .city = callers[i].city,
                 .state = callers[i].state,
                 .country = callers[i].country,
                 .level = 50,
                 .calls = 1},
                record.data());
    bytes += record;
  }
  return bytes;
}

const Host kHosts[] = {
    {"synchronet", "user.tab",
     [](const fs::path& path, const std::vector<Caller>& callers) {
       write_file(path, host_records(survey::kSynchronetHost.files[0], callers));
     }},
    {"wwiv", "user.lst",
     [](const fs::path& path, const std::vector<Caller>& callers) {
       write_file(path, host_records(survey::kWwivHost.files[0], callers));
     }},
    {"enigma", "user.sqlite3",
     [](const fs::path& path, const std::vector<Caller>& callers) {
       std::vector<host_files::EnigmaRow> rows;
       for (std::size_t i = 0; i < callers.size(); ++i) {
         rows.push_back({.id = static_cast<int>(i + 1),
                         .properties = {{"location", callers[i].location},
                                        {"login_count", "1"},
                                        {"account_status", "2"}}});
       }
       host_files::write_enigma_database(path.string(), rows);
     }},
    {"native", "USERS.DAT",
     [](const fs::path& path, const std::vector<Caller>& callers) {
       std::vector<UserFields> users;
       for (const Caller& caller : callers) {
         users.push_back({.city = caller.location, .telephone = caller.telephone, .calls = 1});
       }
       write_file(path, users_file(users));
     }},
};

bool host_available(const Host& host) {
  return std::string(host.name) != "enigma" || survey::enigma_readable();
}

struct Board {
  Board(const Host& of, const std::vector<Caller>& callers) : host(of) {
    fs::create_directory(dir / "bbs");
    host.write(dir / "bbs" / host.file, callers);
    write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", "0"));
  }
  RunResult run(std::vector<std::string> options = {}) const {
    std::vector<std::string> args = {"--host", host.name, "--export", "towns.csv"};
    args.insert(args.end(), options.begin(), options.end());
    return run_program(marvol_program(), args, dir.path());
  }
  // The exported rows, without the header: "rank,town,region,users,calls,...".
  std::vector<std::string> rows() const {
    std::vector<std::string> lines;
    std::istringstream csv(read_file(dir / "towns.csv"));
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) lines.push_back(export_row_without_code_and_time(line));
    return lines;
  }
  const Host& host;
  ScratchDirectory dir;
};

// The row of the caller from England: his text whole where the host keeps one text, his city
// where it keeps a country field of its own.
std::string england_row(const Host& host, int rank) {
  const std::string town = std::string(host.name) == "wwiv" ? "London" : "\"London, England\"";
  return std::to_string(rank) + "," + town + ",,1,1,0,0,0";
}

TEST(Towns, EverySpellingIsOneRowAndATownWithoutRegionTakesTheOneItsCallersAgreeOn) {
  for (const Host& host : kHosts) {
    if (!host_available(host)) continue;
    SCOPED_TRACE(host.name);
    const Board board(host, kCallers);
    const bool native = std::string(host.name) == "native";
    const RunResult run =
        board.run(native ? std::vector<std::string>{"--merge-spellings", "--region-from-board"}
                         : std::vector<std::string>{});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // The native host's city field keeps the region as typed; its telephone gives the region.
    const std::string gulfport = native ? "\"Gulfport, MS\"" : "Gulfport";
    const std::string london = native ? "\"London, ON\"" : "London";
    const std::string springfield_il = native ? "\"Springfield, IL\"" : "Springfield";
    const std::string springfield_mo = native ? "\"Springfield, MO\"" : "Springfield";
    EXPECT_EQ(board.rows(), (std::vector<std::string>{
                                "1," + gulfport + ",MS,5,5,0,0,0",
                                "2," + springfield_il + ",IL,3,3,0,0,0",
                                "3," + springfield_mo + ",MO,2,2,0,0,0",
                                "4," + london + ",Ontario,2,2,0,0,0",
                                england_row(host, 5),
                                "6,Springfield,,1,1,0,0,0",
                            }))
        << run.out;
    EXPECT_NE(run.out.find(", 6 towns, 1 user given a region by the board's callers; 6 rows"),
              std::string::npos)
        << run.out;
  }
}

// Asked to keep them, every spelling is its own row and no town takes a region from the board.
TEST(Towns, KeptSpellingsAndNoBoardRegionGiveARowForEveryText) {
  for (const Host& host : kHosts) {
    if (!host_available(host)) continue;
    SCOPED_TRACE(host.name);
    const Board board(host, kCallers);
    const RunResult run =
        board.run(std::string(host.name) == "native"
                      ? std::vector<std::string>{}
                      : std::vector<std::string>{"--keep-spellings", "--no-region-from-board"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> rows = board.rows();
    std::set<std::string> towns;
    for (const std::string& row : rows) towns.insert(row.substr(row.find(',') + 1));
    EXPECT_EQ(towns.size(), rows.size());
    // Gulfport's four texts, and the one without its region.
    for (const char* town : {"gulfport,MS,1", "GULFPORT,MS,1", "Gulfport,,1"}) {
      if (std::string(host.name) == "native") break;
      EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                              [&](const std::string& row) {
                                return row.find("," + std::string(town) + ",") != std::string::npos;
                              }),
                1)
          << town;
    }
    EXPECT_EQ(run.out.find("given a region"), std::string::npos) << run.out;
    EXPECT_GT(rows.size(), 6u);
  }
}

}  // namespace
}  // namespace marvol::e2e
