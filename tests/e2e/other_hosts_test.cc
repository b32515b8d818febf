// The users of Synchronet, WWIV, ENiGMA½ and Mystic from the built program: who counts, the rows
// and figures they give, --since, and files that are broken, cut short or another host's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "hosts/enigma.h"
#include "hosts/mystic.h"
#include "hosts/mystic_layout.h"
#include "hosts/pascal_records.h"
#include "hosts/synchronet.h"
#include "hosts/testing/host_files.h"
#include "hosts/wwiv.h"

namespace marvol::e2e {
namespace {

// Fields left out of a designated initializer keep their defaults here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fs = std::filesystem;
namespace host_files = survey::testing;

constexpr const char* kOldBulletin = "an earlier bulletin\r\n";
constexpr std::int64_t kNever = -1;
constexpr std::int64_t kDay = 86'400;

std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One user as a test wants him, written in each host's own way.
struct User {
  enum class Kind { kActive, kDeleted, kInactive, kNetwork };
  std::string city;
  std::string state;  // in the location text after ", " where the host keeps one text
  Kind kind = Kind::kActive;
  int level = 50;
  std::uint16_t logons = 1;
  std::uint16_t posts = 0;
  std::uint16_t uploads = 0;
  std::uint16_t downloads = 0;
  std::int64_t last_call = kNever;  // Unix time
  std::string telephone;
  std::string country;  // after the state in a location text; WWIV keeps its first 3 letters
};

std::string location_of(const User& user) {
  std::string text = user.city;
  for (const std::string& part : {user.state, user.country}) {
    if (!part.empty()) text += ", " + part;
  }
  return text;
}

// The user as the hosts' encoders take him: user number, his location text for the hosts that
// keep one, his city, state and country fields for WWIV (its first 3 letters of a country).
survey::HostUser host_user(const User& user, std::size_t number) {
  using Status = survey::HostUser::Status;
  const bool canadian =
      user.state == "ON" || user.state == "QC" || user.state == "NS" || user.state == "YT";
  return {.number = number,
          .alias = "user" + std::to_string(number),
          .location = location_of(user),
          .city = user.city,
          .state = user.state,
          .country = !user.country.empty() ? user.country.substr(0, 3)
                     : user.state.empty()  ? ""
                     : canadian            ? "CAN"
                                           : "USA",
          .telephone = user.telephone,
          .status = user.kind == User::Kind::kDeleted    ? Status::kDeleted
                    : user.kind == User::Kind::kInactive ? Status::kInactive
                    : user.kind == User::Kind::kNetwork  ? Status::kNetwork
                                                         : Status::kActive,
          .level = user.level,
          .calls = user.logons,
          .messages = user.posts,
          .uploads = user.uploads,
          .downloads = user.downloads,
          .last_call = user.last_call == kNever ? std::nullopt
                                                : std::optional<std::int64_t>(user.last_call)};
}

// The users in a file of the records of file's layout, after its leading records (which hold
// leading); users a host has no such accounts for (WWIV's network accounts) are left out.
std::string host_records(const survey::HostFile& file, const std::vector<User>& users,
                         char leading = '\0', bool network_accounts = true) {
  std::string bytes(file.leading_records * file.record_length, leading);
  for (std::size_t i = 0; i < users.size(); ++i) {
    if (!network_accounts && users[i].kind == User::Kind::kNetwork) continue;
    std::string record(file.record_length, '\0');
    file.encode(host_user(users[i], i + 1), record.data());
    bytes += record;
  }
  return bytes;
}

std::string synchronet_tab(const std::vector<User>& users) {
  return host_records(survey::kSynchronetHost.files[0], users);
}

std::string synchronet_dat(const std::vector<User>& users) {
  return host_records(survey::kSynchronetHost.files[1], users);
}

std::string wwiv_lst(const std::vector<User>& users) {
  // Record 0 holds no user: bytes of its own here, which the reader must skip.
  return host_records(survey::kWwivHost.files[0], users, '\xEE', false);
}

void write_enigma(const fs::path& path, const std::vector<User>& users) {
  std::vector<host_files::EnigmaRow> rows;
  for (std::size_t i = 0; i < users.size(); ++i) {
    // The board has no network accounts.
    if (users[i].kind == User::Kind::kNetwork) continue;
    if (auto row = survey::enigma_row(host_user(users[i], i + 1))) rows.push_back(std::move(*row));
  }
  host_files::write_enigma_database(path.string(), rows);
}

// Mystic 1.10's users.dat, and its install's mystic.dat above the data path, which says the
// version.
void write_mystic(const fs::path& path, const std::vector<User>& users) {
  write_file(path, host_records(survey::kMysticHost.files[0], users));
}
void install_mystic(const fs::path& dir) {
  write_file(dir / "mystic.dat", std::string("\x08"
                                             "1.10 A11"));
}

// A host's users file as the test writes it.
struct Host {
  const char* name;  // for --host
  const char* file;
  const char* bulletin;  // the bulletin of line 3 TOWNS, in the form the host shows
  void (*write)(const fs::path& path, const std::vector<User>& users);
  // What the host keeps in the directory above its users directory, or nullptr.
  void (*install)(const fs::path& dir) = nullptr;
};

const Host kHosts[] = {
    {"synchronet", "user.tab", "TOWNS.BBS",
     [](const fs::path& path, const std::vector<User>& users) {
       write_file(path, synchronet_tab(users));
     }},
    {"synchronet", "user.dat", "TOWNS.BBS",
     [](const fs::path& path, const std::vector<User>& users) {
       write_file(path, synchronet_dat(users));
     }},
    {"wwiv", "user.lst", "TOWNS.ans",
     [](const fs::path& path, const std::vector<User>& users) {
       write_file(path, wwiv_lst(users));
     }},
    {"enigma", "user.sqlite3", "TOWNS.ANS", write_enigma},
    {"mystic", "users.dat", "TOWNS.ans", write_mystic, install_mystic},
};

std::string bulletin_of(const std::string& host) {
  for (const Host& known : kHosts) {
    if (known.name == host) return known.bulletin;
  }
  return "TOWNS.BBS";
}

std::string host_label(const Host& host) { return std::string(host.name) + " " + host.file; }

// A work directory with the host's users in bbs/ and an earlier bulletin.
struct Board {
  Board(const Host& host, const std::vector<User>& users, const std::string& line4 = "0") {
    fs::create_directory(dir / "bbs");
    host.write(dir / "bbs" / host.file, users);
    if (host.install != nullptr) host.install(dir.path());
    write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", line4));
    write_file(dir / host.bulletin, kOldBulletin);
  }
  RunResult run(const Host& host, std::vector<std::string> options = {}) const {
    std::vector<std::string> args = {"--host", host.name, "--export", "towns.csv"};
    args.insert(args.end(), options.begin(), options.end());
    // The board's clock in UTC: Mystic keeps a last call in the board's local time.
    return run_program(marvol_program(), args, dir.path(), {{"TZ", "UTC0"}});
  }
  // The exported rows, without the header.
  std::vector<std::string> rows() const { return export_rows(dir / "towns.csv"); }
  ScratchDirectory dir;
};

bool host_available(const Host& host) {
  return std::string(host.name) != "enigma" || survey::enigma_readable();
}

TEST(OtherHosts, WhoCountsAndTheirRowsAndFigures) {
  const std::int64_t yesterday = now() - kDay;
  const std::vector<User> users = {
      {.city = "Austin",
       .state = "TX",
       .logons = 20000,
       .posts = 40000,
       .uploads = 3,
       .downloads = 1,
       .last_call = yesterday},
      {.city = "Gone", .state = "TX", .kind = User::Kind::kDeleted, .logons = 9},
      {.city = "Toronto", .state = "ON", .logons = 7, .posts = 1, .last_call = yesterday},
      {.city = "Idle", .state = "TX", .kind = User::Kind::kInactive, .logons = 9},
      {.city = "Othernet", .state = "TX", .kind = User::Kind::kNetwork, .logons = 9},
      // Sums past 32767 are exact, and a figure past 99999 in its five columns is short.
      {.city = "Austin",
       .state = "TX",
       .logons = 20000,
       .posts = 65000,
       .uploads = 0,
       .downloads = 60000,
       .last_call = yesterday},
      {.city = "Austin", .state = "TX", .posts = 65000},  // never called: counts without --since
  };
  for (const Host& host : kHosts) {
    if (!host_available(host)) continue;
    SCOPED_TRACE(host_label(host));
    const Board board(host, users);
    const RunResult run = board.run(host);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(board.rows(), (std::vector<std::string>{"1,Austin,TX,3,40001,170000,3,60001",
                                                      "2,Toronto,Ontario,1,7,1,0,0"}));
    const std::string bulletin = read_file(board.dir / host.bulletin);
    EXPECT_NE(bulletin.find("Austin, TX"), std::string::npos);
    EXPECT_NE(bulletin.find("170k"), std::string::npos) << bulletin;
    EXPECT_NE(bulletin.find("Toronto, Ontario"), std::string::npos);
  }
}

// Line 4 is compared with the host's security level; ENiGMA½ has none, so it screens no one.
TEST(OtherHosts, Line4ScreensByLevel) {
  const std::vector<User> users = {{.city = "Austin", .state = "TX", .level = 10},
                                   {.city = "Sysop", .state = "TX", .level = 90},
                                   {.city = "Austin", .state = "TX", .level = 20}};
  for (const Host& host : kHosts) {
    if (!host_available(host)) continue;
    SCOPED_TRACE(host_label(host));
    const Board board(host, users, "90");
    const RunResult run = board.run(host);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    if (std::string(host.name) == "enigma") {
      EXPECT_EQ(board.rows(),
                (std::vector<std::string>{"1,Austin,TX,2,2,0,0,0", "2,Sysop,TX,1,1,0,0,0"}));
    } else {
      EXPECT_EQ(board.rows(), (std::vector<std::string>{"1,Austin,TX,2,2,0,0,0"}));
    }
  }
}

// --since DAYS counts a call DAYS days before the run and later, not one a little earlier nor
// a user who never called; the summary says how many it left out.
TEST(OtherHosts, SinceCountsOnlyRecentCallers) {
  const std::int64_t limit = now() - 30 * kDay;
  const std::vector<User> users = {
      {.city = "Recent", .state = "TX", .last_call = limit + 120},
      {.city = "Old", .state = "TX", .last_call = limit - 120},
      {.city = "Never", .state = "TX"},
      {.city = "Today", .state = "TX", .last_call = limit + 30 * kDay - 60},
  };
  for (const Host& host : kHosts) {
    if (!host_available(host)) continue;
    SCOPED_TRACE(host_label(host));
    const Board board(host, users);
    const RunResult run = board.run(host, {"--since", "30"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(board.rows(),
              (std::vector<std::string>{"1,Recent,TX,1,1,0,0,0", "2,Today,TX,1,1,0,0,0"}));
    EXPECT_NE(run.out.find("4 users read, 2 counted, 2 left out by --since 30, 2 towns"),
              std::string::npos)
        << run.out;
    const RunResult wide = board.run(host, {"--since=31"});
    EXPECT_NE(wide.out.find("3 counted, 1 left out by --since 31"), std::string::npos) << wide.out;
  }
}

// Where the location names no region, Synchronet's telephone field gives it, as WWIV's does
// where the state field is empty, in every North-American spelling (those longer than the
// fields' 12 characters cut there); a foreign caller's stays empty, also where only the
// telephone's country code says so ("Perth, WA").
TEST(OtherHosts, TheTelephoneGivesTheRegionTheTextDoesNot) {
  const std::vector<User> users = {
      {.city = "Brooklyn", .telephone = "718-555-0100"},
      {.city = "Nowhere", .telephone = "unlisted"},
      {.city = "Perth", .state = "WA", .telephone = "718-555-0100", .country = "Australia"},
      {.city = "Brooklyn", .telephone = "(718) 555-0100"},
      {.city = "Brooklyn", .telephone = "+17185550100"},
      {.city = "Brooklyn", .telephone = "718.555.0100"},
      {.city = "Brooklyn", .telephone = "1-718-555-0100"},
      {.city = "Perth", .state = "WA", .telephone = "+61 8 9555 0"},
  };
  for (const Host& host : kHosts) {
    if (!host_available(host) || std::string(host.name) == "enigma") continue;  // no telephone
    SCOPED_TRACE(host_label(host));
    const Board board(host, users);
    const RunResult run = board.run(host);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // WWIV's Perths are one town: its city field.
    const std::vector<std::string> rows =
        std::string(host.name) == "wwiv"
            ? std::vector<std::string>{"1,Brooklyn,NY,5,5,0,0,0", "2,Perth,,2,2,0,0,0",
                                       "3,Nowhere,,1,1,0,0,0"}
            : std::vector<std::string>{"1,Brooklyn,NY,5,5,0,0,0", "2,Nowhere,,1,1,0,0,0",
                                       "3,\"Perth, WA, Australia\",,1,1,0,0,0",
                                       "4,\"Perth, WA\",,1,1,0,0,0"};
    EXPECT_EQ(board.rows(), rows);
  }
}

// Users as the hosts' own software writes them: a Synchronet location holding a line feed (the
// web profile page stores it) and restriction letters in lower case; WWIV's state and country
// fields as typed, and a state without a city.
TEST(OtherHosts, FieldsAsTheHostsOwnSoftwareWritesThem) {
  std::string tab =
      synchronet_tab({{.city = "Fort\nWorth", .state = "TX", .logons = 3},
                      {.city = "Othernet", .state = "TX", .kind = User::Kind::kNetwork},
                      {.city = "Austin", .state = "TX"}});
  const std::size_t network = tab.find("\tQ\t", 1000);
  ASSERT_LT(network, 2000u);
  tab[network + 1] = 'q';
  const Board synchronet(kHosts[0], {});
  write_file(synchronet.dir / "bbs" / "user.tab", tab);
  const RunResult tab_run = synchronet.run(kHosts[0]);
  ASSERT_EQ(tab_run.exit_status, 0) << tab_run.err;
  EXPECT_EQ(synchronet.rows(),
            (std::vector<std::string>{"1,Fort?Worth,TX,1,3,0,0,0", "2,Austin,TX,1,1,0,0,0"}));
  // The line feed is shown as any control byte is.
  EXPECT_NE(read_file(synchronet.dir / "TOWNS.BBS").find("Fort?Worth"), std::string::npos);

  const Host& wwiv = kHosts[2];
  const Board board(wwiv, {{.city = "Austin", .state = "tx", .logons = 2, .country = "usa"},
                           {.city = "Montreal", .state = "PQ", .country = "CDN"},
                           {.city = "Winnipeg", .state = "mb", .country = "can"},
                           {.city = "Dallas", .state = "TX", .country = "U.S"},
                           {.state = "TX", .telephone = "212-555-0100", .country = "USA"}});
  const RunResult run = board.run(wwiv);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(board.rows(),
            (std::vector<std::string>{"1,Austin,TX,1,2,0,0,0", "2,Montreal,Quebec,1,1,0,0,0",
                                      "3,Winnipeg,Manitoba,1,1,0,0,0", "4,Dallas,TX,1,1,0,0,0",
                                      "5,,TX,1,1,0,0,0"}));
}

// WWIV takes an exclusive flock on user.lst on every open: marvol reads under a shared lock,
// waiting while the board writes, and gives up with the reason when it holds the file too long.
TEST(OtherHosts, WwivUsersAreReadUnderASharedLock) {
  const Host& wwiv = kHosts[2];
  const Board board(wwiv, {{.city = "Austin", .state = "TX"}});
  const fs::path users = board.dir / "bbs" / "user.lst";
  const int held = ::open(users.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::thread let_go([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ::flock(held, LOCK_UN);
  });
  const auto start = std::chrono::steady_clock::now();
  const RunResult waited = board.run(wwiv);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  let_go.join();
  ASSERT_EQ(waited.exit_status, 0) << waited.err;
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
  EXPECT_EQ(board.rows(), (std::vector<std::string>{"1,Austin,TX,1,1,0,0,0"}));

  const std::string bulletin = read_file(board.dir / wwiv.bulletin);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const RunResult held_too_long = board.run(wwiv);
  ::close(held);
  EXPECT_EQ(held_too_long.exit_status, 1);
  EXPECT_NE(held_too_long.err.find(
                "bbs/user.lst: the board has held it locked for 5 seconds while writing it"),
            std::string::npos)
      << held_too_long.err;
  EXPECT_EQ(read_file(board.dir / wwiv.bulletin), bulletin);
}

// A text as long as the host's field keeps its region unless its last word was cut: Synchronet
// keeps 30 characters, ENiGMA½ 64. A postal code or an emoji after the region never hides it.
TEST(OtherHosts, ALocationAtTheFieldsWidthKeepsItsRegion) {
  const std::vector<User> users = {
      {.city = "Saint Helen", .state = "MI", .country = "United States"},  // 30 characters
      {.city = "Los Angeles", .state = "California", .country = "United States"},
      {.city = "Hattiesburg Forrest County Area", .state = "Miss"},  // "Miss" could be cut
      {.city = "Saint-Jean-sur-Richelieu, Haut-Richelieu Regional County",
       .state = "QC",
       .country = "Ca"},  // 64 characters: "Ca" is Canada cut
      {.city = "Phoenix", .state = "AZ \U0001F335"},
      {.city = "Austin", .state = "TX 78701-1234"},
  };
  ASSERT_EQ(location_of(users[3]).size(), survey::kEnigmaLocationWidth);
  for (const Host& host : kHosts) {
    if (!host_available(host) || std::string(host.name) == "wwiv") continue;  // no location text
    SCOPED_TRACE(host_label(host));
    const Board board(host, users);
    const RunResult run = board.run(host);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // Mystic's City holds 25: "Los Angeles, California, " keeps its region, "United S" is cut.
    const std::vector<std::string> mystic_rows = {"1,Saint Helen,MI,1,1,0,0,0",
                                                  "2,Los Angeles,CA,1,1,0,0,0",
                                                  "3,Hattiesburg Forrest Count,,1,1,0,0,0",
                                                  "4,\"Saint-Jean-sur-Richelieu,\",,1,1,0,0,0",
                                                  "5,Phoenix,AZ,1,1,0,0,0",
                                                  "6,Austin,TX,1,1,0,0,0"};
    const std::vector<std::string> rows =
        std::string(host.name) == "mystic" ? mystic_rows
        : std::string(host.name) == "enigma"
            ? std::vector<std::string>{"1,Saint Helen,MI,1,1,0,0,0",
                                       "2,Los Angeles,CA,1,1,0,0,0",
                                       "3,Hattiesburg Forrest County Are,MS,1,1,0,0,0",
                                       "4,\"Saint-Jean-sur-Richelieu, Haut\",Quebec,1,1,0,0,0",
                                       "5,Phoenix,AZ,1,1,0,0,0",
                                       "6,Austin,TX,1,1,0,0,0"}
            // Cut at 30: "Unite" may be the United Kingdom, "Are" no region's name.
            : std::vector<std::string>{"1,Saint Helen,MI,1,1,0,0,0",
                                       "2,\"Los Angeles, California, Unite\",,1,1,0,0,0",
                                       "3,Hattiesburg Forrest County Are,,1,1,0,0,0",
                                       "4,\"Saint-Jean-sur-Richelieu, Haut\",,1,1,0,0,0",
                                       "5,Phoenix,AZ,1,1,0,0,0",
                                       "6,Austin,TX,1,1,0,0,0"};
    EXPECT_EQ(board.rows(), rows);
  }
}

// A region a caller named is that region alone, even where the table's row is shared; his
// telephone's area code gives the row.
TEST(OtherHosts, ARegionNamedIsThatRegionAlone) {
  const std::vector<User> users = {
      {.city = "Halifax", .state = "NS"},
      {.city = "Whitehorse", .state = "YT"},
      {.city = "Dartmouth", .telephone = "902-555-0100"},
  };
  for (const Host& host : kHosts) {
    if (!host_available(host)) continue;
    SCOPED_TRACE(host_label(host));
    const Board board(host, users);
    const RunResult run = board.run(host);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::vector<std::string> rows = {"1,Halifax,Nova Scotia,1,1,0,0,0",
                                     "2,Whitehorse,Yukon,1,1,0,0,0"};
    rows.push_back(std::string(host.name) == "enigma" ? "3,Dartmouth,,1,1,0,0,0"  // no telephone
                                                      : "3,Dartmouth,Nova Scotia/PEI,1,1,0,0,0");
    EXPECT_EQ(board.rows(), rows);
    const std::string bulletin = read_file(board.dir / host.bulletin);
    EXPECT_NE(bulletin.find("Halifax, Nova Scotia"), std::string::npos);
    EXPECT_NE(bulletin.find("Whitehorse, Yukon"), std::string::npos);
  }
}

// An upgrade to 3.20 leaves user.dat beside the user.tab it made: the live one is user.tab.
TEST(OtherHosts, SynchronetReadsUserTabBeforeUserDat) {
  const Board board(kHosts[0], {{.city = "Austin", .state = "TX"}});
  write_file(board.dir / "bbs" / "user.dat", synchronet_dat({{.city = "Stale", .state = "TX"}}));
  const RunResult run = board.run(kHosts[0]);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(board.rows(), (std::vector<std::string>{"1,Austin,TX,1,1,0,0,0"}));
  // The summary line names the file read, in the log too.
  EXPECT_NE(run.out.find("+00:00 user.tab: 1 user read, 1 counted, 1 town,"), std::string::npos)
      << run.out;
  fs::remove(board.dir / "bbs" / "user.tab");
  const RunResult old = board.run(kHosts[0], {"--log", "marvol.log"});
  ASSERT_EQ(old.exit_status, 0) << old.err;
  EXPECT_NE(read_file(board.dir / "marvol.log").find(" user.dat: 1 user read, 1 counted, 1 town,"),
            std::string::npos);
}

// A host file cut short, with a broken line or record, or of another kind: the reason names the
// file and the line or record, status 1, and the old bulletin stays.
TEST(OtherHosts, BrokenFilesAreTheErrorExitNamingFileAndRecord) {
  const std::vector<User> two = {{.city = "Austin", .state = "TX"},
                                 {.city = "Dallas", .state = "TX"}};
  std::string broken_line = synchronet_tab(two);
  broken_line[1000 + 999] = ' ';
  std::string broken_city = wwiv_lst(two);
  broken_city.replace(2 * 1024 + survey::wwiv::kCityOffset, 31, std::string(31, 'x'));
  std::string native(2048, '\0');  // two records of the native USERS.DAT
  const struct {
    const char* host;
    const char* file;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"synchronet", "user.tab", synchronet_tab(two).substr(0, 1500),
       "bbs/user.tab line 2: cut short: the file ends 500 bytes into it"},
      {"synchronet", "user.tab", broken_line, "bbs/user.tab line 2: no line feed at byte 1000"},
      {"synchronet", "user.tab", native + std::string(952, '\0'),
       "bbs/user.tab line 1: no line feed"},
      {"synchronet", "user.dat", synchronet_dat(two).substr(0, 900),
       "bbs/user.dat record 2: cut short"},
      {"wwiv", "user.lst", wwiv_lst(two) + "xx", "bbs/user.lst record 3: cut short"},
      {"wwiv", "user.lst", broken_city,
       "bbs/user.lst record 2: city field (offset 116) has no end"},
      {"enigma", "user.sqlite3", native, "bbs/user.sqlite3: "},
      // Not there: no users is no bulletin, and the old one stays.
      {"wwiv", "USER.LST", wwiv_lst(two), "bbs/user.lst: the users file is not there"},
      {"synchronet", "users.dat", "", "bbs/user.tab: the users file is not there"},
      {"enigma", "user.db", "", "bbs/user.sqlite3: the users file is not there"},
      // The native host's file is not there, but another host's is.
      {"native", "user.lst", wwiv_lst(two), "run with --host wwiv"},
  };
  for (const auto& c : cases) {
    if (std::string(c.host) == "enigma" && !survey::enigma_readable()) continue;
    SCOPED_TRACE(c.reason);
    ScratchDirectory dir;
    fs::create_directory(dir / "bbs");
    write_file(dir / "bbs" / c.file, c.bytes);
    write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", "0"));
    const std::string bulletin = bulletin_of(c.host);
    write_file(dir / bulletin, kOldBulletin);
    const RunResult run = run_program(marvol_program(), {"--host", c.host}, dir.path());
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(read_file(dir / bulletin), kOldBulletin);
    EXPECT_EQ(read_file(dir / "bbs" / c.file), c.bytes);
    EXPECT_EQ(directory_entries(dir / "bbs"), std::vector<std::string>{c.file});
  }
}

// Run as root, a host's file reached through a link of another account (the host's, say) is not
// followed: that account could make root read and publish any file.
TEST(OtherHosts, AsRootALinkOfAnotherAccountIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another account needs a run as root";
  for (const Host& host : kHosts) {
    if (!host_available(host)) continue;
    SCOPED_TRACE(host_label(host));
    const Board board(host, {{.city = "Austin", .state = "TX"}});
    host.write(board.dir / "secret", {{.city = "Secretville", .state = "TX"}});
    ASSERT_EQ(::chmod((board.dir / "secret").c_str(), 0600), 0);
    const fs::path file = board.dir / "bbs" / host.file;
    fs::remove(file);
    fs::create_symlink("../secret", file);
    ASSERT_EQ(::lchown(file.c_str(), 65534, 65534), 0);  // nobody's, the host's usual account

    const RunResult run = board.run(host);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find(std::string("bbs/") + host.file +
                           ": is a symbolic link of another user (uid 65534); it is not followed"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(read_file(board.dir / host.bulletin), kOldBulletin);
    EXPECT_FALSE(fs::exists(board.dir / "towns.csv"));
  }
}

// ENiGMA½'s texts reach the exports as the board holds them, in UTF-8; only the bulletin is code
// page 437. Towns that look alike there ("???") stay apart, the spellings of one town still merge,
// and a control byte never reaches the CSV file raw.
TEST(OtherHosts, EnigmaTextsAreExportedInTheBoardsUtf8) {
  if (!survey::enigma_readable()) GTEST_SKIP() << "built without SQLite";
  const Host& enigma = kHosts[3];
  const std::string tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD";
  const std::string osaka = "\xE5\xA4\xA7\xE9\x98\xAA\xE5\xBA\x9C";
  const std::string montreal =
      "Montr\xC3\xA9"
      "al";
  const Board board(enigma, {{.city = tokyo, .logons = 5},
                             {.city = montreal, .state = "QC"},
                             {.city = osaka, .logons = 4},
                             {.city = "S\xC3\xA3o Paulo", .logons = 3, .country = "Brazil"},
                             {.city = "MONTREAL", .state = "QC"},
                             {.city = "Austin\r\nWest", .state = "TX", .logons = 2},
                             {.city = montreal, .state = "QC"}});
  const RunResult run = board.run(enigma, {"--export", "towns.json"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(board.rows(),
            (std::vector<std::string>{"1," + montreal + ",Quebec,3,3,0,0,0",
                                      "2," + tokyo + ",,1,5,0,0,0", "3," + osaka + ",,1,4,0,0,0",
                                      "4,\"S\xC3\xA3o Paulo, Brazil\",,1,3,0,0,0",
                                      "5,Austin??West,TX,1,2,0,0,0"}));
  const std::string json = read_file(board.dir / "towns.json");
  for (const std::string& town :
       {tokyo, osaka, montreal, std::string("Austin\\u000d\\u000aWest")}) {
    EXPECT_NE(json.find("\"town\": \"" + town + "\""), std::string::npos) << town;
  }
  const std::string bulletin = read_file(board.dir / enigma.bulletin);
  EXPECT_NE(bulletin.find("Montr\x82"
                          "al, Quebec"),
            std::string::npos);
  EXPECT_NE(bulletin.find("S?o Paulo, Brazil"), std::string::npos);
  EXPECT_EQ(bulletin.find(tokyo), std::string::npos);
  EXPECT_EQ(bulletin.find('\xC3'), std::string::npos);  // no UTF-8 in the bulletin
}

// A later Mystic's users.dat is laid out as its install's docs/records.112 declares RecUser:
// found beside the data path, or named; a board whose version or declarations cannot be found
// is the error exit saying where it looked, and the old bulletin stays.
TEST(OtherHosts, MysticLayoutFromTheInstallsDeclarations) {
  const Host& mystic = kHosts[4];
  const std::string declarations =
      "{$PACKRECORDS 1}\nConst Wide = 40;\nType\n  RecUser = Record\n    Stamp : Int64;\n"
      "    Flags : LongInt; City : String[Wide]; HomePhone, DataPhone : String[15];\n"
      "    Security : SmallInt; LastOn, Calls : LongInt; DLs : LongInt;\n"
      "    ULs, Posts : LongInt; Spare : Array[1..100] of Byte;\n  End;\n";
  const survey::MysticLayout layout = survey::mystic_layout_from(
      survey::PascalDeclarations(declarations, "records.112"), "records.112");
  const std::vector<User> users = {
      {.city = "Kitchener-Waterloo", .state = "Ontario", .logons = 3, .downloads = 65535},
      {.city = "Kitchener-Waterloo", .state = "Ontario", .logons = 4, .downloads = 2},
      {.city = "Gone", .state = "TX", .kind = User::Kind::kDeleted}};
  std::string records;
  for (std::size_t i = 0; i < users.size(); ++i) {
    std::string record(layout.record_size, '\0');
    survey::encode_mystic_record(host_user(users[i], i + 1), layout, record.data());
    records += record;
  }
  const Board board(mystic, {});
  write_file(board.dir / "bbs" / "users.dat", records);
  write_file(board.dir / "mystic.dat", std::string("\x08"
                                                   "1.12 A48"));
  RunResult run = board.run(mystic);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("bbs/users.dat: Mystic 1.12 A48 (bbs/../mystic.dat) lays out its users "
                         "as its install's docs/records.112 declares, and there is none at "
                         "bbs/../docs/records.112"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(read_file(board.dir / mystic.bulletin), kOldBulletin);
  fs::create_directory(board.dir / "docs");
  write_file(board.dir / "docs" / "records.112", declarations);
  run = board.run(mystic);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // A 32-bit DLs of this layout sums past 65535: the City's 40 bytes hold the whole text.
  EXPECT_EQ(board.rows(), (std::vector<std::string>{"1,Kitchener-Waterloo,Ontario,2,7,0,0,65537"}));
  // Named, the declarations stand over the version; broken ones name their line.
  fs::remove(board.dir / "docs" / "records.112");
  write_file(board.dir / "mine.112", declarations);
  run = board.run(mystic, {"--mystic-records", "mine.112"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  write_file(board.dir / "mine.112", "Type RecUser = Record\n Flags : ^LongInt; End;");
  const std::string last_bulletin = read_file(board.dir / mystic.bulletin);
  run = board.run(mystic, {"--mystic-records", "mine.112"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("mine.112 line 2 (RecUser.Flags): a pointer, whose size depends on the "
                         "platform"),
            std::string::npos)
      << run.err;
  // No mystic.dat: the version is the sysop's to say.
  fs::remove(board.dir / "mystic.dat");
  run = board.run(mystic);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("there is no bbs/../mystic.dat (run with --mystic-version 1.10"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(read_file(board.dir / mystic.bulletin), last_bulletin);
  run = board.run(mystic, {"--mystic-version", "1.12", "--mystic-records", "mine.112"});
  EXPECT_EQ(run.exit_status, 1);
}

// A Mystic board's users.dat with mystic.dat above it is not read as the native USERS.DAT,
// which is found in any case.
TEST(OtherHosts, MysticUsersFileIsNotTheNativeOne) {
  const Host& mystic = kHosts[4];
  const Board board(mystic, {{.city = "Austin", .state = "TX"}});
  write_file(board.dir / "TOWNS.BBS", kOldBulletin);
  const RunResult run = run_program(marvol_program(), {}, board.dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.err.find("bbs/users.dat: this is a Mystic board's users file (bbs/../mystic.dat "
                         "is there), not the native host's USERS.DAT: run with --host mystic"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(read_file(board.dir / "TOWNS.BBS"), kOldBulletin);
}

// Mystic shows NAME.ans to ANSI callers and NAME.asc to the others: both are written, and a
// caller's pipe codes are shown through Mystic's literal "|PI", not obeyed, in each (the reader's
// name, a clear, a pause, another file).
TEST(OtherHosts, MysticBulletinInBothFormsShowsPipeCodesAsText) {
  const Host& mystic = kHosts[4];
  const Board board(mystic, {{.city = "|UN|CL", .state = "TX"},
                             {.city = "|DFsecret|", .state = "PA"},
                             {.city = "Bar | Grill", .state = "PA"}});
  const RunResult run = board.run(mystic);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  for (const char* name : {"TOWNS.ans", "TOWNS.asc"}) {
    SCOPED_TRACE(name);
    const std::string bulletin = read_file(board.dir / name);
    EXPECT_TRUE(bulletin.starts_with("|PO")) << bulletin.substr(0, 20);
    EXPECT_NE(bulletin.find("|PIUN|PICL, TX"), std::string::npos);
    EXPECT_NE(bulletin.find("|PIDFsecret, PA"), std::string::npos);
    EXPECT_NE(bulletin.find("Bar | Grill, PA"), std::string::npos);
    EXPECT_EQ(bulletin.find("|UN"), std::string::npos);
    EXPECT_EQ(bulletin.find("|DF"), std::string::npos);
  }
  EXPECT_EQ(read_file(board.dir / "TOWNS.asc").find('\x1b'), std::string::npos);
}

// The board holds its database open in write-ahead-log mode, in the middle of a write: marvol
// reads what was committed, waits for nothing and changes no file of the board's.
TEST(OtherHosts, EnigmaDatabaseInUseByTheBoard) {
  if (!survey::enigma_readable()) GTEST_SKIP() << "built without SQLite";
  const Host& enigma = kHosts[3];
  const Board board(enigma, {{.city = "Austin", .state = "TX", .logons = 4},
                             {.city = "Montr\xC3\xA9"
                                      "al",
                              .state = "Qu\xC3\xA9"
                                       "bec"}});
  const fs::path database = board.dir / "bbs" / "user.sqlite3";
  host_files::EnigmaWriter writer(database.string());
  writer.begin_write("INSERT INTO user VALUES (99, 'halfway')");
  std::vector<std::string> before;
  for (const std::string& name : directory_entries(board.dir / "bbs")) {
    before.push_back(name + " " + read_file(board.dir / "bbs" / name));
  }
  const RunResult run = board.run(enigma);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // The UTF-8 text in code page 437 for the bulletin, and again in UTF-8 in the export.
  EXPECT_EQ(board.rows(), (std::vector<std::string>{"1,Austin,TX,1,4,0,0,0",
                                                    "2,Montr\xC3\xA9"
                                                    "al,Quebec,1,1,0,0,0"}));
  EXPECT_NE(read_file(board.dir / enigma.bulletin)
                .find("Montr\x82"
                      "al, Quebec"),
            std::string::npos);
  std::vector<std::string> after;
  for (const std::string& name : directory_entries(board.dir / "bbs")) {
    after.push_back(name + " " + read_file(board.dir / "bbs" / name));
  }
  EXPECT_EQ(after, before);
}

// A board stopped cleanly leaves its database without a -wal or -shm. marvol reads it from a
// directory it may not write, as the host's account or another one, and where it may write the
// directory (as root) it makes no file there: the database is read as a file that does not
// change, which needs neither.
TEST(OtherHosts, EnigmaDatabaseOfAStoppedBoardIsReadWithoutWritingItsDirectory) {
  if (!survey::enigma_readable()) GTEST_SKIP() << "built without SQLite";
  const Host& enigma = kHosts[3];
  const Board board(enigma, {{.city = "Austin", .state = "TX", .logons = 4}});
  const fs::path bbs = board.dir / "bbs";
  const std::vector<std::string> only_the_database = {"user.sqlite3"};
  ASSERT_EQ(directory_entries(bbs), only_the_database);
  ASSERT_EQ(::chmod(bbs.c_str(), 0555), 0);
  RunResult read_only;
  if (::geteuid() == 0) {
    // Root may write any directory: the run is another account's, which may write only the
    // work directory.
    const std::string setpriv = find_on_path("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "no setpriv (util-linux) to run as another account";
    ASSERT_EQ(::chmod(board.dir.path().c_str(), 0755), 0);
    const ProgramCopy marvol = copy_for_another_account(marvol_program(), board.dir.path());
    if (marvol.path.empty()) GTEST_SKIP() << marvol.skip_reason;
    const auto give_work_directory_to = [&](unsigned account) {
      for (const fs::path& path : {board.dir.path(), board.dir / "MARVOL.CFG",
                                   board.dir / enigma.bulletin, board.dir / "towns.csv"}) {
        if (fs::exists(path)) {
          ASSERT_EQ(::lchown(path.c_str(), account, account), 0) << path;
        }
      }
    };
    give_work_directory_to(65534);
    read_only = run_program(setpriv,
                            {"--reuid=65534", "--regid=65534", "--clear-groups", "--", marvol.path,
                             "--host", "enigma", "--export", "towns.csv"},
                            board.dir.path());
    give_work_directory_to(0);
  } else {
    read_only = board.run(enigma);
  }
  ASSERT_EQ(read_only.exit_status, 0) << read_only.err;
  EXPECT_EQ(board.rows(), (std::vector<std::string>{"1,Austin,TX,1,4,0,0,0"}));
  EXPECT_EQ(directory_entries(bbs), only_the_database);

  ASSERT_EQ(::chmod(bbs.c_str(), 0755), 0);
  const RunResult writable = board.run(enigma);
  ASSERT_EQ(writable.exit_status, 0) << writable.err;
  EXPECT_EQ(directory_entries(bbs), only_the_database);
}

}  // namespace
}  // namespace marvol::e2e
