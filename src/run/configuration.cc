/*
 * Reads the configuration file into its five positional lines and explains a file that falls short
 * of them. read_configuration throws Failure and returns nothing partial, while excluded_value and
 * current_directory report trouble in their result.
 */
#include "run/configuration.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "places/leading_number.h"
#include "platform/failure.h"
#include "platform/line_reader.h"

namespace marvol::run {
namespace {

constexpr int kLineCount = 5;

std::string missing_line_reason(const std::string& path, int line, const std::string& first) {
  std::string reason = path + ": line " + std::to_string(line) + " is missing: the file has " +
                       std::to_string(line - 1) + (line == 2 ? " line" : " lines") + ", it needs " +
                       std::to_string(kLineCount);
  if (line == 2 && first.find('\n') != std::string::npos) {
    reason +=
        " (its lines end with a line feed alone; they must end with carriage return and "
        "line feed)";
  } else if (line == kLineCount) {
    // The last line is reserved: a sysop who left it out, since it holds nothing, is told so.
    reason +=
        " (line 5 is reserved and may be empty, but it must be there: end line 4 with CR LF and "
        "add an empty line 5)";
  }
  return reason;
}

}  // namespace

Configuration read_configuration(const std::string& path, const OpenedCheck& check_opened) {
  platform::LineReader reader(path, platform::Links::kFollowOwn, kMostConfigurationBytes);
  if (check_opened) check_opened(reader.file());
  const auto too_long = [&reader, &path] {
    if (!reader.cut_at_limit()) return;
    throw Failure(path + ": its five lines run past " +
                  std::to_string(kMostConfigurationBytes / 1024) +
                  " KiB; a configuration is five short lines, and nothing after them is read");
  };
  std::array<std::string, kLineCount> lines;
  for (int index = 0; index < kLineCount; ++index) {
    auto line = reader.next_line();
    if (!line) {
      // Asked first, since input cut at the limit would otherwise be reported as a missing line.
      too_long();
      throw Failure(missing_line_reason(path, index + 1, lines[0]));
    }
    lines[static_cast<std::size_t>(index)] = std::move(*line);
  }
  // Asked again because a fifth line may lack its line end, so one cut short by the limit would
  // look complete.
  too_long();
  reader.close();
  return Configuration{lines[0], lines[1], lines[2], lines[3], lines[4]};
}

ExcludedValue excluded_value(const Configuration& configuration) {
  const survey::LeadingNumber number = survey::read_leading_number(configuration.excluded_value);
  if (number.failure != nullptr) {
    return ExcludedValue{
        0.0, std::string(kConfigurationFileName) + " line 4 (excluded value): " + number.failure};
  }
  return ExcludedValue{number.value, ""};
}

std::string current_directory() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  // The error_code overload keeps a lost directory from throwing here.
  return error ? "." : here.string();
}

}  // namespace marvol::run
