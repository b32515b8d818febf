// A run stopped or limited from outside: a signal to stop, a Ctrl-C at the terminal, a file-size
// limit, a small stack, and a console that cannot be written. A stopped run ends through the
// error exit with the signal's exit status, its terminal back to its own colours, no temporary
// file and an earlier bulletin untouched; a console that cannot be written changes nothing.
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "users_fixture.h"

namespace marvol::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEarlierBulletin = "@X0Fan earlier bulletin, kept whole\r\n";

// Work directory work/ with MARVOL.CFG and USERS.DAT, the bulletin in gen/.
class Layout {
 public:
  explicit Layout(const std::string& users) {
    fs::create_directory(work());
    fs::create_directory(gen());
    write_file(work() / "MARVOL.CFG", configuration_text("", "../gen/TOWNS", "0"));
    write_file(work() / "USERS.DAT", users);
  }
  fs::path work() const { return scratch_.path() / "work"; }
  fs::path gen() const { return scratch_.path() / "gen"; }
  fs::path bulletin() const { return gen() / "TOWNS.BBS"; }

 private:
  ScratchDirectory scratch_;
};

// The bulletin an undisturbed run writes from these users.
std::string undisturbed_bulletin(const std::string& users) {
  const Layout layout(users);
  const RunResult run = run_marvol(layout.work());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return read_file(layout.bulletin());
}

// Waits for a file to be created in a directory, watched from before the run starts.
class CreationWatch {
 public:
  explicit CreationWatch(const fs::path& directory) : fd_(::inotify_init1(IN_CLOEXEC)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, directory.c_str(), IN_CREATE);
  }
  ~CreationWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  // True once a file whose name starts with prefix has been created.
  bool wait_for(const std::string& prefix) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string(event->name).starts_with(prefix)) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_;
};

constexpr const char* kTemporaryPrefix = ".marvol-";

// Enough towns that writing the bulletin (4 MB) takes a while after its temporary file appears.
const std::string& many_towns() {
  static const std::string users = users_of_towns(30000);
  return users;
}

struct StopCase {
  const char* name;
  int signal_number;
};

class StopSignalTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignalTest, DuringTheBulletinEndsInTheErrorExitLeavingTheEarlierBulletin) {
  const StopCase& c = GetParam();
  const std::string expected = undisturbed_bulletin(many_towns());
  bool stopped_during_the_write = false;
  // A signal that comes only after the new bulletin is in place ends nothing; try again then.
  for (int round = 0; round < 5 && !stopped_during_the_write; ++round) {
    const Layout layout(many_towns());
    write_file(layout.bulletin(), kEarlierBulletin);
    CreationWatch watch(layout.gen());
    RunningProgram running(marvol_program(), {}, layout.work());
    ASSERT_TRUE(watch.wait_for(kTemporaryPrefix));
    ::kill(running.pid(), c.signal_number);
    const RunResult run = running.finish();

    EXPECT_EQ(directory_entries(layout.gen()), std::vector<std::string>{"TOWNS.BBS"});
    if (run.exit_status == 0) {
      EXPECT_EQ(read_file(layout.bulletin()), expected);
      continue;
    }
    stopped_during_the_write = true;
    EXPECT_EQ(run.exit_status, 128 + c.signal_number);
    EXPECT_EQ(run.out, error_console_text());
    EXPECT_EQ(run.err, std::string("marvol: stopped by ") + c.name + " (signal " +
                           std::to_string(c.signal_number) + ")\n");
    EXPECT_EQ(read_file(layout.bulletin()), kEarlierBulletin);

    const RunResult next = run_marvol(layout.work());
    EXPECT_EQ(next.exit_status, 0) << next.err;
    EXPECT_EQ(read_file(layout.bulletin()), expected);
    EXPECT_EQ(directory_entries(layout.gen()), std::vector<std::string>{"TOWNS.BBS"});
  }
  EXPECT_TRUE(stopped_during_the_write) << "the signal never came while the bulletin was written";
}

INSTANTIATE_TEST_SUITE_P(Stop, StopSignalTest,
                         testing::Values(StopCase{"SIGTERM", SIGTERM}, StopCase{"SIGINT", SIGINT},
                                         StopCase{"SIGHUP", SIGHUP}),
                         [](const auto& test) { return std::string(test.param.name); });

