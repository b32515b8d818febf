#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marvol::platform {

// How marvol, marvol-view and make-users read their command lines, one argument at a time:
// an option's value comes after "=" ("--top=5") or as the next argument ("--top 5").
class ArgumentReader {
 public:
  explicit ArgumentReader(std::span<const std::string_view> arguments) : arguments_(arguments) {}

  // Moves to the next argument; false after the last.
  bool next();

  // The argument as given.
  std::string_view argument() const { return arguments_[at_]; }
  // Its name: for an argument starting with "--", what comes before the first "=", else the
  // whole argument.
  std::string_view name() const { return name_; }
  // What follows that "=", if there is one.
  std::optional<std::string_view> inline_value() const { return inline_value_; }
  // The option's value: what follows "=", or else the next argument, which is then taken;
  // nothing when there is neither.
  std::optional<std::string_view> take_value();

 private:
  std::span<const std::string_view> arguments_;
  std::size_t at_ = 0;
  bool started_ = false;
  std::string_view name_;
  std::optional<std::string_view> inline_value_;
};

// An argument as a reason quotes it: 'TEXT'. (Control bytes are escaped when the reason is
// shown.)
std::string quoted_argument(std::string_view argument);

// text in lines of at most width columns, each after indent blanks and ended by a line feed,
// broken between words (a word longer than a line has a line of its own), for help texts.
std::string wrapped_words(std::string_view text, std::size_t indent, std::size_t width);

// The exit status of a bad command line.
inline constexpr int kBadCommandLineStatus = 2;

// Shows a bad command line as all three programs do: "PROGRAM: REASON" on standard error with
// the reason's control bytes escaped, so no argument can send a terminal control sequences,
// then the usage lines. Returns kBadCommandLineStatus.
int report_bad_command_line(std::string_view program, std::string_view reason,
                            std::string_view usage);

}  // namespace marvol::platform
