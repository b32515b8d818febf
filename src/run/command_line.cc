/*
 * Turns the program's arguments into an Options value or a one-line reason for refusing them, and
 * writes the help paragraphs that depend on the host table. Parsing goes in two stages: a loop
 * takes the arguments one by one and checks what each can show by itself, then the checks that
 * need several options together run once the whole line is known. The first error ends the parse.
 * Host names, abilities and private options come from the host table, which the help and the
 * parser both read.
 */
#include "run/command_line.h"

#include <algorithm>
#include <charconv>

#include "hosts/host.h"
#include "platform/arguments.h"
#include "platform/ascii_case.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::run {
namespace {

// Used for messages only. bulletin::dialect_named() decides what is accepted, so this text has to
// be kept in step with it by hand.
constexpr std::string_view kDialectNames = "native, synchronet, ansi, wwiv or mystic";

// The empty options are what tells a caller of the failure; a successful parse returns options
// with an empty error.
ParsedCommandLine wrong(std::string error) { return {std::nullopt, std::move(error)}; }

std::string quoted(std::string_view text) { return platform::quoted_argument(text); }

// Both bounds are included. Nothing is returned for empty text, other characters or a number out
// of range, and leading zeros are accepted: "007" is 7.
std::optional<std::uint32_t> whole_number_within(std::string_view text, std::uint32_t low,
                                                 std::uint32_t high) {
  // Digits only: from_chars would also take a sign or stop early at the first other byte.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too big for 32 bits, such as 4294967296, comes back as an error from from_chars, so
  // it cannot wrap round into the range.
  if (error != std::errc{} || stop != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Only the end of the name counts, in either case: "TOWNS.CSV" is a CSV export, and "towns.txt"
// has no format.
std::optional<ExportTarget::Format> export_format(std::string_view path) {
  if (platform::ends_with_ignoring_case(path, ".csv")) return ExportTarget::Format::kCsv;
  if (platform::ends_with_ignoring_case(path, ".json")) return ExportTarget::Format::kJson;
  return std::nullopt;
}

// The names of the hosts that have, "a, b or c".
template <class Has>
std::string names_of_hosts(Has has) {
  std::vector<std::string_view> names;
  for (const survey::Host* host : survey::hosts()) {
    if (has(*host)) names.push_back(host->name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with " or ", the others with a comma. For three names, i = 1 adds ",
    // " and i = 2 adds " or "; for two, i = 1 is already the last and adds " or ".
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// The host whose option "--name" is, with the option, or nothing.
std::optional<std::pair<const survey::Host*, const survey::HostOption*>> host_option_named(
    std::string_view name) {
  for (const survey::Host* host : survey::hosts()) {
    for (const survey::HostOption& option : host->options) {
      // The prefix is compared first because substr(2) would throw on a name shorter than two
      // characters. The first match in table order is returned, so an option name should belong to
      // one host only.
      if (name.substr(0, 2) == "--" && name.substr(2) == option.name) {
        return std::pair{host, &option};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// Walks the same table that host_option_named() searches, so an option added to a host there is
// both parsed and shown in the help without a change here.
std::string host_options_help(std::size_t indent, std::size_t width) {
  std::string text;
  for (const survey::Host* host : survey::hosts()) {
    for (const survey::HostOption& option : host->options) {
      text += std::string(indent, ' ') + "--" + std::string(option.name) + " " +
              std::string(option.value) + "\n" +
              platform::wrapped_words(
                  "with --host " + std::string(host->name) + ": " + std::string(option.help),
                  indent + 13, width);
    }
  }
  return text;
}

std::string host_help(std::size_t indent, std::size_t width) {
  std::string text = "the host whose users are read from the users directory:";
  const auto all = survey::hosts();
  // The native host has to stand first in the table: the text below calls the first entry the
  // default and describes the others by how they differ from it, while the parser picks its
  // default by HostKind::kNative.
  const survey::Host& native = *all.front();
  for (std::size_t i = 0; i < all.size(); ++i) {
    text += i == 0 ? " " : i + 1 == all.size() ? " or " : ", ";
    text += std::string(all[i]->name) + " (" + (i == 0 ? "the default: " : "") +
            std::string(all[i]->files_help) + ")";
  }
  text += "; for all but " + std::string(native.name) +
          " the default table is current, sums are exact, and line 4 is compared with the "
          "security level";
  // Asked of the table rather than written out, so the remark in brackets follows the hosts'
  // has_levels and disappears when each host has levels.
  const std::string without_levels =
      names_of_hosts([](const survey::Host& host) { return !host.has_levels; });
  if (!without_levels.empty()) text += " (" + without_levels + " has none)";
  return platform::wrapped_words(text, indent, width);
}

ParsedCommandLine parse_command_line(const std::vector<std::string_view>& args) {
  Options options;
  // These count only as the sole argument. Beside others they reach the loop below, where no
  // built-in branch takes them.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "--version")) {
    options.action = args[0] == "--version" ? Options::Action::kVersion : Options::Action::kHelp;
    return {options, ""};
  }

  platform::ArgumentReader reader(args);
  // The first argument that --init does not take.
  std::optional<std::string> not_for_init;
  while (reader.next()) {
    const std::string_view argument = reader.argument();
    const std::string_view name = reader.name();
    // The argument is only noted here, not refused, because --init may still follow. With "--quiet
    // --init" the first pass records --quiet, and the check after the loop reports it.
    if (!not_for_init && name != "--init" && name != "--host" && name != "--users-dir" &&
        name != "--bulletin") {
      not_for_init = std::string(argument);
    }
    // Looked at by the options that take no value, so that "--quiet=yes" is refused instead of
    // having its value dropped. Options with a value call take_value() instead.
    const std::optional<std::string_view> value = reader.inline_value();
    const auto take_value = [&reader] { return reader.take_value(); };

    if (name == "--quiet" || name == "-q") {
      if (value) return wrong(quoted(name) + " takes no value");
      // A plain switch may be repeated, since setting it again changes nothing; options with a
      // single value refuse a second one.
      options.quiet = true;
    } else if (name == "--wide-counts") {
      if (value) return wrong(quoted(name) + " takes no value");
      options.wide_counts = true;
    } else if (name == "--top") {
      // An option already holding a value marks a repeat. That works because a bad number leaves
      // the function at once, so top is never left empty by an earlier --top.
      if (options.top) return wrong("'--top' is given twice");
      const std::optional<std::string_view> text = take_value();
      if (!text) return wrong("'--top' needs a number of towns");
      options.top = whole_number_within(*text, 1, kMaxTop);
      if (!options.top) {
        return wrong("'--top' needs a whole number from 1 to 99999, not " + quoted(*text));
      }
    } else if (name == "--area-codes") {
      if (options.area_codes) return wrong("'--area-codes' is given twice");
      const std::optional<std::string_view> text = take_value();
      if (!text) return wrong("'--area-codes' needs a table: 1996 or current");
      options.area_codes = survey::area_code_table_named(*text);
      if (!options.area_codes) {
        return wrong("'--area-codes' takes 1996 or current, not " + quoted(*text));
      }
    } else if (name == "--map") {
      if (options.map_base_name) return wrong("'--map' is given twice");
      const std::optional<std::string_view> base_name = take_value();
      if (!base_name || base_name->empty()) return wrong("'--map' needs a file name");
      options.map_base_name = std::string(*base_name);
    } else if (name == "--dialect") {
      if (options.dialect) return wrong("'--dialect' is given twice");
      const std::optional<std::string_view> text = take_value();
      if (!text) return wrong("'--dialect' needs a form: " + std::string(kDialectNames));
      options.dialect = bulletin::dialect_named(*text);
      if (!options.dialect) {
        return wrong("'--dialect' takes " + std::string(kDialectNames) + ", not " + quoted(*text));
      }
    } else if (name == "--log") {
      if (options.log_path) return wrong("'--log' is given twice");
      const std::optional<std::string_view> path = take_value();
      if (!path || path->empty()) return wrong("'--log' needs a file name");
      options.log_path = std::string(*path);
    } else if (name == "--export") {
      const std::optional<std::string_view> path = take_value();
      if (!path || path->empty()) return wrong("'--export' needs a file name");
      const std::optional<ExportTarget::Format> format = export_format(*path);
      if (!format)
        return wrong("'--export' needs a name ending in .csv or .json, not " + quoted(*path));
      // Keeps the promise that no path is listed twice, so two exports cannot be sent to one name.
      // Paths are compared exactly as typed, and the order given is kept.
      for (const ExportTarget& earlier : options.exports) {
        if (earlier.path == *path) return wrong("'--export' is given " + quoted(*path) + " twice");
      }
      options.exports.push_back(ExportTarget{std::string(*path), *format});
    } else if (name == "--csv-bom") {
      if (value) return wrong(quoted(name) + " takes no value");
      options.csv_bom = true;
    } else if (name == "--host") {
      if (options.host) return wrong("'--host' is given twice");
      const std::optional<std::string_view> text = take_value();
      if (!text) return wrong("'--host' needs a host: " + survey::host_names());
      const survey::Host* host = survey::host_named(*text);
      if (host == nullptr) {
        return wrong("'--host' takes " + survey::host_names() + ", not " + quoted(*text));
      }
      // A host may have no unreadable function, hence the null test. When it has one, a text that
      // is not empty is the reason the host cannot be used, and the run is refused here before
      // anything is read.
      if (host->unreadable != nullptr && !host->unreadable().empty()) {
        return wrong("'--host " + std::string(host->name) +
                     "': " + std::string(host->unreadable()));
      }
      options.host = host->kind;
    } else if (name == "--since") {
      if (options.since_days) return wrong("'--since' is given twice");
      const std::optional<std::string_view> text = take_value();
      if (!text) return wrong("'--since' needs a number of days");
      options.since_days = whole_number_within(*text, 1, kMaxSinceDays);
      if (!options.since_days) {
        return wrong("'--since' needs a whole number of days from 1 to 36500, not " +
                     quoted(*text));
      }
    } else if (name == "--merge-spellings" || name == "--keep-spellings" ||
               name == "--region-from-board" || name == "--no-region-from-board") {
      if (value) return wrong(quoted(name) + " takes no value");
      // Four switches share this branch: the ending picks the field, and on is the value to store.
      // "--keep-spellings" selects merge_spellings and stores false.
      const bool spellings = name.ends_with("spellings");
      std::optional<bool>& choice = spellings ? options.merge_spellings : options.region_from_board;
      const bool on = name == "--merge-spellings" || name == "--region-from-board";
      // Repeating the same switch is allowed and only its opposite is refused. The field stays
      // unset when neither is given, which differs from false: then the host decides.
      if (choice && *choice != on) {
        return wrong(spellings ? "'--merge-spellings' and '--keep-spellings' are both given"
                               : "'--region-from-board' and '--no-region-from-board' are both "
                                 "given");
      }
      choice = on;
    } else if (name == "--regions") {
      if (options.regions_base_name) return wrong("'--regions' is given twice");
      const std::optional<std::string_view> base_name = take_value();
      if (!base_name || base_name->empty()) return wrong("'--regions' needs a file name");
      options.regions_base_name = std::string(*base_name);
    } else if (name == "--export-regions") {
      if (options.regions_export) return wrong("'--export-regions' is given twice");
      const std::optional<std::string_view> path = take_value();
      if (!path || path->empty()) return wrong("'--export-regions' needs a file name");
      // An unknown ending gives an empty optional, which also differs from kCsv, so this one test
      // refuses both "r.txt" and "r.json".
      if (export_format(*path) != ExportTarget::Format::kCsv) {
        return wrong("'--export-regions' needs a name ending in .csv, not " + quoted(*path));
      }
      options.regions_export = std::string(*path);
    } else if (name == "--init") {
      if (value) return wrong(quoted(name) + " takes no value");
      options.action = Options::Action::kInit;
    } else if (name == "--users-dir" || name == "--bulletin") {
      // A reference to the chosen field, so that the repeat check and the assignment below serve
      // both options.
      std::optional<std::string>& path =
          name == "--users-dir" ? options.users_directory : options.bulletin;
      if (path) return wrong(quoted(name) + " is given twice");
      const std::optional<std::string_view> text = take_value();
      if (!text || text->empty()) return wrong(quoted(name) + " needs a path");
      path = std::string(*text);
    } else if (name == "--exclude-level") {
      const std::optional<std::string_view> text = take_value();
      if (!text) return wrong("'--exclude-level' needs a level");
      const std::optional<std::uint32_t> level = whole_number_within(*text, 0, 32767);
      if (!level) {
        return wrong("'--exclude-level' needs a whole number from 0 to 32767, not " +
                     quoted(*text));
      }
      // This option may be given many times, each adding one level. Whether the host has levels at
      // all is asked after the loop, as --host may come later.
      options.excluded_levels.push_back(*level);
    } else if (name == "--exclude-user") {
      const std::optional<std::string_view> text = take_value();
      if (!text || text->empty()) return wrong("'--exclude-user' needs a user's name");
      options.excluded_users.emplace_back(*text);
    } else if (name == "--board-name") {
      // A typed name and the host's own name exclude each other, so either one being set already
      // counts as a repeat.
      if (options.board_name || options.board_name_from_host) {
        return wrong("'--board-name' is given twice");
      }
      const std::optional<std::string_view> text = take_value();
      if (!text || text->empty()) return wrong("'--board-name' needs the board's name, or host");
      // Only this exact lower-case word asks for the host's name; "Host" would be taken as the
      // text of a name.
      if (*text == "host") {
        options.board_name_from_host = true;
      } else {
        // The arguments may arrive as UTF-8 or already in code page 437, and the name is kept in
        // the latter, as the Options field requires.
        options.board_name = platform::cp437_of_utf8_or_cp437(*text);
      }
    } else if (name == "--stamp" || name == "--empty-page" || name == "--check") {
      // The nested choice below yields the field itself, not a copy, so the assignment sets it.
      // Its last arm stands for --empty-page; a name added to this condition needs an arm of its
      // own.
      if (value) return wrong(quoted(name) + " takes no value");
      (name == "--stamp"   ? options.stamp
       : name == "--check" ? options.check
                           : options.empty_page) = true;
    } else if (const auto host_option = host_option_named(name)) {
      // Reached only when no built-in name has matched, so a host's option that shared a name with
      // one above would not get here.
      const std::string option_name(host_option->second->name);
      if (options.host_options.count(option_name) != 0) {
        return wrong(quoted(name) + " is given twice");
      }
      const std::optional<std::string_view> text = take_value();
      if (!text || text->empty()) {
        return wrong(quoted(name) + " needs " + std::string(host_option->second->value));
      }
      // Stored without the leading "--", under the name the host table uses; the check after the
      // loop puts the dashes back for its lookup.
      options.host_options[option_name] = std::string(*text);
    } else {
      return wrong("unexpected argument " + quoted(argument));
    }
  }
  // The host is settled only now, because "--host" may come after an option that belongs to it.
  // Without one, the native host is meant, and another host's private option is refused.
  const survey::Host& chosen = survey::host_of(options.host.value_or(survey::HostKind::kNative));
  for (const auto& [option_name, option_value] : options.host_options) {
    const auto host_option = host_option_named("--" + option_name);
    if (host_option && host_option->first != &chosen) {
      return wrong("'--" + option_name + "' is for --host " +
                   std::string(host_option->first->name) + ", not " + std::string(chosen.name));
    }
  }
  // This comes after the host check, so a private option of the wrong host is reported as such
  // even with --init. It returns before the checks below, which concern a normal run and would
  // refuse --users-dir and --bulletin.
  if (options.action == Options::Action::kInit) {
    if (not_for_init) {
      return wrong("'--init' takes only --host, --users-dir and --bulletin, not " +
                   quoted(*not_for_init));
    }
    return {options, ""};
  }
  // Refused rather than ignored: on a host without levels the exclusion could not leave anybody
  // out, and the sysop would take the counts for filtered ones.
  if (const survey::Host& host = survey::host_of(options.host.value_or(survey::HostKind::kNative));
      !options.excluded_levels.empty() && !host.has_levels) {
    return wrong("'--exclude-level' needs a host with levels: the " + std::string(host.name) +
                 " host keeps none");
  }
  if (const survey::Host& host = survey::host_of(options.host.value_or(survey::HostKind::kNative));
      !options.excluded_users.empty() && !host.keeps_user_names) {
    // The hosts suggested are gathered from the table by the same property the check tests, so the
    // advice cannot name a host that would be refused for it.
    return wrong("'--exclude-user' needs --host " +
                 names_of_hosts([](const survey::Host& other) { return other.keeps_user_names; }) +
                 ": marvol reads no user's name from the " + std::string(host.name) + " " +
                 std::string(host.files_help));
  }
  // Only a run without --init gets this far. If both options were given, the message names
  // --users-dir.
  if (options.users_directory || options.bulletin) {
    return wrong(std::string(options.users_directory ? "'--users-dir'" : "'--bulletin'") +
                 " goes with --init, which writes it into a new MARVOL.CFG");
  }
  if (const survey::Host& host = survey::host_of(options.host.value_or(survey::HostKind::kNative));
      options.since_days && !host.keeps_last_call) {
    return wrong("'--since' needs --host " +
                 names_of_hosts([](const survey::Host& other) { return other.keeps_last_call; }) +
                 ": the " + std::string(host.name) + " " + std::string(host.files_help) +
                 " keeps no last call");
  }
  if (const survey::Host& host = survey::host_of(options.host.value_or(survey::HostKind::kNative));
      options.board_name_from_host && host.board_name == nullptr) {
    // A host's board_name is tested for being present; the lambda's result serves as a truth
    // value, so the hosts that have one are listed.
    return wrong("'--board-name host' needs --host " +
                 names_of_hosts([](const survey::Host& other) { return other.board_name; }) +
                 ": the " + std::string(host.name) + " host keeps no board name marvol reads");
  }
  // A mark asked for and no CSV file to put it in is most likely a mistyped export name.
  if (options.csv_bom &&
      std::none_of(options.exports.begin(), options.exports.end(), [](const ExportTarget& target) {
        return target.format == ExportTarget::Format::kCsv;
      })) {
    // "--csv-bom --export towns.json" ends here, while one CSV among several exports is enough.
    // The check waits until after the loop because --export may follow --csv-bom.
    return wrong("'--csv-bom' needs an --export FILE.csv");
  }
  return {options, ""};
}

}  // namespace marvol::run
