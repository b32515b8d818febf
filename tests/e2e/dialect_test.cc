// The bulletin and the map in each host's form (--host, --dialect), as the run names and writes
// them and as marvol-view shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

// The start is compared as a C string, so it cannot hold a NUL byte.
struct FormFile {
  const char* extension;
  const char* start;  // of the bulletin's and the map's first line
};

// The order of the files matters: the console line is expected to name them in this order, joined
// by "and".
struct FormCase {
  const char* dialect;
  std::vector<FormFile> files;
};

// WWIV's form is two files: ANSI for its ANSI callers, pipe colours for the others, under the
// lower-case extensions WWIV appends to a name without one.
const FormCase kForms[] = {
    {"native", {{".BBS", "@X0F@MOREON@@BREAKON@@CLS@\r\n"}}},
    {"synchronet", {{".BBS", "@XON@@X0F\x01Q@CLS@\r\n"}}},
    {"ansi", {{".ANS", "\x1b[0;1;37;40m\x1b[2J\r\n"}}},
    {"wwiv", {{".ans", "\x1b[0;1;37;40m|[J\x1b[0;1;37;40m\xDB"}, {".msg", "|15|16|[J|15|16\xDB"}}},
};

// Twenty towns, so two pages.
std::string twenty_towns() {
  // Town 1 gets 20 users, Town 2 gets 19, down to one for Town 20: 210 users and no ties, so a
  // town's number is also its rank. Town 20 is therefore the last row of the second page, and
  // finding it shows that the output reaches the end. The telephones alternate between two area
  // codes.
  std::vector<UserFields> users;
  for (int town = 1; town <= 20; ++town) {
    for (int user = 0; user < 21 - town; ++user) {
      users.push_back(UserFields{.city = "Town " + std::to_string(town),
                                 .telephone = town % 2 == 0 ? "303-555-0100" : "416-555-0100"});
    }
  }
  return users_file(users);
}

// GoogleTest builds a new fixture for each test, so every test starts from a fresh directory with
// this configuration and users file; some then overwrite the users file or add an earlier
// bulletin.
class Dialects : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_ / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
    write_file(dir_ / "USERS.DAT", twenty_towns());
  }
  RunResult run(const std::vector<std::string>& args) {
    return run_program(marvol_program(), args, dir_.path());
  }
  // What marvol-view shows of a file, by its name alone.
  static std::string shown_in(const ScratchDirectory& dir, const std::string& file) {
    // NO_COLOR makes the viewer's output comparable as plain text between forms whose colour codes
    // differ, and --no-pause keeps it from waiting between pages. A failing status is recorded,
    // but the text is still returned, so the caller's comparison runs too.
    const RunResult result =
        run_program(MARVOL_VIEW_BINARY, {"--no-pause", file}, dir.path(), {{"NO_COLOR", "1"}});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return result.out;
  }
  std::string shown(const std::string& file) { return shown_in(dir_, file); }
  ScratchDirectory dir_;
};