// Ctrl-C typed at the terminal while the run works: the error exit in light red, and then the
// terminal's own colours back instead of a blinking screen.
TEST(Stop, CtrlCAtTheTerminalRestoresItsColours) {
  const Layout layout(many_towns());
  write_file(layout.bulletin(), kEarlierBulletin);
  CreationWatch watch(layout.gen());

  const RunResult run =
      run_in_terminal(marvol_program(), {}, layout.work(), {{"TERM", "xterm"}, {"NO_COLOR", ""}},
                      60, [&watch](int terminal) {
                        if (watch.wait_for(kTemporaryPrefix)) {
                          const char ctrl_c = '\x03';
                          EXPECT_EQ(::write(terminal, &ctrl_c, 1), 1);
                        }
                      });

  if (run.exit_status == 0) GTEST_SKIP() << "the run ended before Ctrl-C reached it";
  EXPECT_EQ(run.exit_status, 130);
  EXPECT_NE(run.out.find("stopped by SIGINT (signal 2)"), std::string::npos) << run.out;
  const std::size_t error = run.out.find("\x1b[0;91;40mError!");
  ASSERT_NE(error, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\x1b[0m", error), std::string::npos) << "colours not restored";
  EXPECT_EQ(read_file(layout.bulletin()), kEarlierBulletin);
  EXPECT_EQ(directory_entries(layout.gen()), std::vector<std::string>{"TOWNS.BBS"});
}

// A file-size limit (ulimit -f) too small for the bulletin: the write fails with its reason
// instead of the limit's signal killing the run.
TEST(Limits, FileSizeLimitMakesTheBulletinWriteFailWithItsReason) {
  // 1000 towns: the tally file takes 128 KiB, the bulletin 162 KiB.
  const Layout layout(users_of_towns(1000));
  write_file(layout.bulletin(), kEarlierBulletin);
  StartOptions options;
  options.limits = {{RLIMIT_FSIZE, 140 * 1024}};
  RunningProgram running(marvol_program(), {}, layout.work(), options);
  const RunResult run = running.finish();

  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.out, error_console_text());
  EXPECT_NE(run.err.find("TOWNS.BBS"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(layout.bulletin()), kEarlierBulletin);
  EXPECT_EQ(directory_entries(layout.gen()), std::vector<std::string>{"TOWNS.BBS"});
}

// ulimit -s 512: no large object lives on the stack.
TEST(Limits, SmallStackIsEnough) {
  const std::string users = users_of_towns(3000);
  const Layout layout(users);
  StartOptions options;
  options.limits = {{RLIMIT_STACK, 512 * 1024}};
  RunningProgram running(marvol_program(), {}, layout.work(), options);
  const RunResult run = running.finish();

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(read_file(layout.bulletin()), undisturbed_bulletin(users));
}

// A stack limit so large that no thread's stack can be mapped: no reading thread starts, so the
// calling thread reads the users file itself, to the same bulletin.
TEST(Limits, NoReadingThreadCanStartAndTheRunGoesOnWithoutOne) {
  const std::string users = users_of_towns(3000);
  const Layout layout(users);
  StartOptions options;
  options.limits = {{RLIMIT_STACK, 64L << 40}};
  RunningProgram running(marvol_program(), {}, layout.work(), options);
  const RunResult run = running.finish();

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(read_file(layout.bulletin()), undisturbed_bulletin(users));
}

// Under a limit of address space (ulimit -v) a run on every core succeeds wherever a run on one
// core does, to the same bulletin: a reader that cannot have memory is left out, and readers
// that run short give theirs back to the calling thread. Where memory really is short, the
// reason names the step. 100,000 users in 30,000 towns make the index of places grow in the
// readers as they place the users.
TEST(Limits, EveryCoreSucceedsUnderAMemoryLimitWhereOneCoreDoes) {
#ifdef MARVOL_SANITIZED_PROGRAMS
  GTEST_SKIP() << "a sanitizer's shadow memory does not run under a limit of address space";
#endif
  if (find_on_path("taskset").empty()) GTEST_SKIP() << "no taskset (util-linux)";
  const Layout layout("");
  const RunResult made = run_program(
      make_users_program(),
      {"--users", "100000", "--towns", "30000", "--seed", "1", "--force", "--output", "USERS.DAT"},
      layout.work());
  ASSERT_EQ(made.exit_status, 0) << made.err;
  const auto run_under = [&](int mebibytes, const std::string& cores) {
    const std::string limited = "ulimit -v " + std::to_string(mebibytes * 1024) + "; exec " +
                                cores + "'" + marvol_program() + "' -q";
    fs::remove(layout.bulletin());
    RunResult run = run_program("/bin/sh", {"-c", limited}, layout.work());
    if (run.exit_status == 0) run.out = read_file(layout.bulletin());
    return run;
  };
  for (int mebibytes = 32; mebibytes <= 200; mebibytes += 4) {
    SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
    const RunResult one = run_under(mebibytes, "taskset -c 0 ");
    const RunResult every = run_under(mebibytes, "");
    if (one.exit_status == 0) {
      ASSERT_EQ(every.exit_status, 0) << every.err;
      EXPECT_TRUE(every.out == one.out) << "the bulletins differ";
    }
    for (const RunResult* run : {&one, &every}) {
      if (run->exit_status != 0) {
        EXPECT_TRUE(run->err.starts_with("marvol: out of memory while ")) << run->err;
      }
    }
  }
}

struct ConsoleCase {
  const char* name;
  Output output;
};

class UnwritableConsoleTest : public testing::TestWithParam<ConsoleCase> {};

TEST_P(UnwritableConsoleTest, ChangesNeitherTheOutcomeNorTheExitStatus) {
  const std::string users = users_of_towns(20);
  const Layout layout(users);
  StartOptions options;
  options.output = GetParam().output;
  RunningProgram running(marvol_program(), {}, layout.work(), options);
  const RunResult run = running.finish();

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(read_file(layout.bulletin()), undisturbed_bulletin(users));
  EXPECT_EQ(directory_entries(layout.work()),
            (std::vector<std::string>{"MARVOL.CFG", "USERS.DAT"}));
}

INSTANTIATE_TEST_SUITE_P(Console, UnwritableConsoleTest,
                         testing::Values(ConsoleCase{"StandardOutputClosed", Output::kClosed},
                                         ConsoleCase{"DeviceFull", Output::kDeviceFull},
                                         ConsoleCase{"ClosedPipe", Output::kClosedPipe}),
                         [](const auto& test) { return std::string(test.param.name); });

// The usual way a pipe closes under a program: its reader has had enough.
TEST(Console, PipedIntoHeadOfOneByte) {
  const std::string users = users_of_towns(20);
  const Layout layout(users);
  const RunResult run =
      run_program("/bin/bash",
                  {"-c", "'" + marvol_program() + "' | head -c1 >/dev/null; exit ${PIPESTATUS[0]}"},
                  layout.work());

  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(read_file(layout.bulletin()), undisturbed_bulletin(users));
}

}  // namespace
}  // namespace marvol::e2e
