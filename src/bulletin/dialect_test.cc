#include "bulletin/dialect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "bulletin/page_lines.h"
#include "bulletin/pages.h"
#include "bulletin/ranked_list.h"
#include "bulletin/region_map.h"
#include "platform/testing/scratch.h"
#include "tally/tally_file.h"

#ifndef MARVOL_BULLETIN_TESTDATA
#define MARVOL_BULLETIN_TESTDATA "testdata"
#endif

namespace marvol::bulletin {
namespace {

using platform::testing::read_bytes;
using platform::testing::ScratchDirectory;
using platform::testing::write_bytes;

constexpr Dialect kEveryDialect[] = {Dialect::kNative,     Dialect::kSynchronet, Dialect::kAnsi,
                                     Dialect::kWwiv,       Dialect::kWwivPlain,  Dialect::kMystic,
                                     Dialect::kMysticPlain};

TEST(DisplayCodes, ColourOfEachAttributeInEachForm) {
  const struct {
    std::uint8_t attribute;
    const char* at_x;  // native and Synchronet
    const char* sgr;   // ANSI and WWIV
  } cases[] = {
      // Black on black is never "@X00", which some hosts take to save the colour.
      {0x00, "@X80", "\x1b[0;30;40m"},
      {0x07, "@X07", "\x1b[0;37;40m"},
      {0x0F, "@X0F", "\x1b[0;1;37;40m"},
      {0x1F, "@X1F", "\x1b[0;1;37;44m"},
      {0x71, "@X71", "\x1b[0;34;47m"},
      {0x8F, "@X8F", "\x1b[0;1;5;37;40m"},
      {0xF0, "@XF0", "\x1b[0;5;30;47m"},
      {0x36, "@X36", "\x1b[0;33;46m"},
      {0xC9, "@XC9", "\x1b[0;1;5;34;41m"},
      // Nor "@XFF", which restores it.
      {0xFF, "@X7F", "\x1b[0;1;5;37;47m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(DisplayCodes(Dialect::kNative).colour(c.attribute), c.at_x);
    EXPECT_EQ(DisplayCodes(Dialect::kSynchronet).colour(c.attribute), c.at_x);
    EXPECT_EQ(DisplayCodes(Dialect::kAnsi).colour(c.attribute), c.sgr);
    EXPECT_EQ(DisplayCodes(Dialect::kWwiv).colour(c.attribute), c.sgr);
  }
  // WWIV's pipe colours: the foreground, then 16 plus the background.
  const struct {
    std::uint8_t attribute;
    const char* pipes;
  } pipe_cases[] = {{0x00, "|00|16"}, {0x0F, "|15|16"}, {0x1F, "|15|17"},
                    {0x7F, "|15|23"}, {0x8F, "|15|24"}, {0xC9, "|09|28"}};
  for (const auto& c : pipe_cases) {
    EXPECT_EQ(DisplayCodes(Dialect::kWwivPlain).colour(c.attribute), c.pipes);
  }
}

TEST(Dialects, NamesAndExtensions) {
  const struct {
    const char* name;
    Dialect dialect;
    std::vector<std::string> extensions;  // of each file of the form
  } cases[] = {
      {"native", Dialect::kNative, {".BBS"}},
      {"synchronet", Dialect::kSynchronet, {".BBS"}},
      {"ansi", Dialect::kAnsi, {".ANS"}},
      // WWIV appends these, in lower case, to a name without extension.
      {"wwiv", Dialect::kWwiv, {".ans", ".msg"}},
      // Mystic shows NAME.ans to ANSI callers, else NAME.asc.
      {"mystic", Dialect::kMystic, {".ans", ".asc"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialect_named(c.name), c.dialect) << c.name;
    EXPECT_EQ(dialect_name(c.dialect), c.name);
    std::vector<std::string> extensions;
    for (const Dialect file : files_of_form(c.dialect)) {
      extensions.emplace_back(DisplayCodes(file).extension());
    }
    EXPECT_EQ(extensions, c.extensions) << c.name;
  }
  // WWIV's file for callers without ANSI is never a form of its own.
  for (const char* other : {"", "ANSI", "enigma", "pcb", "native ", "wwiv-plain", "mystic-plain"}) {
    EXPECT_EQ(dialect_named(other), std::nullopt) << other;
  }
}

// Sixteen towns, two pages: the tally that gives them, ranked by users. Two towns hold bytes
// that some form would take for the start of a code ("@" is "?" in every list line already).
std::string two_page_bulletin(Dialect dialect) {
  ScratchDirectory dir;
  {
    survey::TallyFile tally(dir / "CITY.DAT");
    const char* towns[] = {"Tulsa",   "Mobile", "Pipe|[J|@!", "Boise", "Laramie", "100%PA Mills",
                           "Fargo",   "Provo",  "Eugene",     "Macon", "Moab",    "Butte",
                           "Kearney", "Ames",   "Bend",       "Nome"};
    const char* regions[] = {"OK", "AL", "WA", "ID", "WY", "PA", "ND", "UT",
                             "OR", "GA", "UT", "MT", "NE", "IA", "OR", "AK"};
    for (int town = 0; town < 16; ++town) {
      for (int user = 0; user < 17 - town; ++user) {
        tally.add(towns[town], regions[town], static_cast<std::int16_t>(10 * town + user), user,
                  town, 3 * user);
      }
    }
  }
  const ListFiles files = list_files_in(dir / "");
  build_ranked_list(files, DisplayCodes(dialect).at_signs());
  const std::string path = dir / ("TOWNS" + std::string(DisplayCodes(dialect).extension()));
  const BulletinSummary summary = write_bulletin_file(path, files.second_list, kAllRows, dialect);
  EXPECT_EQ(summary.pages, 2u);
  return read_bytes(path);
}

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The golden files were checked by eye in marvol-view and against the native one; a change to
// any form's bytes shows here first. On a difference the bytes written are left beside the test
// for a look.
TEST(Dialects, TwoPagesMatchTheirGoldenFile) {
  for (const Dialect dialect : kEveryDialect) {
    const std::string name = "two_pages_" + std::string(dialect_name(dialect)) +
                             std::string(DisplayCodes(dialect).extension());
    const std::string written = two_page_bulletin(dialect);
    const std::string golden = read_bytes(std::string(MARVOL_BULLETIN_TESTDATA) + "/" + name);
    if (written == golden) continue;
    const auto [at, ignored] =
        std::mismatch(written.begin(), written.end(), golden.begin(), golden.end());
    ADD_FAILURE() << name << " differs from byte " << (at - written.begin()) << " on ("
                  << written.size() << " bytes written, " << golden.size()
                  << " golden); written to " << name << ".written";
    write_bytes(name + ".written", written);
  }
}

// What each form holds of page codes: what its host needs and nothing it does not know.
TEST(Dialects, EachFormHoldsOnlyTheCodesItsHostKnows) {
  const std::regex other_escapes("\x1b\\[[0-9;]*m");
  {
    const std::string native = two_page_bulletin(Dialect::kNative);
    EXPECT_EQ(count_of(native, "@X0F@MOREON@@BREAKON@@CLS@\r\n"), 2u);
    EXPECT_EQ(count_of(native, "@MORE@"), 1u);
    EXPECT_EQ(count_of(native, "Pipe|[J|?!"), 1u);
  }
  {
    const std::string synchronet = two_page_bulletin(Dialect::kSynchronet);
    // Ctrl-A Q resets Synchronet's line count before each clear, so the clear never prompts.
    EXPECT_TRUE(synchronet.starts_with("@XON@@X0F\x01Q@CLS@\r\n"));
    EXPECT_EQ(count_of(synchronet, "@XON@"), 1u);
    EXPECT_EQ(count_of(synchronet, "\x01Q@CLS@"), 2u);
    EXPECT_EQ(count_of(synchronet, "@CLS@"), 2u);
    EXPECT_EQ(count_of(synchronet, "@MORE@"), 1u);
    EXPECT_EQ(count_of(synchronet, "@MOREON@") + count_of(synchronet, "@BREAKON@"), 0u);
    // Every "@" starts an upper-case "@X" code or one of the three page codes.
    const std::string rest = std::regex_replace(
        synchronet, std::regex("@X[0-9A-F]{2}|@XON@|@CLS@|@MORE@"), std::string());
    EXPECT_EQ(rest.find('@'), std::string::npos);
    EXPECT_EQ(count_of(synchronet, "@X00") + count_of(synchronet, "@XFF"), 0u);
    // The pipe before "[" starts no Renegade or Celerity code.
    EXPECT_EQ(count_of(synchronet, "Pipe|[J|?!"), 1u);
  }
  {
    const std::string ansi = two_page_bulletin(Dialect::kAnsi);
    EXPECT_TRUE(ansi.starts_with("\x1b[0;1;37;40m\x1b[2J\r\n"));
    EXPECT_EQ(count_of(ansi, "\x1b[2J"), 1u);
    // No cursor positioning and no ENiGMA½ "%" code from a caller's text; a "@" is its text.
    const std::string rest = std::regex_replace(ansi, other_escapes, std::string());
    EXPECT_EQ(count_of(rest, "\x1b"), 1u);
    EXPECT_EQ(count_of(rest, "Pipe|[J|@!"), 1u);
    EXPECT_EQ(count_of(rest, "100?PA Mills"), 1u);
    EXPECT_EQ(rest.find('%'), std::string::npos);
  }
  for (const Dialect wwiv_file : files_of_form(Dialect::kWwiv)) {
    const std::string wwiv = two_page_bulletin(wwiv_file);
    // The clear starts the title bar's line.
    const std::string colour = DisplayCodes(wwiv_file).colour(0x0F);
    EXPECT_TRUE(wwiv.starts_with(colour + "|[J" + colour + "\xDB")) << wwiv.substr(0, 40);
    EXPECT_EQ(count_of(wwiv, "|[J"), 2u);
    EXPECT_EQ(count_of(wwiv, "|@!"), 1u);
    EXPECT_EQ(count_of(wwiv, "Pipe?[J?@!"), 1u);
    const std::string rest = std::regex_replace(wwiv, other_escapes, std::string());
    EXPECT_EQ(rest.find('\x1b'), std::string::npos);
    if (wwiv_file == Dialect::kWwivPlain) {
      EXPECT_EQ(wwiv.find('\x1b'), std::string::npos);
    }
  }
  for (const Dialect mystic_file : files_of_form(Dialect::kMystic)) {
    const std::string mystic = two_page_bulletin(mystic_file);
    // No automatic pause in the file; the clear starts the title bar's line.
    const std::string colour = DisplayCodes(mystic_file).colour(0x0F);
    EXPECT_TRUE(mystic.starts_with("|PO" + colour + "|CL" + colour + "\xDB"))
        << mystic.substr(0, 40);
    EXPECT_EQ(count_of(mystic, "|PO"), 1u);
    EXPECT_EQ(count_of(mystic, "|CL"), 2u);
    EXPECT_EQ(count_of(mystic, "|PA"), 1u);
    // "|[" starts a code of Mystic's, "|@" none; "%" and "@" are text there.
    EXPECT_EQ(count_of(mystic, "Pipe|PI[J|@!"), 1u);
    EXPECT_EQ(count_of(mystic, "100%PA Mills"), 1u);
    if (mystic_file == Dialect::kMysticPlain) {
      EXPECT_EQ(mystic.find('\x1b'), std::string::npos);
      // Ctrl-Z would end the file for Mystic.
      EXPECT_EQ(mystic.find('\x1a'), std::string::npos);
    }
  }
}

// A caller's "|" is written as Mystic's literal "|PI" where Mystic would take it for a code: a
// colour, a clear, a pause, the reader's own name, another file shown; a "|" before anything
// else stays. Until the line is spelled out each "|PI" is one byte, as it is one column.
TEST(Dialects, MysticPipeCodesInCallerTextAreShownNotObeyed) {
  const struct {
    std::string_view typed;
    std::string_view written;
  } cases[] = {
      {"|12Red", "|PI12Red"},
      {"a|CLb", "a|PICLb"},
      {"|PA|PO", "|PIPA|PIPO"},
      {"|UN", "|PIUN"},
      {"|DE|DI01", "|PIDE|PIDI01"},
      {"|DFevil|", "|PIDFevil|"},
      {"|!1|$|&|[0", "|PI!1|PI$|PI&|PI[0"},
      {"|| |PI", "|| |PIPI"},
      {"Erie | PA", "Erie | PA"},
      {"|cl |E |@ |Z", "|cl |E |@ |Z"},
      {"end|", "end|"},
  };
  for (const Dialect file : files_of_form(Dialect::kMystic)) {
    const DisplayCodes codes(file);
    for (const auto& [typed, written] : cases) {
      std::string text(typed);
      codes.show_as_text(text.data(), text.size());
      ASSERT_EQ(text.size(), typed.size());
      EXPECT_EQ(codes.spell_literals(text), written) << typed;
      // In place, in a line with room for the longer spelling.
      std::string line = text;
      line.resize(written.size(), '#');
      line.resize(codes.spell_literals(line.data(), text.size()));
      EXPECT_EQ(line, written) << typed;
    }
  }
  // The other forms have no literal: their lines are left as they are.
  const std::string marked = std::string("a") + kLiteralMark;
  EXPECT_EQ(DisplayCodes(Dialect::kWwivPlain).spell_literals(marked), marked);
}

// The map is one screen in the bulletin's form.
TEST(Dialects, MapIsWrittenInTheSameForm) {
  const MapFigures figures = map_figures({{"CO", 10}, {"", 1}});
  for (const Dialect dialect : kEveryDialect) {
    SCOPED_TRACE(std::string(dialect_name(dialect)));
    const PageLines page(dialect);
    const std::vector<std::string> lines = map_lines(figures, dialect);
    const std::vector<std::string> top =
        page.page_top(true, page.title_bar_of("Callers by state and province"));
    ASSERT_EQ(lines.size(), 21 + top.size());
    EXPECT_TRUE(std::equal(top.begin(), top.end(), lines.begin()));
    EXPECT_EQ(lines.back(), page.credit_bar());
    const bool at_x = dialect == Dialect::kNative || dialect == Dialect::kSynchronet;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find(at_x ? "\x1b" : "@X"), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace marvol::bulletin
