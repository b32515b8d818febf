#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/dialect.h"
#include "hosts/host.h"
#include "places/region_table.h"

namespace marvol::run {

// A file the whole ranked list is written to, in the format its name ends in.
struct ExportTarget {
  enum class Format { kCsv, kJson };
  std::string path;
  Format format;
};

// What marvol was asked to do. --help and --version stand alone; everything else on the
// command line adjusts the run.
struct Options {
  enum class Action { kRun, kHelp, kVersion, kInit };
  Action action = Action::kRun;
  bool quiet = false;                // no console output; reasons and warnings still on stderr
  bool wide_counts = false;          // exact sums past 16 bits, in wide tally records
  std::optional<std::uint32_t> top;  // the bulletin lists only this many leading towns
  // The region table of the survey; a run without --area-codes keeps the 1996 one.
  std::optional<survey::AreaCodeTable> area_codes;
  // The base name of the map bulletin, written after the bulletin (the form's extension is
  // appended).
  std::optional<std::string> map_base_name;
  // The form of the bulletin and the map, if --dialect chose one; else the host's.
  std::optional<bulletin::Dialect> dialect;
  std::vector<ExportTarget> exports;  // in the order given, no path twice
  bool csv_bom = false;               // the CSV exports start with the UTF-8 byte-order mark
  // A file the summary line, the warnings and the reason of a failure are appended to, each line
  // starting with the run's date and time, whatever quiet says.
  std::optional<std::string> log_path;
  // The host whose users file is read; a run without --host reads the native USERS.DAT.
  std::optional<survey::HostKind> host;
  // Only users whose last call lies within this many days before the run count.
  std::optional<std::uint32_t> since_days;
  // One row for every spelling of a town (--merge-spellings, --keep-spellings), and a region
  // for a town typed without one from the board's other callers (--region-from-board,
  // --no-region-from-board); unset, the host decides: on for all but the native host.
  std::optional<bool> merge_spellings;
  std::optional<bool> region_from_board;
  // The base name of the bulletin of the figures per region (the form's extension is appended),
  // and a CSV file the same lists are exported to.
  std::optional<std::string> regions_base_name;
  std::optional<std::string> regions_export;
  // The board's name in the credit bars in place of the fixed text (--board-name TEXT, in code
  // page 437), or the name the host's own configuration gives (--board-name host).
  std::optional<std::string> board_name;
  bool board_name_from_host = false;
  // A line after the last page of the bulletin and the regions with the run's date and totals.
  bool stamp = false;
  // A run that counts nobody writes one page that says so, also for the native host.
  bool empty_page = false;
  // Reads everything and says what a run would do and write, writing, creating, locking and
  // deleting nothing.
  bool check = false;
  // marvol --init: the users directory and bulletin of the MARVOL.CFG it writes, unless the
  // host's usual ones.
  std::optional<std::string> users_directory;
  std::optional<std::string> bulletin;
  // Levels (the native screening field's values) left out besides line 4's, in the order given.
  std::vector<std::int64_t> excluded_levels;
  // Users left out by their name (alias, handle), in the order given.
  std::vector<std::string> excluded_users;
  // The values of the host's own options (the host table's), by name.
  survey::HostOptionValues host_options;
};

inline constexpr std::uint32_t kMaxSinceDays = 36'500;

inline constexpr std::uint32_t kMaxTop = 99'999;

// The options, or a one-line reason why the command line is wrong (no options then).
struct ParsedCommandLine {
  std::optional<Options> options;
  std::string error;
};

// The --host paragraph of the help, from the host table, its lines indented by indent and at
// most width columns long: each host's name and files, and what sets the others apart from the
// native host.
std::string host_help(std::size_t indent, std::size_t width);

// The lines of the help for the options only one host takes: each "--name VALUE" at indent,
// then what it does on the lines below, 13 columns further in (the other options' column).
std::string host_options_help(std::size_t indent, std::size_t width);

// args are the arguments after the program name. The run's options combine in any order, a
// value either as the next argument or after "=". An option of a host's own is for that host.
ParsedCommandLine parse_command_line(const std::vector<std::string_view>& args);

}  // namespace marvol::run
