/*
 * Turns the command line into an Options in two stages. A loop reads each argument, checks its
 * form and its own range, and stores it; after the loop come the checks that need several options
 * together, such as a level against the chosen host's file. These wait for the end so that options
 * may come in any order. The first fault found is thrown as a UsageError, so a caller gets either
 * a complete Options or one message.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/arguments.h"

namespace marvol::tools {
namespace {

using platform::quoted_argument;

// Both bounds are allowed values. Number also decides what parses at all: from_chars takes no
// minus sign for an unsigned type, so "--users -5" is told it needs a whole number, not that it is
// out of range.
template <typename Number>
Number parse_number(std::string_view name, std::string_view text, Number low, Number high) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // On overflow from_chars still moves stop past all the digits, so 18446744073709551616 gets by
  // this test and is reported as out of range below. "12x" stops at the x and is refused here.
  if (text.empty() || error == std::errc::invalid_argument || stop != end) {
    throw UsageError("--" + std::string(name) + " needs a whole number, not " +
                     quoted_argument(text));
  }
  if (error == std::errc::result_out_of_range || value < low || value > high) {
    // The text can go unquoted here: it has passed the test above, so it is only digits with
    // perhaps a minus sign.
    throw UsageError("--" + std::string(name) + " must lie between " + std::to_string(low) +
                     " and " + std::to_string(high) + ", not " + std::string(text));
  }
  return value;
}

// The host's file --user-dat names, or nullptr.
const survey::HostFile* user_dat_file(const survey::Host& host) {
  // The names are C strings, so == would compare addresses. The result points into host.files and
  // is valid as long as that is.
  for (const survey::HostFile& file : host.files) {
    if (std::strcmp(file.name, kUserDatName) == 0) return &file;
  }
  return nullptr;
}

// "native|synchronet|wwiv|enigma|mystic".
std::string host_choices() {
  std::string choices;
  for (const survey::Host* host : survey::hosts()) {
    choices += (choices.empty() ? "" : "|") + std::string(host->name);
  }
  return choices;
}

}  // namespace

Options parse_options(std::span<const std::string_view> arguments) {
  Options options;
  // The value alone cannot tell a given option from a default: "--area-codes 1996 --host
  // synchronet" must keep 1996, although Options starts with it too.
  bool area_codes_given = false;
  bool host_given = false;
  platform::ArgumentReader reader(arguments);
  while (reader.next()) {
    const std::string_view argument = reader.argument();
    if (!argument.starts_with("--") && argument != "-h") {
      throw UsageError("unexpected argument " + quoted_argument(argument));
    }
    const std::string_view name = argument == "-h" ? "help" : reader.name().substr(2);
    if (name == "help" || name == "version" || name == "force" || name == "user-dat") {
      // "--force=yes" is refused rather than taken as a plain --force.
      if (reader.inline_value()) throw UsageError("--" + std::string(name) + " takes no value");
      if (name == "help") options.help = true;
      if (name == "version") options.version = true;
      if (name == "force") options.force = true;
      if (name == "user-dat") options.user_dat = true;
      continue;
    }
    constexpr std::string_view kTakingValues[] = {"users",  "towns",      "seed",
                                                  "output", "excluded",   "host",
                                                  "now",    "area-codes", "mystic-records"};
    // The name is checked before a value is taken, so "--colour red" is an unknown option whatever
    // follows it. A name added here needs a branch below as well, or its value would be read and
    // silently dropped.
    if (std::find(std::begin(kTakingValues), std::end(kTakingValues), name) ==
        std::end(kTakingValues)) {
      throw UsageError("unknown option " + quoted_argument(reader.name()));
    }
    const std::optional<std::string_view> given = reader.take_value();
    if (!given) throw UsageError("--" + std::string(name) + " needs a value");
    const std::string_view value = *given;

    if (name == "users") {
      options.users = parse_number<std::uint64_t>(name, value, 0, kMaxUsers);
    } else if (name == "towns") {
      options.towns = parse_number<std::uint64_t>(name, value, 1, kMaxTowns);
    } else if (name == "seed") {
      options.seed =
          parse_number<std::uint64_t>(name, value, 0, std::numeric_limits<std::uint64_t>::max());
    } else if (name == "excluded") {
      // These are only the limits of the 16-bit field. The host's narrower range is checked after
      // the loop, since --host may still follow.
      options.excluded = parse_number<std::int16_t>(name, value, -32768, 32767);
    } else if (name == "area-codes") {
      const auto table = survey::area_code_table_named(value);
      if (!table) {
        throw UsageError("--area-codes takes 1996 or current, not " + quoted_argument(value));
      }
      options.area_codes = *table;
      area_codes_given = true;
    } else if (name == "host") {
      // Only --host is refused when repeated; for the other options with a value the last one
      // given wins.
      if (host_given) throw UsageError("--host is given twice");
      const survey::Host* known = survey::host_named(value);
      if (known == nullptr) {
        throw UsageError("--host takes " + survey::host_names() + ", not " +
                         quoted_argument(value));
      }
      options.host = known->kind;
      host_given = true;
    } else if (name == "now") {
      options.now = parse_number<std::int64_t>(name, value, 0, 4'294'967'295);
    } else if (name == "output") {
      if (value.empty()) throw UsageError("--output needs a file name");
      options.output = std::string(value);
    } else if (name == "mystic-records") {
      if (value.empty()) throw UsageError("--mystic-records needs a file name");
      options.mystic_records = std::string(value);
    }
  }
  // Help and version lift only this demand: a bad value or a clash between options is still an
  // error beside --help.
  if (options.output.empty() && !options.help && !options.version) {
    throw UsageError("--output PATH is needed: the file to write is never guessed");
  }
  const survey::Host& host = survey::host_of(options.host);
  if (options.user_dat && user_dat_file(host) == nullptr) {
    std::string hosts;
    for (const survey::Host* other : survey::hosts()) {
      if (user_dat_file(*other) != nullptr)
        hosts += (hosts.empty() ? "" : " or ") + std::string(other->name);
    }
    throw UsageError("--user-dat is Synchronet's older file: it needs --host " + hosts);
  }
  if (!options.mystic_records.empty() && options.host != HostKind::kMystic) {
    throw UsageError("--mystic-records is for --host mystic");
  }
  // The dereference relies on the check above, which has thrown if the host has no such file. The
  // file matters because the level range is its own: Synchronet's user.dat, for one, ends at 99.
  const survey::HostFile& file = options.user_dat ? *user_dat_file(host) : host.files.front();
  // This also tests the default of 0 when --excluded was not given.
  if (options.excluded < file.lowest_level || options.excluded > file.highest_level) {
    throw UsageError("--excluded must lie between " + std::to_string(file.lowest_level) + " and " +
                     std::to_string(file.highest_level) + " for the levels of --host " +
                     std::string(host.name) + ", not " + std::to_string(options.excluded));
  }
  // There is no earlier bulletin of another host to keep: its towns get today's codes.
  if (!area_codes_given) options.area_codes = host.area_codes;
  return options;
}

// The host list comes from the host table, so it cannot drift from what --host accepts.
std::string usage_text() {
  return "usage: make-users --output PATH [--force] [--users N] [--towns N] [--seed N]\n"
         "                  [--excluded N] [--area-codes 1996|current]\n"
         "                  [--host " +
         host_choices() +
         "]\n"
         "                  [--user-dat] [--mystic-records PATH] [--now T]\n"
         "       make-users --help | --version\n";
}

}  // namespace marvol::tools
