// How marvol finds the host's files (names in any case, as DOS sees them) and what it warns the
// sysop of without failing the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

// Planted before a run, so that a bulletin replaced can be told from one left alone by its bytes.
constexpr const char* kOldBulletin = "an earlier bulletin\r\n";

// Two users alike but for the screening field. The 0 of kExcluded equals the "0" these tests pass
// last to configuration_text, so the run reads that user without counting it; kOakdale is counted,
// and its 919 number puts the town down as "Oakdale, NC".
const UserFields kOakdale{.city = "Oakdale", .telephone = "919-555-0100"};
const UserFields kExcluded{.city = "Oakdale", .telephone = "919-555-0100", .screening = 0};

// One run that ends with status 0, with the exact text expected on each stream. The users pointer
// refers to a string of static storage below, so it stays good for as long as the test parameters
// do.
struct WarningCase {
  const char* name;
  std::vector<std::string> args;
  const std::string* users;  // nullptr: no users file
  const char* out;           // the summary line, or "" for a quiet run
  const char* err;
};

class Warning : public testing::TestWithParam<WarningCase> {};

// The old bulletin is planted first, so an empty TOWNS.BBS afterwards shows that the run wrote it:
// with no user counted, the bulletin is still replaced.
TEST_P(Warning, GoesToStandardErrorAndTheRunEndsNormally) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  if (GetParam().users != nullptr) write_file(dir / "USERS.DAT", *GetParam().users);
  write_file(dir / "TOWNS.BBS", kOldBulletin);

  const RunResult run = run_program(marvol_program(), GetParam().args, dir.path());

  EXPECT_EQ(run.exit_status, 0);
  // The dereference applies to out, not to GetParam(): a first character of NUL means an empty
  // string, for which standard output must be wholly empty. Otherwise the summary is wrapped in
  // the usual console text, and the run's date is taken out because it changes from day to day.
  EXPECT_EQ(without_run_date(run.out),
            *GetParam().out == 0 ? "" : normal_console_text(GetParam().out));
  EXPECT_EQ(run.err, GetParam().err);
  // Both sides are bools: the bulletin is empty exactly when a warning is expected. With
  // kOneCounted no warning comes, so the bulletin must hold something.
  EXPECT_EQ(read_file(dir / "TOWNS.BBS").empty(), std::string(GetParam().err) != "");
}

// The excluded user stands first, so the counted one is reached after a user is passed over: 2
// read, 1 counted.
const std::string kOneCounted = users_file({kExcluded, kOakdale});
const std::string kNoneCounted = users_file({kExcluded, kExcluded});
// One byte short of a 1024-byte record, the longest file that still holds no whole one.
const std::string kShort(1023, 'x');

// NoWholeRecord and EveryUserExcluded reach a count of zero by different ways, and the warning
// must tell them apart. The second also runs with --quiet, which drops the summary but not the
// warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, Warning,
    testing::Values(
        WarningCase{"NoWholeRecord",
                    {},
                    &kShort,
                    "0 users read, 0 counted, 0 towns; 0 rows in 0 pages written to TOWNS.BBS",
                    "marvol: warning: no user was counted: USERS.DAT holds no whole 1024-byte "
                    "record\n"},
        WarningCase{"EveryUserExcluded",
                    {"--quiet"},
                    &kNoneCounted,
                    "",
                    "marvol: warning: no user was counted: all 2 users of USERS.DAT have the "
                    "excluded value of MARVOL.CFG line 4 in their screening field\n"},
        WarningCase{"OneUserCounted",
                    {},
                    &kOneCounted,
                    "2 users read, 1 counted, 1 town; 1 row in 1 page written to TOWNS.BBS",
                    ""}),
    [](const auto& test) { return std::string(test.param.name); });

// A users file that is not there fails the run, since counting no users would replace a good
// bulletin with an empty one and report success: the reason names the path tried and what stands
// there instead, and no file is touched.
struct MissingUsersFile {
  const char* name;
  const char* users_directory;
  // Runs once the configuration, the old bulletin and an empty bbs/ are in place, and before the
  // directories are listed, so what it plants belongs to the expected state.
  std::function<void(const std::filesystem::path& dir)> plant;
  // The text between "marvol: " and the newline; it is compared whole, hints included.
  const char* reason;
};

class MissingUsersFileTest : public testing::TestWithParam<MissingUsersFile> {};

