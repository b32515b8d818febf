#include "options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <utility>

namespace marvol::tools {
namespace {

template <typename Number>
Number parse_number(std::string_view name, std::string_view text, Number low, Number high) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error == std::errc::invalid_argument || stop != end) {
    throw UsageError("--" + std::string(name) + " needs a whole number, not \"" +
                     std::string(text) + "\"");
  }
  if (error == std::errc::result_out_of_range || value < low || value > high) {
    throw UsageError("--" + std::string(name) + " must lie between " + std::to_string(low) +
                     " and " + std::to_string(high) + ", not " + std::string(text));
  }
  return value;
}

constexpr std::pair<HostKind, std::string_view> kHosts[] = {{HostKind::kNative, "native"},
                                                            {HostKind::kSynchronet, "synchronet"},
                                                            {HostKind::kWwiv, "wwiv"},
                                                            {HostKind::kEnigma, "enigma"}};

// The levels each host's file can hold, for the excluded value of the screened users.
std::pair<std::int64_t, std::int64_t> level_range(const Options& options) {
  switch (options.host) {
    case HostKind::kSynchronet:
      return {0, options.user_dat ? 99 : 255};
    case HostKind::kWwiv:
      return {0, 255};
    default:
      return {-32768, 32767};
  }
}

}  // namespace

std::string_view host_name(HostKind host) {
  for (const auto& [kind, name] : kHosts) {
    if (kind == host) return name;
  }
  return "native";
}

Options parse_options(std::span<const std::string_view> arguments) {
  Options options;
  bool area_codes_given = false;
  bool host_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      continue;
    }
    if (argument == "--version") {
      options.version = true;
      continue;
    }
    if (argument == "--force") {
      options.force = true;
      continue;
    }
    if (argument == "--user-dat") {
      options.user_dat = true;
      continue;
    }
    if (!argument.starts_with("--")) {
      throw UsageError("unexpected argument \"" + std::string(argument) + "\"");
    }
    std::string_view name = argument.substr(2);
    std::string_view value;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    } else if (name == "users" || name == "towns" || name == "seed" || name == "output" ||
               name == "excluded" || name == "area-codes" || name == "host" || name == "now") {
      if (i + 1 == arguments.size()) {
        throw UsageError("--" + std::string(name) + " needs a value");
      }
      value = arguments[++i];
    }

    if (name == "users") {
      options.users = parse_number<std::uint64_t>(name, value, 0, kMaxUsers);
    } else if (name == "towns") {
      options.towns = parse_number<std::uint64_t>(name, value, 1, kMaxTowns);
    } else if (name == "seed") {
      options.seed =
          parse_number<std::uint64_t>(name, value, 0, std::numeric_limits<std::uint64_t>::max());
    } else if (name == "excluded") {
      options.excluded = parse_number<std::int16_t>(name, value, -32768, 32767);
    } else if (name == "area-codes") {
      const auto table = survey::area_code_table_named(value);
      if (!table) {
        throw UsageError("--area-codes takes 1996 or current, not \"" + std::string(value) + "\"");
      }
      options.area_codes = *table;
      area_codes_given = true;
    } else if (name == "host") {
      if (host_given) throw UsageError("--host is given twice");
      const auto* known = std::find_if(std::begin(kHosts), std::end(kHosts),
                                       [&](const auto& host) { return host.second == value; });
      if (known == std::end(kHosts)) {
        throw UsageError("--host takes native, synchronet, wwiv or enigma, not \"" +
                         std::string(value) + "\"");
      }
      options.host = known->first;
      host_given = true;
    } else if (name == "now") {
      options.now = parse_number<std::int64_t>(name, value, 0, 4'294'967'295);
    } else if (name == "output") {
      if (value.empty()) throw UsageError("--output needs a file name");
      options.output = std::string(value);
    } else {
      throw UsageError("unknown option \"" + std::string(argument) + "\"");
    }
  }
  if (options.output.empty() && !options.help && !options.version) {
    throw UsageError("--output PATH is needed: the file to write is never guessed");
  }
  if (options.user_dat && options.host != HostKind::kSynchronet) {
    throw UsageError("--user-dat is Synchronet's older file: it needs --host synchronet");
  }
  const auto [lowest, highest] = level_range(options);
  if (options.excluded < lowest || options.excluded > highest) {
    throw UsageError("--excluded must lie between " + std::to_string(lowest) + " and " +
                     std::to_string(highest) + " for the levels of --host " +
                     std::string(host_name(options.host)) + ", not " +
                     std::to_string(options.excluded));
  }
  // There is no earlier bulletin of another host to keep: its towns get today's codes.
  if (options.host != HostKind::kNative && !area_codes_given) {
    options.area_codes = survey::AreaCodeTable::kCurrent;
  }
  return options;
}

std::string usage_text() {
  return "usage: make-users --output PATH [--force] [--users N] [--towns N] [--seed N]\n"
         "                  [--excluded N] [--area-codes 1996|current]\n"
         "                  [--host native|synchronet|wwiv|enigma] [--user-dat] [--now T]\n"
         "       make-users --help | --version\n";
}

}  // namespace marvol::tools
