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
#include "places/town_key.h"
#include "platform/utf8_to_cp437.h"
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
       users.reserve(callers.size());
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
  std::vector<std::string> rows() const { return export_rows(dir / "towns.csv"); }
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

// The figures per region: a row for each region, then the countries abroad, then the users
// without either; in every form they add up to the towns.
TEST(Towns, RegionsSumToTheTownsAndNameTheCountriesAbroad) {
  for (const Host& host : kHosts) {
    if (!host_available(host)) continue;
    SCOPED_TRACE(host.name);
    const Board board(host, kCallers);
    write_file(board.dir / "REGIONS.BBS", "an earlier regions bulletin\r\n");
    const RunResult run = board.run({"--regions", "REGIONS", "--export-regions", "regions.csv",
                                     "--export", "towns.json", "--dialect", "native"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.out.find("; regions written to REGIONS.BBS"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("; regions exported to regions.csv"), std::string::npos) << run.out;
    // list,rank,name,region_code,users,... without the run's time.
    std::vector<std::string> lines;
    std::istringstream csv(read_file(board.dir / "regions.csv"));
    for (std::string line; std::getline(csv, line);) {
      lines.push_back(line.substr(0, line.rfind(',')));
    }
    const bool wwiv = std::string(host.name) == "wwiv";
    const bool native = std::string(host.name) == "native";
    // The native host's Gulfport without a telephone stays without a region by default, and WWIV
    // keeps the caller from England's country in a field of its own, not in his text.
    const std::string gulfport_users = native ? "4" : "5";
    const std::string without_region = wwiv || native ? "2" : "1";
    std::vector<std::string> expected = {
        "list,rank,name,region_code,users,calls,messages,uploads,downloads",
        "region,1,MS,MS," + gulfport_users + "," + gulfport_users + ",0,0,0",
        "region,2,IL,IL,3,3,0,0,0", "region,3,MO,MO,2,2,0,0,0", "region,4,Ontario,ON,2,2,0,0,0"};
    if (!wwiv) expected.push_back("country,1,United Kingdom,,1,1,0,0,0");
    expected.push_back("none,,,," + without_region + "," + without_region + ",0,0,0");
    EXPECT_EQ(lines, expected);
    // Every user is in one row: the rows add up to the towns.
    std::int64_t users = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::istringstream fields(lines[i]);
      std::string field;
      for (int f = 0; f < 5; ++f) std::getline(fields, field, ',');
      users += std::stoll(field);
    }
    EXPECT_EQ(users, static_cast<std::int64_t>(kCallers.size()));
    const std::string regions = read_file(board.dir / "REGIONS.BBS");
    EXPECT_NE(regions.find(" Callers by region "), std::string::npos);
    EXPECT_NE(regions.find("(no region)"), std::string::npos);
    const std::string json = read_file(board.dir / "towns.json");
    EXPECT_NE(json.find("\"regions\": [\n  {\"rank\": 1, \"region\": \"MS\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"countries\": ["), std::string::npos);
  }
}

// The regions bulletin is an output like the others: never in the place of another, and the
// run's failure leaves every earlier file as it was.
TEST(Towns, RegionsBulletinInThePlaceOfAnotherOutputIsRefused) {
  const Host& host = kHosts[0];
  const Board board(host, kCallers);
  write_file(board.dir / "TOWNS.BBS", "an earlier bulletin\r\n");
  const RunResult run = board.run({"--regions", "TOWNS"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("--regions TOWNS"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(board.dir / "TOWNS.BBS"), "an earlier bulletin\r\n");
  const RunResult export_run = board.run({"--export-regions", "towns.csv"});
  EXPECT_EQ(export_run.exit_status, 1);
  EXPECT_NE(export_run.err.find("--export-regions towns.csv"), std::string::npos) << export_run.err;
}

// The fields of a CSV line as RFC 4180 writes them, quotes taken off.
std::vector<std::string> csv_fields(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

std::vector<std::vector<std::string>> csv_rows(const fs::path& path) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream csv(read_file(path));
  std::string line;
  std::getline(csv, line);  // the header
  while (std::getline(csv, line)) rows.push_back(csv_fields(line));
  return rows;
}

// A board of make-users' callers, who type their towns in every spelling: no two rows of the
// bulletin are spellings of one town in one region, the same users are counted whatever is
// merged, and the figures per region add up to the towns'.
TEST(Towns, MadeUsersGiveOneRowATownAndRegionsThatAddUpToTheTowns) {
  for (const char* host : {"synchronet", "wwiv", "enigma"}) {
    if (std::string(host) == "enigma" && !survey::enigma_readable()) continue;
    SCOPED_TRACE(host);
    ScratchDirectory dir;
    const std::string file = std::string(host) == "synchronet" ? "user.tab"
                             : std::string(host) == "wwiv"     ? "user.lst"
                                                               : "user.sqlite3";
    const RunResult made =
        run_program(make_users_program(),
                    {"--host", host, "--users", "2000", "--towns", "600", "--seed", "1",
                     "--excluded", "0", "--output", (dir / file).string()},
                    dir.path());
    ASSERT_EQ(made.exit_status, 0) << made.err;
    write_file(dir / "MARVOL.CFG", configuration_text("./", "TOWNS", "0"));
    const RunResult as_typed = run_program(
        marvol_program(),
        {"--host", host, "--keep-spellings", "--no-region-from-board", "--export", "typed.csv"},
        dir.path());
    ASSERT_EQ(as_typed.exit_status, 0) << as_typed.err;
    const RunResult merged = run_program(
        marvol_program(),
        {"--host", host, "--export", "towns.csv", "--export-regions", "regions.csv"}, dir.path());
    ASSERT_EQ(merged.exit_status, 0) << merged.err;

    const auto typed = csv_rows(dir / "typed.csv");
    const auto towns = csv_rows(dir / "towns.csv");
    EXPECT_LT(towns.size(), typed.size());
    std::set<std::string> places;
    std::int64_t sums[2][5] = {};
    for (const auto& [rows, sum] : {std::pair(&typed, sums[0]), std::pair(&towns, sums[1])}) {
      for (const std::vector<std::string>& row : *rows) {
        for (std::size_t f = 0; f < 5; ++f) sum[f] += std::stoll(row[4 + f]);
      }
    }
    for (const std::vector<std::string>& row : towns) {
      const std::string key = survey::town_key(platform::utf8_to_cp437(row[1])) + "|" + row[2];
      EXPECT_TRUE(places.insert(key).second) << row[1] << ", " << row[2] << " is a second row";
    }
    std::int64_t regions[5] = {};
    for (const std::vector<std::string>& row : csv_rows(dir / "regions.csv")) {
      for (std::size_t f = 0; f < 5; ++f) regions[f] += std::stoll(row[4 + f]);
    }
    for (int f = 0; f < 5; ++f) {
      EXPECT_EQ(sums[0][f], sums[1][f]) << "figure " << f;
      EXPECT_EQ(regions[f], sums[1][f]) << "figure " << f;
    }
    EXPECT_NE(merged.out.find("users given a region by the board's callers"), std::string::npos)
        << merged.out;
  }
}

}  // namespace
}  // namespace marvol::e2e