TEST_P(MissingUsersFileTest, FailsNamingThePathAndTouchesNoFile) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text(GetParam().users_directory, "TOWNS", "0"));
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  std::filesystem::create_directory(dir / "bbs");
  GetParam().plant(dir.path());
  // Both listings are taken after planting and before the run, so that a file made or removed by
  // the run shows as a difference.
  const auto before = directory_entries(dir.path());
  const auto before_in_bbs = directory_entries(dir / "bbs");

  // An export is asked for too, so a towns.csv begun before the users file was missed would show
  // in the listing.
  const RunResult run = run_program(marvol_program(), {"--export", "towns.csv"}, dir.path());

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_EQ(run.err, std::string("marvol: ") + GetParam().reason + "\n");
  EXPECT_EQ(directory_entries(dir.path()), before);
  EXPECT_EQ(directory_entries(dir / "bbs"), before_in_bbs);
  // The listings compare names, which a rewritten bulletin would not change, so its bytes are
  // checked apart.
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), kOldBulletin);
}

// The middle part the reasons share: the path tried goes before it, and any hint about what stands
// there goes after it.
constexpr const char* kNotThere =
    ": the users file is not there, so no user can be read; no file was touched and the "
    "bulletin stays as it was";

const std::string kNoFile = std::string("USERS.DAT") + kNotThere;
// "bbs" and "USERS.DAT" join to "bbsUSERS.DAT" in the run's own directory, so the file the case
// plants at bbs/USERS.DAT is not the one tried.
const std::string kNoSeparator =
    std::string("bbsUSERS.DAT") + kNotThere +
    "; MARVOL.CFG line 2 (\"bbs\") does not end in a directory separator such as \"/\", so "
    "USERS.DAT was put straight after it";
const std::string kDanglingBesideReal = std::string("USERS.DAT") + kNotThere +
                                        "; it is a symbolic link to nothing (old/USERS.DAT); "
                                        "'users.dat' beside it differs from it only in case";
// The path carries the lower-case name found in the directory, not the USERS.DAT looked for, since
// the variant was taken before its link proved to lead nowhere.
const std::string kDanglingVariant =
    std::string("bbs/users.dat") + kNotThere + "; it is a symbolic link to nothing (gone)";

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingUsersFileTest,
    testing::Values(
        MissingUsersFile{"NothingThere", "", [](const auto&) {}, kNoFile.c_str()},
        MissingUsersFile{"Line2WithoutItsSeparator", "bbs",
                         [](const auto& dir) { write_file(dir / "bbs/USERS.DAT", "x"); },
                         kNoSeparator.c_str()},
        MissingUsersFile{"DanglingLinkBesideARealFileInAnotherCase", "",
                         [](const auto& dir) {
                           // A whole, readable user, so the failure shows that the variant is
                           // named in the reason but not read in place of the broken link. The two
                           // names need a file system that tells case apart.
                           write_file(dir / "users.dat", users_file({kOakdale}));
                           // No old/ directory is made, and creating a link does not need its
                           // target to exist, so the link dangles.
                           std::filesystem::create_symlink("old/USERS.DAT", dir / "USERS.DAT");
                         },
                         kDanglingBesideReal.c_str()},
        MissingUsersFile{
            "OnlyVariantIsADanglingLink", "bbs/",
            [](const auto& dir) { std::filesystem::create_symlink("gone", dir / "bbs/users.dat"); },
            kDanglingVariant.c_str()}),
    [](const auto& test) { return std::string(test.param.name); });

// Bytes after the last whole record are no user, but a file being written or cut short when
// copied looks so: a warning names them, the records before them count, and the status stays 0.
TEST(StrayBytes, AtTheEndOfUsersDatAreAWarningNamingTheirCount) {
  // The least and the greatest remainder of a 1024-byte record, and one between. A count of 1 also
  // takes the singular wording, "1 byte ... is".
  for (const std::size_t stray : {1u, 37u, 1023u}) {
    SCOPED_TRACE(stray);
    ScratchDirectory dir;
    write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
    // Two whole records and then the stray bytes, which is why the warning places them "after
    // record 2".
    write_file(dir / "USERS.DAT", users_file({kOakdale, kOakdale}) + std::string(stray, 'x'));
    const RunResult run =
        run_program(marvol_program(), {"--quiet", "--log", "marvol.log"}, dir.path());
    EXPECT_EQ(run.exit_status, 0);
    const std::string warning =
        "USERS.DAT: " + std::to_string(stray) + (stray == 1 ? " byte" : " bytes") +
        " at its end after record 2 " + (stray == 1 ? "is" : "are") +
        " no whole 1024-byte record and were not read (the host may have been writing the file, "
        "or it was cut short when copied)";
    // The warning comes out in spite of --quiet, and it is the whole of standard error.
    EXPECT_EQ(run.err, "marvol: warning: " + warning + "\n");
    EXPECT_NE(read_file(dir / "marvol.log").find(" warning: " + warning + "\n"), std::string::npos);
    EXPECT_NE(read_file(dir / "TOWNS.BBS").find("Oakdale, NC"), std::string::npos);
  }
}

