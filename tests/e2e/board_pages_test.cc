// What a bulletin holds beside its rows, from the built program on every host: the board's
// name in the credit bar (given, or from the host's own configuration), the stamp line, and the
// page a run that counts nobody writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "hosts/enigma_database.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

// Mystic 1.10's mystic.dat: its version, then BBSName, a String[30] at 989.
std::string mystic_configuration(const std::string& board_name) {
  std::string bytes = std::string("\x08") + "1.10 A38";
  bytes.resize(989, '\0');
  bytes += static_cast<char>(board_name.size());
  bytes += board_name;
  bytes.resize(989 + 31 + 64, '\0');
  return bytes;
}

// A host's board laid out as the host keeps it, so that its configuration is where the host
// puts it beside the users directory.
struct BoardLayout {
  const char* host;
  const char* users_directory;  // line 2
  const char* users_file;
  const char* bulletin;            // line 3's TOWNS in the host's form
  const char* configuration;       // where the host names the board, from the work directory
  std::string configuration_text;  // naming the board "Harbour Lights"
};

const BoardLayout kLayouts[] = {
    {"native", "bbs/", "USERS.DAT", "TOWNS.BBS", "", ""},
    {"synchronet", "sbbs/data/user/", "user.tab", "TOWNS.BBS", "sbbs/ctrl/main.ini",
     "; main settings\r\nname=Harbour Lights\r\noperator=Me\r\n[newuser]\r\nname=x\r\n"},
    {"wwiv", "wwiv/data/", "user.lst", "TOWNS.ans", "wwiv/config.json",
     "{\n    \"config\": {\n        \"systemname\": \"Harbour Lights\",\n"
     "        \"sysopname\": \"Me\"\n    }\n}\n"},
    {"enigma", "enigma/db/", "user.sqlite3", "TOWNS.ANS", "enigma/config/config.hjson",
     "{\n  general: {\n    // shown at logon\n    boardName: Harbour Lights\n  }\n}\n"},
    {"mystic", "mystic/data/", "users.dat", "TOWNS.ans", "mystic/mystic.dat",
     mystic_configuration("Harbour Lights")},
};

bool available(const BoardLayout& layout) {
  return std::string(layout.host) != "enigma" || survey::enigma_readable();
}

// A work directory with the host's users (make-users' towns) and MARVOL.CFG.
struct Board {
  explicit Board(const BoardLayout& board, int users = 300) : layout(board) {
    fs::create_directories(dir / layout.users_directory);
    if (users == 0 && std::string(layout.host) != "enigma") {
      write_file(dir / layout.users_directory / layout.users_file, "");
    } else {
      make(users);
    }
    write_file(dir / "MARVOL.CFG", configuration_text(layout.users_directory, "TOWNS", "0"));
    // A Mystic install says its version in mystic.dat; this one names no board.
    if (std::string(layout.host) == "mystic") {
      write_file(dir / layout.configuration, mystic_configuration(""));
    }
  }
  void make(int users) const {
    const RunResult made =
        run_program(make_users_program(),
                    {"--host", layout.host, "--users", std::to_string(users), "--towns", "20",
                     "--output", (dir / layout.users_directory / layout.users_file).string()},
                    dir.path());
    EXPECT_EQ(made.exit_status, 0) << made.err;
  }
  RunResult run(std::vector<std::string> options) const {
    options.insert(options.begin(), {"--host", layout.host});
    return run_program(marvol_program(), options, dir.path());
  }
  std::string bulletin() const { return read_file(dir / layout.bulletin); }

  const BoardLayout& layout;
  ScratchDirectory dir;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t times = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++times;
  }
  return times;
}

