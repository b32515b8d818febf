/*
 * Steps through a command line, reports a bad one and lays out help text. next() and take_value()
 * share one position, so a value taken from the following argument is not read again as an option.
 * The current argument may be read only after next() has returned true.
 */
#include "platform/arguments.h"

#include <cstdio>

#include "platform/printable.h"

namespace marvol::platform {

bool ArgumentReader::next() {
  // The first call stays at argument 0; later calls move on.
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

std::string wrapped_words(std::string_view text, std::size_t indent, std::size_t width) {
  std::string lines;
  std::size_t line_length = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    // The last word has no blank after it, so the count is held to what is left.
    text.remove_prefix(std::min(end + 1, text.size()));
    // line_length includes the indent: with indent 2 and width 10, "abc" and "defg" share a line,
    // as 2 + 3 + 1 + 4 is 10.
    if (line_length > 0 && line_length + 1 + word.size() > width) {
      lines += '\n';
      line_length = 0;
    }
    if (line_length == 0) {
      lines.append(indent, ' ');
      line_length = indent;
    } else {
      lines += ' ';
      ++line_length;
    }
    lines += word;
    line_length += word.size();
  }
  return lines + '\n';
}

}  // namespace marvol::platform