TEST_F(Dialects, EachFormIsWrittenUnderItsExtensionAndShownAsTheNativeOne) {
  // The native output in the fixture's directory is the reference. Each form in the loop then gets
  // a directory of its own, so the exact list of entries can be checked without files of the forms
  // before it.
  ASSERT_EQ(run({"-q", "--map", "MAP"}).exit_status, 0);
  const std::string native_bulletin = shown("TOWNS.BBS");
  const std::string native_map = shown("MAP.BBS");
  ASSERT_NE(native_bulletin.find("Town 20"), std::string::npos) << native_bulletin;
  for (const FormCase& form : kForms) {
    SCOPED_TRACE(form.dialect);
    ScratchDirectory dir;
    write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
    write_file(dir / "USERS.DAT", twenty_towns());
    const RunResult result =
        run_program(marvol_program(), {"--dialect", form.dialect, "--map=MAP"}, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    std::vector<std::string> bulletins;
    std::vector<std::string> maps;
    for (const FormFile& file : form.files) {
      bulletins.push_back(std::string("TOWNS") + file.extension);
      maps.push_back(std::string("MAP") + file.extension);
    }
    // Handles one file or two; a form with a third file would need more here.
    const auto names = [](const std::vector<std::string>& files) {
      return files.size() == 1 ? files[0] : files[0] + " and " + files[1];
    };
    EXPECT_NE(result.out.find("written to " + names(bulletins) + "; map written to " + names(maps) +
                              "\n"),
              std::string::npos)
        << result.out;
    std::vector<std::string> entries = {"MARVOL.CFG", "USERS.DAT"};
    entries.insert(entries.end(), bulletins.begin(), bulletins.end());
    entries.insert(entries.end(), maps.begin(), maps.end());
    // The entries are compared in sequence, and byte order puts MAP.ans before MARVOL.CFG, so the
    // outputs cannot simply stay at the end.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(directory_entries(dir.path()), entries);
    for (std::size_t i = 0; i < form.files.size(); ++i) {
      SCOPED_TRACE(bulletins[i]);
      EXPECT_TRUE(read_file(dir / bulletins[i]).starts_with(form.files[i].start));
      EXPECT_TRUE(read_file(dir / maps[i]).starts_with(form.files[i].start));
      // The rows and the map as the native form shows them; WWIV's clear leaves no blank row
      // above the title bar.
      const auto without_blank_first_row = [&form](const std::string& shown) {
        // Puts back the blank row that the other forms show above the title bar, so that one
        // native text serves as the expectation for every form.
        return std::string(form.dialect) == "wwiv" ? "\n" + shown : shown;
      };
      // Reduces each run of newlines to one, so "a\n\n\nb" becomes "a\nb". Bulletins may then
      // differ in the blank rows around their page breaks, but not in a row of text.
      const auto without_blank_rows = [](std::string shown) {
        for (std::size_t at = shown.find("\n\n"); at != std::string::npos;
             at = shown.find("\n\n")) {
          shown.erase(at, 1);
        }
        return shown;
      };
      EXPECT_EQ(without_blank_rows(without_blank_first_row(this->shown_in(dir, bulletins[i]))),
                without_blank_rows(native_bulletin));
      // Blank rows are not removed here: apart from WWIV's first row, the map must match the
      // native one line for line.
      EXPECT_EQ(without_blank_first_row(this->shown_in(dir, maps[i])), native_map);
    }
  }
}

// Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
// "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The HTML page and the picture of every form: the screens of the pages as the host shows them,
// one continuous screen for the ANSI form, which its host pages itself.
TEST_F(Dialects, EachFormGivesItsPageAndPicture) {
  const struct {
    const char* dialect;
    const char* bulletin;
    std::size_t screens;
  } cases[] = {
      {"native", "TOWNS.BBS", 2}, {"synchronet", "TOWNS.BBS", 2}, {"ansi", "TOWNS.ANS", 1},
      {"wwiv", "TOWNS.ans", 2},   {"wwiv", "TOWNS.msg", 2},
  };
  // The viewer's help says when it was built without libansilove. The picture checks are then
  // skipped, while the HTML checks still run for every form.
  const bool pictures =
      run_program(MARVOL_VIEW_BINARY, {"--help"}, dir_.path()).out.find("without libansilove") ==
      std::string::npos;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialect);
    // Must come directly before the viewer runs: native and synchronet both write TOWNS.BBS, so
    // the file holds whichever form was written last.
    ASSERT_EQ(run({"-q", "--dialect", c.dialect}).exit_status, 0);
    const RunResult html =
        run_program(MARVOL_VIEW_BINARY, {"--html", "-", c.bulletin}, dir_.path());
    ASSERT_EQ(html.exit_status, 0) << html.err;
    EXPECT_EQ(count_of(html.out, "<section class=\"screen\">"), c.screens);
    // Exactly one match shows that the last row is neither lost nor repeated where the page is
    // split into screens. "Town 2" would not do, as it also matches "Town 20".
    EXPECT_EQ(count_of(html.out, "Town 20"), 1u);
    // Looks for what a clear-screen code would leave if the viewer passed it on as text; the next
    // check does the same for WWIV's own form of it.
    EXPECT_EQ(html.out.find("[2J"), std::string::npos);
    EXPECT_EQ(html.out.find("|[J"), std::string::npos);
    if (!pictures) continue;
    const RunResult png = run_program(MARVOL_VIEW_BINARY, {"--png", "-", c.bulletin}, dir_.path());
    ASSERT_EQ(png.exit_status, 0) << png.err;
    // A PNG file begins with the byte 0x89 and the letters PNG, so this tells a picture from an
    // error text on standard output.
    EXPECT_TRUE(png.out.starts_with("\x89PNG")) << c.bulletin;
  }
}

