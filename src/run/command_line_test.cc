/*
 * Feeds argument lists, without the program name, to parse_command_line and checks what comes
 * back, then checks the table of hosts that --host chooses from. An accepted line comes back with
 * options set; a refused one comes back with options empty and a sentence in error. Most tests are
 * driven by a table: a row holds the arguments and the values expected from them, and the loop
 * below parses and compares. Optional fields are expected as nullopt when their option is absent,
 * which keeps "not given" apart from any chosen value. Error sentences in the table of bad lines
 * are matched whole, so rewording one means changing its row.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "hosts/enigma_database.h"
#include "run/run_sequence.h"

namespace marvol::run {
namespace {

using Action = Options::Action;
using survey::AreaCodeTable;

// Options with a value are tried both as two arguments and joined by '='. A count is read as
// decimal whatever zeros lead it, so "007" gives 7. Repeating a flag is allowed, as "-q --quiet"
// shows, while a second --top is refused in BadLinesSayWhy.
TEST(CommandLine, GoodLines) {
  const struct {
    std::vector<std::string_view> args;
    Action action;
    bool quiet;
    std::optional<std::uint32_t> top;
    // The default lets rows without --area-codes leave this column out. That works only for
    // trailing members, since the braces fill the struct in order.
    std::optional<survey::AreaCodeTable> area_codes = std::nullopt;
  } cases[] = {
      {{}, Action::kRun, false, std::nullopt},
      {{"--help"}, Action::kHelp, false, std::nullopt},
      {{"-h"}, Action::kHelp, false, std::nullopt},
      {{"--version"}, Action::kVersion, false, std::nullopt},
      {{"--quiet"}, Action::kRun, true, std::nullopt},
      {{"-q"}, Action::kRun, true, std::nullopt},
      {{"-q", "--quiet"}, Action::kRun, true, std::nullopt},
      {{"--top", "45"}, Action::kRun, false, 45},
      {{"--top=1"}, Action::kRun, false, 1},
      {{"--top", "99999"}, Action::kRun, false, 99999},
      {{"--top", "007"}, Action::kRun, false, 7},
      {{"--top", "3", "-q"}, Action::kRun, true, 3},
      {{"--quiet", "--top=45"}, Action::kRun, true, 45},
      {{"--area-codes", "current"}, Action::kRun, false, std::nullopt, AreaCodeTable::kCurrent},
      {{"--area-codes=current"}, Action::kRun, false, std::nullopt, AreaCodeTable::kCurrent},
      {{"--area-codes", "1996"}, Action::kRun, false, std::nullopt, AreaCodeTable::k1996},
      {{"--area-codes=1996", "-q", "--top", "5"}, Action::kRun, true, 5, AreaCodeTable::k1996},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse_command_line(c.args);
    // Must stop the test on a refused line, because the checks below dereference options and an
    // empty optional must not be dereferenced. The parser's reason is printed to show which row it
    // was.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->action, c.action);
    EXPECT_EQ(parsed.options->quiet, c.quiet);
    // Compares optional with optional, so a nullopt row also fails if the parser fills in a number
    // that was not on the line.
    EXPECT_EQ(parsed.options->top, c.top);
    EXPECT_EQ(parsed.options->area_codes, c.area_codes);
    EXPECT_EQ(parsed.error, "");
  }
}

// The flag is off unless given. The -q behind it shows that it does not take the next argument as
// a value.
TEST(CommandLine, WideCounts) {
  EXPECT_FALSE(parse_command_line({"-q"}).options->wide_counts);
  EXPECT_TRUE(parse_command_line({"--wide-counts", "-q"}).options->wide_counts);
  // A value joined to a flag is refused even when, like "yes", it agrees with the flag.
  EXPECT_EQ(parse_command_line({"--wide-counts=yes"}).error, "'--wide-counts' takes no value");
}

// The name is kept as typed, directory part included: "gen/MAP" comes back as "gen/MAP". In the
// last row --map takes the next argument before it can be read as an option, so that --top is not
// reported as lacking its number.
TEST(CommandLine, MapBaseName) {
  const struct {
    std::vector<std::string_view> args;
    std::optional<std::string> map_base_name;
  } cases[] = {
      {{}, std::nullopt},
      {{"--map", "gen/MAP"}, "gen/MAP"},
      {{"--top", "5", "--map=MAP", "-q"}, "MAP"},
      // Taken as it stands, even when it looks like an option.
      {{"--map", "--top"}, "--top"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse_command_line(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->map_base_name, c.map_base_name);
  }
}

TEST(CommandLine, Dialect) {
  using bulletin::Dialect;
  // An empty line gives nullopt and "--dialect native" gives kNative, so code using the options
  // can tell a form that was asked for from none at all.
  const struct {
    std::vector<std::string_view> args;
    std::optional<Dialect> dialect;
  } cases[] = {
      {{}, std::nullopt},
      {{"--dialect", "native"}, Dialect::kNative},
      {{"--dialect=synchronet"}, Dialect::kSynchronet},
      {{"-q", "--dialect", "ansi", "--map", "MAP"}, Dialect::kAnsi},
      {{"--dialect=wwiv", "--top=3"}, Dialect::kWwiv},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse_command_line(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->dialect, c.dialect);
  }
}

TEST(CommandLine, LogFile) {
  EXPECT_EQ(parse_command_line({"-q"}).options->log_path, std::nullopt);
  // An empty optional never equals a string, so this one comparison checks both that the path is
  // set and what it is.
  EXPECT_EQ(parse_command_line({"--log", "marvol.log", "-q"}).options->log_path, "marvol.log");
  EXPECT_EQ(parse_command_line({"-q", "--log=/var/log/m.log"}).options->log_path, "/var/log/m.log");
}

// The format follows from the ending of the name in any case of letters, while the path keeps its
// spelling: "b.JSON" gives kJson and stays "b.JSON". Targets keep the order of the line, which is
// also the order in which write_exports writes them.
TEST(CommandLine, ExportFiles) {
  using Format = ExportTarget::Format;
  const struct {
    std::vector<std::string_view> args;
    std::vector<std::pair<std::string, Format>> exports;
  } cases[] = {
      {{}, {}},
      {{"--export", "a.csv", "-q", "--export=b.JSON", "--export", "c.Csv"},
       {{"a.csv", Format::kCsv}, {"b.JSON", Format::kJson}, {"c.Csv", Format::kCsv}}},
      // A value is taken as it stands, even one that looks like an option.
      {{"--export", "--top.json"}, {{"--top.json", Format::kJson}}},
      // The same file under two spellings is not told apart here.
      {{"--export", "a.csv", "--export", "./a.csv"},
       {{"a.csv", Format::kCsv}, {"./a.csv", Format::kCsv}}},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse_command_line(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    // Copied into pairs, which compare by value, so that one check covers the number of exports,
    // their order, their paths and their formats.
    std::vector<std::pair<std::string, Format>> exports;
    for (const ExportTarget& target : parsed.options->exports) {
      exports.emplace_back(target.path, target.format);
    }
    EXPECT_EQ(exports, c.exports);
  }
}

// The mark needs a CSV export, but that export may come later on the line, so the parser can judge
// this only once it has read every argument. The refused side, no export or a JSON one alone, is
// in BadLinesSayWhy.
TEST(CommandLine, CsvByteOrderMark) {
  EXPECT_FALSE(parse_command_line({"--export", "a.csv"}).options->csv_bom);
  // Before or after the export it applies to, with a JSON export beside it.
  EXPECT_TRUE(parse_command_line({"--csv-bom", "--export", "a.csv"}).options->csv_bom);
  // One CSV target among several is enough, and "b.CSV" counts as one despite its capitals.
  EXPECT_TRUE(parse_command_line({"--export", "a.json", "--export", "b.CSV", "--csv-bom"})
                  .options->csv_bom);
}

// Both ends of the range for --since, 1 and 36500, are accepted. The rows that give it also name a
// host other than native, since native refuses it. One row puts --since first, so the pairing must
// not depend on the order of the two.
TEST(CommandLine, HostAndSince) {
  using survey::HostKind;
  const struct {
    std::vector<std::string_view> args;
    std::optional<HostKind> host;
    std::optional<std::uint32_t> since_days = std::nullopt;
  } cases[] = {
      {{}, std::nullopt},
      {{"--host", "native"}, HostKind::kNative},
      {{"--host=synchronet"}, HostKind::kSynchronet},
      {{"--host", "wwiv", "--since", "30"}, HostKind::kWwiv, 30},
      {{"--since=1", "-q", "--host", "synchronet"}, HostKind::kSynchronet, 1},
      {{"--host", "synchronet", "--since", "36500"}, HostKind::kSynchronet, 36500},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse_command_line(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->host, c.host);
    EXPECT_EQ(parsed.options->since_days, c.since_days);
  }
  // Built with or without SQLite, --host enigma is an option or says why not.
  const ParsedCommandLine enigma = parse_command_line({"--host", "enigma"});
  // The right answer depends on the build, so enigma_readable() picks which outcome to expect. The
  // options may be dereferenced only in the first branch.
  if (survey::enigma_readable()) {
    ASSERT_TRUE(enigma.options);
    EXPECT_EQ(enigma.options->host, HostKind::kEnigma);
  } else {
    EXPECT_NE(enigma.error.find("built without SQLite"), std::string::npos) << enigma.error;
  }
}

// Ties the form kept in each host's entry to the Dialect it must resolve to. Enigma is the odd
// one: --dialect knows no form of that name, and its host is shown in the ANSI form.
TEST(HostTable, EachHostShowsItsOwnForm) {
  const struct {
    survey::HostKind host;
    bulletin::Dialect form;
  } cases[] = {{survey::HostKind::kNative, bulletin::Dialect::kNative},
               {survey::HostKind::kSynchronet, bulletin::Dialect::kSynchronet},
               {survey::HostKind::kWwiv, bulletin::Dialect::kWwiv},
               {survey::HostKind::kEnigma, bulletin::Dialect::kAnsi},
               {survey::HostKind::kMystic, bulletin::Dialect::kMystic}};
  for (const auto& c : cases) {
    EXPECT_EQ(form_of(survey::host_of(c.host)), c.form) << survey::host_of(c.host).name;
  }
  // A form the bulletin does not know would fall back to the native one unnoticed.
  for (const survey::Host* host : survey::hosts()) {
    // Walks hosts() instead of the table above, so a host added later is checked even if nobody
    // adds a row for it.
    EXPECT_TRUE(bulletin::dialect_named(host->form)) << host->name << ": " << host->form;
  }
}

// The help is wrapped text whose lines start after 15 blanks and run to at most 75 characters,
// those blanks included. The layout is checked line by line first, then the wording on a copy
// freed of the layout.
TEST(HostTable, HelpNamesEveryHostWithItsFilesWithinItsWidth) {
  const std::string help = host_help(15, 75);
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 75u) << line;
    // Also fails on an empty or blank line, where find_first_not_of gives npos and not 15.
    EXPECT_EQ(line.find_first_not_of(' '), 15u) << line;
  }
  std::string words;  // the lines joined again, one blank between words
  std::istringstream split(help);
  // Reading with >> drops line ends and indents, so a phrase that was wrapped over two lines can
  // still be found in one piece.
  for (std::string word; split >> word;) words += (words.empty() ? "" : " ") + word;
  for (const survey::Host* host : survey::hosts()) {
    // The " (" ties the match to the host's own entry; a passing mention such as "(enigma has
    // none)" does not satisfy it.
    EXPECT_NE(words.find(std::string(host->name) + " ("), std::string::npos) << host->name;
    // Matches only if files_help itself has single blanks between its words, since the joined text
    // has no others.
    EXPECT_NE(words.find(std::string(host->files_help)), std::string::npos) << host->name;
  }
  EXPECT_NE(words.find("native (the default: USERS.DAT)"), std::string::npos) << help;
  EXPECT_NE(words.find("(enigma has none)"), std::string::npos) << help;
}

// Each setting has three states: true, false and not given. Folding "not given" into false would
// lose the difference between an explicit --keep-spellings and silence. Repeating the same flag is
// accepted; only the two opposites together are refused.
TEST(CommandLine, SpellingsAndBoardRegionsLeftUnsetForTheHostToDecide) {
  const struct {
    std::vector<std::string_view> args;
    std::optional<bool> merge_spellings;
    std::optional<bool> region_from_board;
  } cases[] = {
      {{}, std::nullopt, std::nullopt},
      {{"--merge-spellings"}, true, std::nullopt},
      {{"--keep-spellings", "--keep-spellings"}, false, std::nullopt},
      {{"--region-from-board"}, std::nullopt, true},
      {{"--no-region-from-board", "--merge-spellings"}, true, false},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse_command_line(c.args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->merge_spellings, c.merge_spellings);
    EXPECT_EQ(parsed.options->region_from_board, c.region_from_board);
  }
}

TEST(CommandLine, RegionsBulletinAndExport) {
  const ParsedCommandLine parsed =
      parse_command_line({"--regions=REGIONS", "--export-regions", "regions.CSV"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  EXPECT_EQ(parsed.options->regions_base_name, "REGIONS");
  // The ending is accepted in capitals and the name kept as typed. Unlike --export, this option
  // takes CSV alone, so "regions.json" is among the bad lines.
  EXPECT_EQ(parsed.options->regions_export, "regions.CSV");
  EXPECT_EQ(parse_command_line({}).options->regions_base_name, std::nullopt);
}

// Each row gives the whole sentence expected for a refused line. An option at the end of the line
// "needs" its value, while a value that cannot be used is quoted back, even an empty one as in
// "--top=". For file names the two cases share one sentence: "--map" and "--map=" read alike.
TEST(CommandLine, BadLinesSayWhy) {
  // Some rows guard less obvious rules. 4294967297 is 2^32 + 1, which would wrap to 1 in 32 bits
  // and pass as a valid count, so the range must be judged on the full number. "--help" and
  // "--version" are accepted only alone. "--dialect --quiet" complains about the value '--quiet',
  // because the next argument is taken as it stands. "--mystic-records" without --host is answered
  // with "not native", the host that holds when none is named.
  const struct {
    std::vector<std::string_view> args;
    const char* error;
  } cases[] = {
      {{"--frobnicate"}, "unexpected argument '--frobnicate'"},
      {{"MARVOL.CFG"}, "unexpected argument 'MARVOL.CFG'"},
      {{"--help", "--version"}, "unexpected argument '--help'"},
      {{"--version", "--version"}, "unexpected argument '--version'"},
      {{"-q", "-h"}, "unexpected argument '-h'"},
      {{""}, "unexpected argument ''"},
      {{"--top"}, "'--top' needs a number of towns"},
      {{"-q", "--top"}, "'--top' needs a number of towns"},
      {{"--top", "0"}, "'--top' needs a whole number from 1 to 99999, not '0'"},
      {{"--top", "100000"}, "'--top' needs a whole number from 1 to 99999, not '100000'"},
      {{"--top", "4294967297"}, "'--top' needs a whole number from 1 to 99999, not '4294967297'"},
      {{"--top", "-3"}, "'--top' needs a whole number from 1 to 99999, not '-3'"},
      {{"--top=+3"}, "'--top' needs a whole number from 1 to 99999, not '+3'"},
      {{"--top", "ten"}, "'--top' needs a whole number from 1 to 99999, not 'ten'"},
      {{"--top", "12x"}, "'--top' needs a whole number from 1 to 99999, not '12x'"},
      {{"--top", " 12"}, "'--top' needs a whole number from 1 to 99999, not ' 12'"},
      {{"--top="}, "'--top' needs a whole number from 1 to 99999, not ''"},
      {{"--top", "3", "--top", "4"}, "'--top' is given twice"},
      {{"--quiet=yes"}, "'--quiet' takes no value"},
      {{"--area-codes"}, "'--area-codes' needs a table: 1996 or current"},
      {{"--area-codes", "2026"}, "'--area-codes' takes 1996 or current, not '2026'"},
      {{"--area-codes=Current"}, "'--area-codes' takes 1996 or current, not 'Current'"},
      {{"--area-codes="}, "'--area-codes' takes 1996 or current, not ''"},
      {{"--area-codes", "current", "--area-codes", "current"}, "'--area-codes' is given twice"},
      {{"--area-codes=1996", "--area-codes", "current"}, "'--area-codes' is given twice"},
      {{"--area-codes", "--help"}, "'--area-codes' takes 1996 or current, not '--help'"},
      {{"--map"}, "'--map' needs a file name"},
      {{"--map="}, "'--map' needs a file name"},
      {{"-q", "--map", "A", "--map=B"}, "'--map' is given twice"},
      {{"--mapping"}, "unexpected argument '--mapping'"},
      {{"--dialect"}, "'--dialect' needs a form: native, synchronet, ansi, wwiv or mystic"},
      {{"--dialect", "pcb"},
       "'--dialect' takes native, synchronet, ansi, wwiv or mystic, not 'pcb'"},
      {{"--dialect=ANSI"},
       "'--dialect' takes native, synchronet, ansi, wwiv or mystic, not 'ANSI'"},
      {{"--dialect="}, "'--dialect' takes native, synchronet, ansi, wwiv or mystic, not ''"},
      {{"--dialect", "enigma"},
       "'--dialect' takes native, synchronet, ansi, wwiv or mystic, not 'enigma'"},
      {{"--dialect", "ansi", "--dialect=ansi"}, "'--dialect' is given twice"},
      {{"--dialect", "--quiet"},
       "'--dialect' takes native, synchronet, ansi, wwiv or mystic, not '--quiet'"},
      {{"--log"}, "'--log' needs a file name"},
      {{"--log="}, "'--log' needs a file name"},
      {{"--log", "a.log", "--log=b.log"}, "'--log' is given twice"},
      {{"--export"}, "'--export' needs a file name"},
      {{"--export", "towns.txt"},
       "'--export' needs a name ending in .csv or .json, not 'towns.txt'"},
      {{"--export=csv"}, "'--export' needs a name ending in .csv or .json, not 'csv'"},
      {{"--export", "a.csv", "-q", "--export=a.csv"}, "'--export' is given 'a.csv' twice"},
      {{"--csv-bom=yes", "--export", "a.csv"}, "'--csv-bom' takes no value"},
      {{"--csv-bom"}, "'--csv-bom' needs an --export FILE.csv"},
      {{"--csv-bom", "--export", "a.json"}, "'--csv-bom' needs an --export FILE.csv"},
      {{"--host"}, "'--host' needs a host: native, synchronet, wwiv, enigma or mystic"},
      {{"--host="}, "'--host' takes native, synchronet, wwiv, enigma or mystic, not ''"},
      {{"--host", "Synchronet"},
       "'--host' takes native, synchronet, wwiv, enigma or mystic, not 'Synchronet'"},
      {{"--host", "renegade"},
       "'--host' takes native, synchronet, wwiv, enigma or mystic, not 'renegade'"},
      {{"--mystic-records", "r.112"}, "'--mystic-records' is for --host mystic, not native"},
      {{"--host", "wwiv", "--mystic-version=1.10"},
       "'--mystic-version' is for --host mystic, not wwiv"},
      {{"--host", "mystic", "--mystic-records"}, "'--mystic-records' needs PATH"},
      {{"--host", "mystic", "--mystic-records=a", "--mystic-records", "b"},
       "'--mystic-records' is given twice"},
      {{"--host", "wwiv", "--host=wwiv"}, "'--host' is given twice"},
      {{"--host", "--since"},
       "'--host' takes native, synchronet, wwiv, enigma or mystic, not '--since'"},
      {{"--host", "wwiv", "--since"}, "'--since' needs a number of days"},
      {{"--host", "wwiv", "--since", "0"},
       "'--since' needs a whole number of days from 1 to 36500, not '0'"},
      {{"--host", "wwiv", "--since", "36501"},
       "'--since' needs a whole number of days from 1 to 36500, not '36501'"},
      {{"--host", "wwiv", "--since=-3"},
       "'--since' needs a whole number of days from 1 to 36500, not '-3'"},
      {{"--host", "wwiv", "--since", "3", "--since", "3"}, "'--since' is given twice"},
      {{"--merge-spellings", "--keep-spellings"},
       "'--merge-spellings' and '--keep-spellings' are both given"},
      {{"--no-region-from-board", "--region-from-board"},
       "'--region-from-board' and '--no-region-from-board' are both given"},
      {{"--keep-spellings=yes"}, "'--keep-spellings' takes no value"},
      {{"--regions"}, "'--regions' needs a file name"},
      {{"--regions", "A", "--regions=B"}, "'--regions' is given twice"},
      {{"--export-regions", "regions.json"},
       "'--export-regions' needs a name ending in .csv, not 'regions.json'"},
      {{"--export-regions="}, "'--export-regions' needs a file name"},
      // The native users file keeps no last call.
      {{"--since", "30"},
       "'--since' needs --host synchronet, wwiv, enigma or mystic: the native USERS.DAT keeps no "
       "last "
       "call"},
      {{"--host", "native", "--since", "30"},
       "'--since' needs --host synchronet, wwiv, enigma or mystic: the native USERS.DAT keeps no "
       "last "
       "call"},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = parse_command_line(c.args);
    // Nothing is dereferenced here, so EXPECT is enough and a failing row does not hide those
    // after it. The expected sentence serves as the row's label.
    EXPECT_FALSE(parsed.options) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

}  // namespace
}  // namespace marvol::run
