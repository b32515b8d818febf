// The board's name as each host's own configuration file gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "hosts/board_name.h"
#include "hosts/config_values.h"
#include "hosts/host.h"
#include "platform/failure.h"
#include "platform/testing/scratch.h"

namespace marvol::survey {
namespace {

// A mystic.dat of 1100 bytes: its version first, then at 989 the bytes of BBSName.
std::string mystic_dat(std::string_view version, std::string_view name_field) {
  // Every byte starts as zero, so what a case leaves unset reads as zero: with an empty name_field
  // the byte at 989 stays 0, which is a name of length 0.
  std::string bytes(1100, '\0');
  // The version is stored as a length byte and then its characters: "1.10 A11" puts 8 in byte 0
  // and the text in bytes 1 to 8.
  bytes[0] = static_cast<char>(version.size());
  bytes.replace(1, version.size(), version);
  // name_field brings its own length byte, so a case can give a length that disagrees with what
  // follows it, such as 10 before the 18 characters of "Mystic Pitleftover". As many bytes are
  // replaced as are put in, so the size stays 1100.
  bytes.replace(989, name_field.size(), name_field);
  return bytes;
}

// One configuration text of one host and the board name expected from it in code page 437; an
// empty optional means that the reader must find no name.
struct ConfigCase {
  const char* name;
  HostKind host;
  std::string text;
  std::optional<std::string> board;
};

// GoogleTest finds this overload by the argument's type and prints the case's name when a test
// fails, not the bytes of the struct.
void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }

class BoardNameText : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(BoardNameText, IsTakenFromTheHostsOwnFile) {
  const ConfigCase& c = GetParam();
  // The host's reader is given the text itself, so these cases need no file on disk.
  EXPECT_EQ(host_of(c.host).board_name->read(c.text), c.board);
}

// Some literals are split after a \x escape because the escape takes in every hexadecimal digit
// that follows: in "Montr\x82al" written whole, the "a" would become part of the escape.
const ConfigCase kConfigCases[] = {
    {"IniNameAtTheTop", HostKind::kSynchronet,
     "; comment\r\nname=Vertrauen BBS\r\nlocation=Here\r\n[module]\r\nname=other\r\n",
     "Vertrauen BBS"},
    {"IniBlanksAroundAndCase", HostKind::kSynchronet, "  Name =  The Pit  \n", "The Pit"},
    {"IniKeyThatOnlyStartsWithName", HostKind::kSynchronet, "names=x\nname=Right\n", "Right"},
    // A name= of a section is another setting, not the board's.
    {"IniNameOnlyInASection", HostKind::kSynchronet, "location=x\n[logon]\nname=No\n",
     std::nullopt},
    {"IniEmptyName", HostKind::kSynchronet, "name=\n", std::nullopt},
    {"IniCodePage437Kept", HostKind::kSynchronet, "name=Caf\x82 \xb0\n", "Caf\x82 \xb0"},
    {"HjsonQuoteless", HostKind::kEnigma,
     "{\n  // the board\n  general: {\n    boardName: Xibalba BBS\n    prettyBoardName: x\n  "
     "}\n}\n",
     "Xibalba BBS"},
    {"HjsonQuotedWithEscapes", HostKind::kEnigma,
     "general: { menuFile: 'a.hjson', boardName: \"Caf\\u00e9 \\\"Noir\\\"\" }",
     "Caf\x82 \"Noir\""},
    {"HjsonUtf8ToCodePage437", HostKind::kEnigma, "{ general: { boardName: 'Montréal' } }",
     "Montr\x82"
     "al"},
    {"HjsonSkipsOtherObjectsAndComments", HostKind::kEnigma,
     "{\n  loginServers: { telnet: { port: 8888, boardName: no } }\n  /* general: {\n"
     "  boardName: commented } */\n  # general: x\n  paths: [ 'a', \"b\" ]\n"
     "  general: {\n    boardName: '''\n      Multi\n    '''\n  }\n}\n",
     "Multi"},
    {"HjsonNoGeneral", HostKind::kEnigma, "{ paths: { x: 1 } }", std::nullopt},
    {"HjsonBoardNameNotAString", HostKind::kEnigma, "{ general: { boardName: { a: 1 } } }",
     std::nullopt},
    {"HjsonCutShort", HostKind::kEnigma, "{ general: { boardName: \"Never ends", std::nullopt},
    {"JsonOfWwiv", HostKind::kWwiv,
     "{\n    \"version\": 5, \"header\": {\"a\": [1, 2]},\n    \"config\": {\n"
     "        \"newuserpw\": \"\",\n        \"systemname\": \"Reflections\",\n"
     "        \"sysopname\": \"Me\"\n    }\n}\n",
     "Reflections"},
    // WWIV keeps code page 437 bytes as they are in its JSON.
    {"JsonCodePage437Bytes", HostKind::kWwiv, "{\"config\": {\"systemname\": \"\xb0\xb1 Ice\"}}",
     "\xb0\xb1 Ice"},
    {"JsonSystemNameOutsideConfig", HostKind::kWwiv,
     "{\"systemname\": \"No\", \"config\": {\"sysopname\": \"x\"}}", std::nullopt},
    // Mystic 1.10's RecConfig: BBSName, a String[30], at 989; what is past its length is left.
    {"MysticBbsName", HostKind::kMystic,
     mystic_dat("1.10 A11",
                "\x0a"
                "Mystic Pit"
                "leftover"),
     "Mystic Pit"},
    {"MysticEmptyName", HostKind::kMystic, mystic_dat("1.10 A11", ""), std::nullopt},
    {"MysticNameLongerThanItsField", HostKind::kMystic,
     mystic_dat("1.10 A11",
                "\xff"
                "x"),
     std::nullopt},
    {"MysticFileCutShort", HostKind::kMystic, mystic_dat("1.10 A11", "").substr(0, 1000),
     std::nullopt},
    // A later version lays its configuration out otherwise.
    {"MysticOtherVersion", HostKind::kMystic,
     mystic_dat("1.12 A48",
                "\x0a"
                "Mystic Pit"),
     std::nullopt},
};

// Each case's name becomes the end of its test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Hosts, BoardNameText, ::testing::ValuesIn(kConfigCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(BoardNameFile, IsReadBesideTheUsersDirectoryOrNamedInTheReason) {
  platform::testing::ScratchDirectory dir;
  const std::string users = dir / "sbbs/data/user/";
  for (const char* made : {"sbbs/data/user", "sbbs/ctrl", "enigma/db", "enigma/config"}) {
    // Missing parents are made as well. enigma/db stays empty but is made all the same, since the
    // board's path to its configuration starts from there.
    std::filesystem::create_directories(dir / made);
  }
  platform::testing::write_bytes(dir / "sbbs/ctrl/main.ini", "name=Dockside\r\n");
  const Host& synchronet = host_of(HostKind::kSynchronet);
  // The users directory is sbbs/data/user/ and the name comes from sbbs/ctrl/main.ini, so the path
  // climbs two directories before it goes down into ctrl.
  EXPECT_EQ(read_board_name(synchronet, users), "Dockside");

  const Host& enigma = host_of(HostKind::kEnigma);
  try {
    read_board_name(enigma, dir / "enigma/db/");
    // FAIL records the failure and returns from the test; it throws nothing, so the handler below
    // runs only for a Failure from read_board_name.
    FAIL() << "no config.hjson";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("config/config.hjson: not found"), std::string::npos)
        << failure.what();
    EXPECT_NE(std::string(failure.what()).find("general.boardName"), std::string::npos);
  }
  // The file is now there and can be read, but general has no members, so the reason must change
  // from a missing file to a missing name.
  platform::testing::write_bytes(dir / "enigma/config/config.hjson", "{ general: {} }");
  try {
    read_board_name(enigma, dir / "enigma/db/");
    FAIL() << "no boardName";
  } catch (const Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("names no board"), std::string::npos)
        << failure.what();
  }
  // A host may have no such file, and then the pointer is null; it has to be tested before read or
  // path is used.
  EXPECT_EQ(host_of(HostKind::kNative).board_name, nullptr);
}

}  // namespace
}  // namespace marvol::survey