// --host writes the form of its host; --dialect overrides it.
TEST_F(Dialects, TheHostChoosesTheFormUnlessTheDialectSaysOtherwise) {
  // The last case gives the dialect before the host, to show that the override does not depend on
  // the order of the options.
  const struct {
    std::vector<std::string> args;
    const char* bulletin;
    const char* first_line;
  } cases[] = {
      {{"--host", "wwiv"}, "TOWNS.ans", "\x1b[0;1;37;40m|[J"},
      {{"--host", "wwiv", "--dialect", "synchronet"}, "TOWNS.BBS", "@XON@@X0F\x01Q@CLS@\r\n"},
      {{"--dialect=ansi", "--host=wwiv"}, "TOWNS.ANS", "\x1b[0;1;37;40m\x1b[2J\r\n"},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    write_file(dir / "MARVOL.CFG", configuration_text("", "TOWNS", "0"));
    // The fixture's USERS.DAT is in the native format, so a users file in WWIV's format is made
    // here under the name that host reads.
    ASSERT_EQ(
        run_program(make_users_program(),
                    {"--host", "wwiv", "--users", "40", "--towns", "20", "--output", "user.lst"},
                    dir.path())
            .exit_status,
        0);
    std::vector<std::string> args = c.args;
    args.push_back("-q");
    const RunResult result = run_program(marvol_program(), args, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    std::vector<std::string> entries = {"MARVOL.CFG", c.bulletin, "user.lst"};
    // WWIV's form writes a second file. Index 2 puts it between TOWNS.ans and user.lst, which
    // keeps the list in byte order. The std::string makes this a comparison of text and not of
    // pointers.
    if (std::string(c.bulletin) == "TOWNS.ans") entries.insert(entries.begin() + 2, "TOWNS.msg");
    EXPECT_EQ(directory_entries(dir.path()), entries);
    EXPECT_TRUE(read_file(dir / c.bulletin).starts_with(c.first_line)) << c.bulletin;
  }
}

TEST_F(Dialects, AnEarlierBulletinInAnotherFormIsLeftAsItWas) {
  write_file(dir_ / "TOWNS.BBS", "an earlier bulletin\r\n");
  // The same base name TOWNS now leads to TOWNS.ANS, so changing the form neither overwrites nor
  // removes the bulletin of the form used before.
  ASSERT_EQ(run({"-q", "--dialect=ansi"}).exit_status, 0);
  EXPECT_EQ(read_file(dir_ / "TOWNS.BBS"), "an earlier bulletin\r\n");
  EXPECT_TRUE(read_file(dir_ / "TOWNS.ANS").starts_with("\x1b[0;1;37;40m\x1b[2J\r\n"));
}

TEST_F(Dialects, AMapNamedLikeTheBulletinOfItsFormIsRefused) {
  write_file(dir_ / "TOWNS.ANS", "an earlier bulletin\r\n");
  // "./TOWNS" is spelled differently from the configuration's TOWNS, yet it is refused, so the
  // comparison is of the files meant and not of the two strings. It is made before writing: the
  // earlier bulletin is still whole afterwards.
  const RunResult result = run({"--dialect", "ansi", "--map", "./TOWNS"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.err.find("marvol: --map ./TOWNS: names the bulletin of MARVOL.CFG line 3 "
                            "(TOWNS.ANS); each output needs a file of its own"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(read_file(dir_ / "TOWNS.ANS"), "an earlier bulletin\r\n");
  // The same base name in another form's extension is another file.
  EXPECT_EQ(run({"-q", "--dialect", "wwiv", "--map", "TOWNS.ANS"}).exit_status, 0);
  // A name that already has an extension keeps it, and WWIV's own is appended. The map therefore
  // goes to TOWNS.ANS.ans and TOWNS.ANS.msg, apart from the bulletin's TOWNS.ans and TOWNS.msg.
  EXPECT_TRUE(read_file(dir_ / "TOWNS.ANS.ans").starts_with("\x1b[0;1;37;40m|[J"));
  EXPECT_TRUE(read_file(dir_ / "TOWNS.ANS.msg").starts_with("|15|16|[J"));
}

// A caller's text is shown in each form as its host would show it: only what that host would
// obey is changed, and the other hosts' rows read as their callers write a place.
TEST_F(Dialects, ACallersTownIsShownAsTypedButForWhatItsHostWouldObey) {
  std::vector<UserFields> users;
  // The texts hold characters that some host treats as the start of a code: "@", "|" and "%".
  // "100% Dallas" is the counterexample, a percent sign followed by a space, which stays in every
  // form. With no region, the native form keeps the comma after Miami and the others drop it.
  const std::pair<const char*, const char*> towns[] = {
      {"Erie @", "814-555-0100"}, {"|04Pipe", "303-555-0100"}, {"100% Dallas", "214-555-0100"},
      {"%UN", "214-555-0100"},    {"Miami", "999-555-0100"},  // no area code of the table: no
                                                              // region
  };
  for (const auto& [town, telephone] : towns) {
    users.push_back(UserFields{.city = town, .telephone = telephone});
  }
  // Replaces the twenty towns of SetUp, so the bulletin holds these five places alone.
  write_file(dir_ / "USERS.DAT", users_file(users));
  const struct {
    const char* dialect;
    const char* bulletin;
    std::vector<std::string> cells;
  } cases[] = {
      {"native",
       "TOWNS.BBS",
       {"Erie ?, PA", "|04Pipe, CO", "100% Dallas, TX", "%UN, TX", "Miami,"}},
      {"synchronet",
       "TOWNS.BBS",
       {"Erie ?, PA", "?04Pipe, CO", "100% Dallas, TX", "%UN, TX", "Miami"}},
      {"ansi", "TOWNS.ANS", {"Erie @, PA", "|04Pipe, CO", "100% Dallas, TX", "?UN, TX", "Miami"}},
      {"wwiv", "TOWNS.ans", {"Erie @, PA", "?04Pipe, CO", "100% Dallas, TX", "%UN, TX", "Miami"}},
      {"wwiv", "TOWNS.msg", {"Erie @, PA", "?04Pipe, CO", "100% Dallas, TX", "%UN, TX", "Miami"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bulletin);
    ASSERT_EQ(run({"-q", "--dialect", c.dialect}).exit_status, 0);
    const std::string bulletin = read_file(dir_ / c.bulletin);
    // Taken by value because it is padded to the 22 columns of the town cell. The padding makes
    // the match exact: "Miami" followed by 17 spaces does not match a cell that reads "Miami,". A
    // replaced character becomes one "?", so the width of a cell does not change.
    for (std::string cell : c.cells) {
      cell.resize(22, ' ');
      EXPECT_EQ(count_of(bulletin, " " + cell + " "), 1u) << cell;
    }
  }
}

TEST_F(Dialects, ABadDialectTouchesNoFile) {
  write_file(dir_ / "TOWNS.BBS", "an earlier bulletin\r\n");
  // In turn: no value, an unknown name, an empty value, the option given twice, and a known name
  // in the wrong case. The first list spells out its type because the bare braces after it give
  // the compiler nothing to deduce one from.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--dialect"},
                                               {"--dialect", "pcboard"},
                                               {"--dialect="},
                                               {"--dialect", "ansi", "--dialect", "wwiv"},
                                               {"-q", "--dialect", "ANSI", "--map", "M"}}) {
    const RunResult result = run(args);
    // Status 2 marks a wrong command line, as opposed to the 1 of a run that was refused for its
    // output names.
    EXPECT_EQ(result.exit_status, 2) << args.back();
    EXPECT_NE(result.err.find("'--dialect'"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("usage: marvol"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // In the last case --map M is valid in itself, so this also shows that no map is written when
    // another option is wrong.
    EXPECT_EQ(directory_entries(dir_.path()),
              (std::vector<std::string>{"MARVOL.CFG", "TOWNS.BBS", "USERS.DAT"}));
    EXPECT_EQ(read_file(dir_ / "TOWNS.BBS"), "an earlier bulletin\r\n");
  }
}

}  // namespace
}  // namespace marvol::e2e
