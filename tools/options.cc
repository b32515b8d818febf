#include "options.h"

#include <charconv>
#include <limits>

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

}  // namespace

Options parse_options(std::span<const std::string_view> arguments) {
  Options options;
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
    if (!argument.starts_with("--")) {
      throw UsageError("unexpected argument \"" + std::string(argument) + "\"");
    }
    std::string_view name = argument.substr(2);
    std::string_view value;
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    } else if (name == "users" || name == "towns" || name == "seed" || name == "output" ||
               name == "excluded" || name == "area-codes") {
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
  return options;
}

std::string usage_text() {
  return "usage: make-users --output PATH [--force] [--users N] [--towns N] [--seed N]\n"
         "                  [--excluded N] [--area-codes 1996|current]\n"
         "       make-users --help | --version\n";
}

}  // namespace marvol::tools