// What the reason adds about line 2 fits the host run: its own file's name, a blank after the
// separator, a DOS path written as the host under DOSBox knows it, and a board of another host.
TEST(MissingUsersFile, TheReasonSaysWhatLine2OrTheBoardsFilesPointAt) {
  const struct {
    const char* host;
    const char* line_2;
    // Written with the single byte "x": the hints depend on which name is in the directory, not on
    // a readable users file.
    const char* planted;  // in bbs/
    // Matched against the end of the message, so a row may give the closing hint alone, as the
    // first wwiv row and the enigma row do.
    const char* reason;   // after "marvol: "
  } cases[] = {
      {"synchronet", "bbs", "user.tab",
       "bbsuser.tab: the users file is not there, so no user can be read; no file was touched and "
       "the bulletin stays as it was (nor is bbsuser.dat); MARVOL.CFG line 2 (\"bbs\") does not "
       "end in a directory separator such as \"/\", so user.tab was put straight after it"},
      {"wwiv", "bbs", "user.lst", "so user.lst was put straight after it"},
      {"enigma", "bbs", "user.sqlite3", "so user.sqlite3 was put straight after it"},
      {"native", "bbs/ ", "USERS.DAT",
       "bbs/ USERS.DAT: the users file is not there, so no user can be read; no file was touched "
       "and the bulletin stays as it was; MARVOL.CFG line 2 (\"bbs/ \") ends in a blank, which is "
       "part of the name, so USERS.DAT was put after the blank: remove what follows the "
       "directory's closing \"/\""},
      {"native", "C:\\MAIN\\", "USERS.DAT",
       "C:\\MAIN\\USERS.DAT: the users file is not there, so no user can be read; no file was "
       "touched and the bulletin stays as it was; MARVOL.CFG line 2 (\"C:\\MAIN\\\") is a DOS "
       "path, which names no directory on this machine: write this machine's path of that "
       "directory, ending in \"/\" (with DOSBox's MOUNT C /srv/bbs, C:\\MAIN\\ is "
       "/srv/bbs/MAIN/)"},
      {"synchronet", "bbs/", "USERS.DAT",
       "bbs/user.tab: the users file is not there, so no user can be read; no file was touched "
       "and the bulletin stays as it was (nor is bbs/user.dat); it holds USERS.DAT, the native "
       "host's users file: run without --host"},
      {"wwiv", "bbs/", "user.tab",
       "bbs/user.lst: the users file is not there, so no user can be read; no file was touched "
       "and the bulletin stays as it was; it holds user.tab, as a Synchronet board does: run with "
       "--host synchronet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.line_2);
    ScratchDirectory dir;
    write_file(dir / "MARVOL.CFG", configuration_text(c.line_2, "TOWNS", "0"));
    std::filesystem::create_directory(dir / "bbs");
    write_file(dir / "bbs" / c.planted, "x");
    const RunResult run = run_program(marvol_program(), {"--quiet", "--host", c.host}, dir.path());
    if (run.exit_status == 2) continue;  // a build without SQLite reads no ENiGMA½ board
    EXPECT_EQ(run.exit_status, 1);
    const std::string err = run.err;
    ASSERT_TRUE(err.ends_with(std::string(c.reason) + "\n")) << err;
    // rfind from position 0 can match nowhere but at the start, so this checks the prefix that the
    // rows leave out.
    EXPECT_EQ(err.rfind("marvol: ", 0), 0u) << err;
    // No bulletin was planted here, so the list also shows that the failed run created none.
    EXPECT_EQ(directory_entries(dir.path()), (std::vector<std::string>{"MARVOL.CFG", "bbs"}));
  }
}

// The configuration and the users file are both found by their lower-case names, while the
// messages and the bulletin keep the spelling TOWNS.BBS.
TEST(FileNameCase, LowerCaseUsersFileAndConfigurationAreRead) {
  ScratchDirectory dir;
  write_file(dir / "marvol.cfg", configuration_text("", "TOWNS", "0"));
  write_file(dir / "users.dat", users_file({kOakdale, kOakdale}));

  const RunResult run = run_marvol(dir.path());

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      without_run_date(run.out),
      normal_console_text("2 users read, 2 counted, 1 town; 1 row in 1 page written to TOWNS.BBS"));
  EXPECT_NE(read_file(dir / "TOWNS.BBS").find("Oakdale, NC"), std::string::npos);
}

