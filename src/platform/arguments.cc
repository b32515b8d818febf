/*
 * Steps through command-line arguments, splitting a long option at its first "=", and reports a
 * bad command line. Call next() and see it return true before using the other readers;
 * take_value() may move the position on, so the following next() skips the value it took.
 */
#include "platform/arguments.h"

#include <cstdio>

#include "platform/printable.h"

namespace marvol::platform {

bool ArgumentReader::next() {
  // The first call must stay on argument 0, so the position moves only from the second call on.
  if (started_) ++at_;
  started_ = true;
  if (at_ >= arguments_.size()) return false;
  const std::string_view whole = arguments_[at_];
  name_ = whole;
  inline_value_.reset();
  if (const auto equals = whole.find('=');
      whole.starts_with("--") && equals != std::string_view::npos) {
    name_ = whole.substr(0, equals);
    inline_value_ = whole.substr(equals + 1);
  }
  return true;
}

std::optional<std::string_view> ArgumentReader::take_value() {
  if (inline_value_) return inline_value_;
  // The next argument is taken whatever it looks like: "--map" followed by "--top=5" gets
  // "--top=5" as its value.
  if (at_ + 1 < arguments_.size()) return arguments_[++at_];
  return std::nullopt;
}

std::string quoted_argument(std::string_view argument) { return "'" + std::string(argument) + "'"; }

int report_bad_command_line(std::string_view program, std::string_view reason,
                            std::string_view usage) {
  const std::string line = std::string(program) + ": " + printable(reason) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fwrite(usage.data(), 1, usage.size(), stderr);
  return kBadCommandLineStatus;
}

}  // namespace marvol::platform