// The name holds a code of each host's; each form shows as "?" only what its host obeys, and
// Mystic's through its literal "|PI".
TEST(BoardPages, BoardNameAndStampInEveryHostsForm) {
  struct Shown {
    const char* host;
    const char* name;
  };
  const Shown kShown[] = {{"native", "Dock ?X1F|04%UN \\o/"},
                          {"synchronet", "Dock ?X1F?04%UN \\o/"},
                          {"wwiv", "Dock @X1F?04%UN \\o/"},
                          {"enigma", "Dock @X1F|04?UN \\o/"},
                          {"mystic", "Dock @X1F|PI04%UN \\o/"}};
  for (const BoardLayout& layout : kLayouts) {
    if (!available(layout)) continue;
    SCOPED_TRACE(layout.host);
    const Board board(layout);
    const RunResult run = board.run({"--board-name", "Dock @X1F|04%UN \\o/", "--stamp"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string bulletin = board.bulletin();
    std::string shown;
    for (const Shown& each : kShown) {
      if (std::string(each.host) == layout.host) shown = each.name;
    }
    // On every page, in place of the fixed text.
    const std::size_t pages = count_of(bulletin, "Marvollenroster");
    EXPECT_GT(pages, 1u);
    EXPECT_EQ(count_of(bulletin, " " + shown + " "), pages) << bulletin;
    EXPECT_EQ(bulletin.find("Pelwinthorpes"), std::string::npos);
    // The stamp, the file's last line, gives the callers and towns and the date of the summary
    // line ("2027-01-03T04:30:01+01:00 300 users read, 297 counted, 20 towns; ...").
    std::string summary = run.out.substr(0, run.out.rfind('\n'));
    summary = summary.substr(summary.rfind('\n') + 1);
    ASSERT_FALSE(summary.empty()) << run.out;
    const std::size_t read_end = summary.find(" users read, ") + 13;
    const std::size_t counted_at = summary.find(" counted, ");
    const std::size_t towns_end = summary.find(" towns", counted_at);
    const std::string counted = summary.substr(read_end, counted_at - read_end);
    const std::string towns = summary.substr(counted_at + 10, towns_end - counted_at - 10);
    const std::vector<std::string> lines = lines_of(bulletin);
    ASSERT_FALSE(lines.empty());
    const std::string& last = lines.back();
    const std::string expected = counted + " callers in " + towns + " towns, ";
    EXPECT_NE(last.find(expected), std::string::npos) << last << " / " << summary;
    const std::size_t date_at = last.find(expected) + expected.size();
    ASSERT_LE(date_at + 10, last.size());
    EXPECT_EQ(last.substr(date_at), summary.substr(0, 10)) << "the run's date";
  }
}

TEST(BoardPages, BoardNameFromTheHostsOwnConfiguration) {
  for (const BoardLayout& layout : kLayouts) {
    if (!available(layout)) continue;
    SCOPED_TRACE(layout.host);
    const Board board(layout);
    write_file(board.dir / layout.bulletin, "an earlier bulletin\r\n");
    const RunResult run = board.run({"--board-name", "host"});
    if (std::string(layout.host) == "native") {
      EXPECT_EQ(run.exit_status, 2) << run.err;
      EXPECT_NE(run.err.find("'--board-name host' needs --host"), std::string::npos) << run.err;
      continue;
    }
    // Not there yet: the error exit names the file, and the bulletin stays.
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_NE(run.err.find(std::string(layout.configuration)
                               .substr(std::string(layout.configuration).find('/') + 1)),
              std::string::npos)
        << run.err;
    EXPECT_EQ(board.bulletin(), "an earlier bulletin\r\n");
    fs::create_directories((board.dir / layout.configuration).parent_path());
    write_file(board.dir / layout.configuration, layout.configuration_text);
    const RunResult named = board.run({"--board-name", "host"});
    ASSERT_EQ(named.exit_status, 0) << named.err;
    EXPECT_EQ(count_of(board.bulletin(), " Harbour Lights "),
              count_of(board.bulletin(), "Marvollenroster"));
  }
}

// A run that counts nobody: the other hosts write a page that says why, the native host keeps
// its empty bulletin unless --empty-page asks for the page.
TEST(BoardPages, NobodyCountedGivesAPageThatSaysWhy) {
  for (const BoardLayout& layout : kLayouts) {
    if (!available(layout)) continue;
    SCOPED_TRACE(layout.host);
    const bool native = std::string(layout.host) == "native";
    {
      const Board board(layout, 0);
      const RunResult run = board.run({"--stamp"});
      ASSERT_EQ(run.exit_status, 0) << run.err;
      EXPECT_NE(run.err.find("no user was counted"), std::string::npos) << run.err;
      if (native) {
        EXPECT_EQ(board.bulletin(), "");
        ASSERT_EQ(board.run({"--empty-page"}).exit_status, 0);
      }
      const std::string page = board.bulletin();
      EXPECT_EQ(count_of(page, "Marvollenroster"), 1u) << page;
      EXPECT_NE(page.find("No callers counted:"), std::string::npos) << page;
      EXPECT_NE(page.find("the board has no users yet"), std::string::npos) << page;
    }
    if (native) continue;
    // make-users' last calls lie before 2026-12-01: a month before today, nobody called.
    const Board board(layout, 40);
    const RunResult run = board.run({"--since", "30"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.err.find("no user was counted"), std::string::npos) << run.err;
    const std::string page = board.bulletin();
    EXPECT_EQ(count_of(page, "Marvollenroster"), 1u);
    const std::size_t left_out = run.out.find(" left out by --since 30");
    ASSERT_NE(left_out, std::string::npos) << run.out;
    const std::size_t number_at = run.out.rfind(' ', left_out - 1) + 1;
    EXPECT_NE(page.find(run.out.substr(number_at, left_out - number_at) +
                        " users left out by --since 30"),
              std::string::npos)
        << page;
  }
}

// Another host's users file renamed USERS.DAT is the error exit naming the --host to use, and
// the bulletin stays; the same file read with that --host counts its users.
TEST(BoardPages, AnotherHostsFileRenamedUsersDatNamesItsHost) {
  struct Renamed {
    const char* host;
    std::vector<std::string> make;
    const char* file;
  };
  const Renamed kRenamed[] = {
      {"wwiv", {"--host", "wwiv"}, "a WWIV user.lst"},
      {"synchronet", {"--host", "synchronet"}, "a Synchronet user.tab"},
      {"synchronet", {"--host", "synchronet", "--user-dat"}, "a Synchronet user.dat"}};
  for (const Renamed& renamed : kRenamed) {
    SCOPED_TRACE(renamed.file);
    ScratchDirectory dir;
    fs::create_directory(dir / "bbs");
    std::vector<std::string> args = renamed.make;
    for (const char* more : {"--users", "50", "--output", "bbs/USERS.DAT"}) args.push_back(more);
    ASSERT_EQ(run_program(make_users_program(), args, dir.path()).exit_status, 0);
    write_file(dir / "MARVOL.CFG", configuration_text("bbs/", "TOWNS", "0"));
    write_file(dir / "TOWNS.BBS", "an earlier bulletin\r\n");
    const RunResult run = run_program(marvol_program(), {}, dir.path());
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_NE(run.err.find("bbs/USERS.DAT: is " + std::string(renamed.file) +
                           ", not the native host's users file of 1024-byte records: run with "
                           "--host " +
                           renamed.host),
              std::string::npos)
        << run.err;
    EXPECT_EQ(read_file(dir / "TOWNS.BBS"), "an earlier bulletin\r\n");
    EXPECT_EQ(directory_entries(dir.path()),
              (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "bbs"}));
  }
}

}  // namespace
}  // namespace marvol::e2e
