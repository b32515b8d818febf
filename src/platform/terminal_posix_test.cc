/*
 * Checks the terminal functions without a terminal: the colour rules through changed environment
 * variables, the width through a temporary file, and output through a pipe or /dev/full. The
 * environment and descriptor 1 belong to the whole process, so the two helper classes change them
 * in the constructor and put them back in the destructor, even when an assertion leaves the test
 * early.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/failure.h"
#include "platform/stop_signals.h"

namespace marvol::platform {
namespace {

// Sets (or, for nullptr, removes) environment variables for one test and puts them back after.
class Environment {
 public:
  explicit Environment(const std::map<std::string, const char*>& values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      // An unset variable is kept apart from an empty one, so that it is removed again afterwards
      // instead of being left empty.
      saved_[name] = old == nullptr ? std::nullopt : std::optional<std::string>(old);
      set(name, value);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) set(name, value ? value->c_str() : nullptr);
  }

 private:
  static void set(const std::string& name, const char* value) {
    if (value == nullptr) {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value, 1);
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Terminal, ColourAndItsDepthFollowTheEnvironment) {
  const struct {
    const char* no_color;
    const char* term;
    const char* colorterm;
    bool colour;
    bool truecolour;
  } cases[] = {
      {nullptr, "xterm-256color", nullptr, true, false},
      {nullptr, nullptr, nullptr, true, false},
      {"", "xterm", nullptr, true, false},  // an empty NO_COLOR asks for nothing
      {"1", "xterm", nullptr, false, false},
      {nullptr, "dumb", nullptr, false, false},
      {nullptr, "xterm", "truecolor", true, true},
      {nullptr, "xterm", "24bit", true, true},
      {nullptr, "xterm", "yes", true, false},
      {nullptr, "xterm", "", true, false},
  };
  for (const auto& c : cases) {
    // Destroyed at the end of each round, so the next case starts from the environment the test
    // was given.
    const Environment environment(
        {{"NO_COLOR", c.no_color}, {"TERM", c.term}, {"COLORTERM", c.colorterm}});
    const std::string label = std::string("NO_COLOR=") + (c.no_color ? c.no_color : "(unset)") +
                              " TERM=" + (c.term ? c.term : "(unset)") +
                              " COLORTERM=" + (c.colorterm ? c.colorterm : "(unset)");
    EXPECT_EQ(environment_allows_colour(), c.colour) << label;
    EXPECT_EQ(terminal_shows_24_bit_colour(), c.truecolour) << label;
  }
}

TEST(Terminal, AFileIsNoTerminalAndHasNoWidth) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(is_terminal(file));
  EXPECT_EQ(terminal_columns(file), 0);
  std::fclose(file);
}

// Points standard output at fd for the life of the object.
class StandardOutputTo {
 public:
  // The copy is made first, since dup2() closes what descriptor 1 referred to.
  explicit StandardOutputTo(int fd) : saved_(::dup(STDOUT_FILENO)) {
    // Text stdio still holds goes to the old output; flushed later, it would land in fd.
    std::fflush(stdout);
    ::dup2(fd, STDOUT_FILENO);
  }
  ~StandardOutputTo() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// Reads to the end of the file, which a pipe reaches only when each descriptor for its write end
// is closed; until then the last read would block.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

TEST(Terminal, StandardOutputGetsAllTheBytesUnlessAStopCameFirst) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  {
    const StandardOutputTo redirect(pipe_fds[1]);
    EXPECT_TRUE(write_standard_output(std::string("a\0b", 3)));
    const StopSignals stop_signals;
    ::raise(SIGTERM);
    EXPECT_FALSE(write_standard_output("dropped"));
    EXPECT_TRUE(write_standard_output("\x1b[0m", OnStop::kFinish));
  }
  ::close(pipe_fds[1]);
  // Three bytes from the first write, its NUL included, and four from the escape sequence make 7;
  // nothing of the refused write is there.
  EXPECT_EQ(read_all(pipe_fds[0]), std::string("a\0b\x1b[0m", 7));
  ::close(pipe_fds[0]);
}

TEST(Terminal, AStandardOutputThatCannotBeWrittenIsAFailureWithTheReason) {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  std::string reason = "no failure";
  {
    // This scope ends before the check below, so that a report of a mismatch goes to the real
    // standard output.
    const StandardOutputTo redirect(full);
    try {
      write_standard_output("x");
    } catch (const Failure& failure) {
      reason = failure.what();
    }
  }
  ::close(full);
  EXPECT_EQ(reason, "standard output: write failed: No space left on device");
}

}  // namespace
}  // namespace marvol::platform