TEST(FileNameCase, UsersFileInADirectoryNamedOnLine2IsFoundInAnyCase) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir / "host");
  write_file(dir / "MARVOL.CFG", configuration_text("host/", "TOWNS", "0"));
  write_file(dir / "host/Users.Dat", users_file({kOakdale}));
  const RunResult run = run_marvol(dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(read_file(dir / "TOWNS.BBS").find("Oakdale, NC"), std::string::npos);
}

// The variants differ in content so that the summary tells which were read: marvol.cfg would name
// OTHER.BBS, and users.dat would give 2 users. "1 user read" and "TOWNS.BBS" together show that
// both exact names won.
TEST(FileNameCase, ExactNameIsTakenBeforeAnyVariant) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
  write_file(dir / "marvol.cfg", configuration_text("", "OTHER", "0"));
  write_file(dir / "USERS.DAT", users_file({kOakdale}));
  write_file(dir / "users.dat", users_file({kOakdale, kOakdale}));
  const RunResult run = run_marvol(dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(
      without_run_date(run.out),
      normal_console_text("1 user read, 1 counted, 1 town; 1 row in 1 page written to TOWNS.BBS"));
}

// In each case one of the two lists holds two spellings and neither is the exact name, while the
// other list holds the exact one, so a single ambiguity causes the failure.
struct TwoVariants {
  const char* name;
  std::vector<std::string> configurations;
  std::vector<std::string> users_files;
  const char* reason;
};

class TwoVariantsTest : public testing::TestWithParam<TwoVariants> {};

// Choosing either spelling could read the wrong file, so the run must stop with status 1 before it
// writes, leaving the planted bulletin and the directory as they were.
TEST_P(TwoVariantsTest, FailNamingBothAndTouchNoFile) {
  ScratchDirectory dir;
  for (const std::string& name : GetParam().configurations) {
    write_file(dir / name, configuration_text("", "TOWNS", "0"));
  }
  for (const std::string& name : GetParam().users_files) {
    write_file(dir / name, users_file({kOakdale}));
  }
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  const auto before = directory_entries(dir.path());

  const RunResult run = run_marvol(dir.path());

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_EQ(run.err, std::string("marvol: ") + GetParam().reason + "\n");
  EXPECT_EQ(directory_entries(dir.path()), before);
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), kOldBulletin);
}

// The reason lists the names in byte order, capitals first, whatever the order they were made in:
// users.dat is written before Users.dat but named after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoVariantsTest,
    testing::Values(
        TwoVariants{"UsersFile",
                    {"MARVOL.CFG"},
                    {"users.dat", "Users.dat"},
                    "USERS.DAT: not found under that name, and 2 names in its directory differ "
                    "from it only in case: 'Users.dat', 'users.dat'; rename or remove all but one"},
        TwoVariants{"Configuration",
                    {"marvol.cfg", "Marvol.Cfg"},
                    {"USERS.DAT"},
                    "MARVOL.CFG: not found under that name, and 2 names in its directory differ "
                    "from it only in case: 'Marvol.Cfg', 'marvol.cfg'; rename or remove all but "
                    "one"}),
    [](const auto& test) { return std::string(test.param.name); });

// Finding a name in any case holds for the files read, not for the bulletin written: "towns" makes
// a new towns.BBS and leaves the TOWNS.BBS beside it untouched.
TEST(FileNameCase, BulletinIsWrittenUnderTheExactNameConfigured) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "towns", "0"));
  write_file(dir / "USERS.DAT", users_file({kOakdale}));
  write_file(dir / "TOWNS.BBS", kOldBulletin);
  const RunResult run = run_marvol(dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(read_file(dir / "TOWNS.BBS"), kOldBulletin);
  EXPECT_NE(read_file(dir / "towns.BBS").find("Oakdale, NC"), std::string::npos);
}

// The name holds a real escape byte, and ESC [2J clears an ANSI terminal if printed raw. The
// summary must therefore show the byte as the four characters \x1b, while the file on disk keeps
// the byte itself in its name.
TEST(Summary, BulletinNameWithAControlByteIsShownEscaped) {
  ScratchDirectory dir;
  write_file(dir / "MARVOL.CFG", configuration_text("", "T\x1b[2J", "0"));
  write_file(dir / "USERS.DAT", users_file({kOakdale}));
  const RunResult run = run_marvol(dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(without_run_date(run.out),
            normal_console_text("1 user read, 1 counted, 1 town; 1 row in 1 page written "
                                "to T\\x1b[2J.BBS"));
  EXPECT_NE(read_file(dir / "T\x1b[2J.BBS").find("Oakdale, NC"), std::string::npos);
}

}  // namespace
}  // namespace marvol::e2e
