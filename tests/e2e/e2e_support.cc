/*
 * Starts programs under test as child processes, collects what they write and how they end, and
 * supplies the files, paths and expected texts the tests compare with. A run goes through a fork,
 * a set-up in the child that ends in exec_in_child(), and a poll loop in the parent that reads
 * until the output ends, then reaps the child. One form of it uses two pipes and keeps its state
 * in RunningProgram, the other a pseudo-terminal and a list of steps. Both report through
 * RunResult and kill the child once its time is up. The rest prepares scratch directories and
 * program copies, and strips from output what differs from run to run.
 */
#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace marvol::e2e {

ScratchDirectory::ScratchDirectory() {
  // mkdtemp() replaces the six X in place, so it needs a writable string, which afterwards holds
  // the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "marvol-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // Errors are collected here instead of thrown, since an exception leaving a destructor would end
  // the test process.
  std::error_code ignored;
  // Tests may leave read-only directories behind; make everything writable before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory() follows links, so without the second test a link would have the permissions
    // of its target changed, perhaps outside the scratch directory. The change comes before the
    // iterator steps into the directory, which it could not open otherwise.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// Does a single read of at most 64 KiB. End of file and a failed read both leave the string as it
// was, and callers take an unchanged size as the end of that stream.
void drain(int fd, std::string& into) {
  char buffer[65536];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
}

// In the child after fork: enters directory, sets (or, for an empty value, removes) the
// variables and runs program; 126 or 127 if it cannot.
[[noreturn]] void exec_in_child(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& directory,
                                const std::map<std::string, std::string>& environment) {
  // _exit() is used throughout the child because exit() would run the test runner's exit handlers
  // and flush its copied stdio buffers a second time.
  if (::chdir(directory.c_str()) != 0) ::_exit(126);
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  std::vector<char*> argv;
  // execv() wants pointers to non-const characters and a closing null pointer. The strings belong
  // to the caller and outlive the call. The program's path also serves as argv[0].
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Only standard input, output and error go to the program: what the test runner left open
  // would take descriptor numbers a limit on open files counts.
  if (::close_range(STDERR_FILENO + 1, ~0U, 0) != 0) {
    // Where close_range() fails, as on a kernel without it, the descriptors are closed one at a
    // time up to the process's limit.
    for (int fd = STDERR_FILENO + 1; fd < ::sysconf(_SC_OPEN_MAX); ++fd) ::close(fd);
  }
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& directory,
                               const StartOptions& options) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  // The reading end goes before the fork, so neither process holds one and the child's first write
  // already fails. The -1 keeps the later steps from closing that number again.
  if (options.output == Output::kClosedPipe) {
    ::close(out_pipe[0]);
    out_pipe[0] = -1;
  }
  const int full_fd =
      options.output == Output::kDeviceFull ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, STDIN_FILENO);
    // open() returns a number of 2 or below only if the parent had that one closed. It is then
    // itself a standard stream and must stay.
    if (null_fd > STDERR_FILENO) ::close(null_fd);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    // This comes after the dup2() calls, which would otherwise fill descriptor 1 again.
    if (options.output == Output::kClosed) ::close(STDOUT_FILENO);
    if (options.output == Output::kDeviceFull) ::dup2(full_fd, STDOUT_FILENO);
    if (out_pipe[0] >= 0) ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    // Limits come after the descriptors are set up, so a low limit on open files cannot make the
    // opening of /dev/null fail. Soft and hard limit are equal, so an unprivileged program cannot
    // raise its own. Status 125 tells a failed limit from the 126 and 127 of exec_in_child().
    for (const auto& [resource, value] : options.limits) {
      const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
      if (::setrlimit(resource, &limit) != 0) ::_exit(125);
    }
    exec_in_child(program, args, directory, options.environment);
  }
  // The parent must give up its copies of the writing ends, or finish() would never see the end of
  // either pipe.
  if (full_fd >= 0) ::close(full_fd);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // Without capture out_ is -1, which finish() takes as a stream that has already ended.
  out_ = options.output == Output::kCaptured ? out_pipe[0] : -1;
  if (out_ < 0 && out_pipe[0] >= 0) ::close(out_pipe[0]);
  err_ = err_pipe[0];
}

RunningProgram::~RunningProgram() {
  // A test that leaves early, for example on a failed assertion, must not leave the program
  // running. finish() then also closes the pipes and reaps the child.
  if (!finished_) {
    ::kill(pid_, SIGKILL);
    finish(1);
  }
}

// Reads both pipes while the program runs, since one that fills a pipe nobody reads would block
// and never exit. It closes the descriptors and reaps the child, so call it once for each object.
RunResult RunningProgram::finish(int timeout_seconds) {
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  bool out_open = out_ >= 0;
  bool err_open = true;
  bool killed = false;
  while (out_open || err_open) {
    // poll() skips an entry whose descriptor is negative, so a stream that has ended no longer
    // wakes the loop.
    pollfd fds[2] = {{out_open ? out_ : -1, POLLIN, 0}, {err_open ? err_ : -1, POLLIN, 0}};
    // The wait is cut to 100 ms so that the deadline is checked even when the program writes
    // nothing.
    const int ready = ::poll(fds, 2, 100);
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      std::string& into = i == 0 ? result.out : result.err;
      const std::size_t before = into.size();
      drain(fds[i].fd, into);
      // poll() reported something, yet nothing was read: the stream has ended.
      if (into.size() == before) (i == 0 ? out_open : err_open) = false;
    }
    // After the kill the loop goes on, so that output still in the pipes is collected too.
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      killed = true;
    }
  }
  if (out_ >= 0) ::close(out_);
  ::close(err_);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  finished_ = true;
  // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 128 + 9 = 137.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& directory,
                      const std::map<std::string, std::string>& environment, int timeout_seconds) {
  StartOptions options;
  options.environment = environment;
  RunningProgram running(program, args, directory, options);
  return running.finish(timeout_seconds);
}

namespace {

// Common body of the two terminal runs. Steps are tried against all output so far before each
// poll, so output that arrived in one read can satisfy several of them.
TerminalRun run_terminal_session(const std::string& program, const std::vector<std::string>& args,
                                 const std::filesystem::path& directory,
                                 const std::map<std::string, std::string>& environment,
                                 unsigned short columns, const std::vector<TerminalStep>& steps,
                                 int timeout_seconds,
                                 const std::function<void(int terminal)>& while_running) {
  int terminal = -1;
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 25;
  // The child gets the terminal as its controlling terminal and all three standard streams, so a
  // typed Ctrl-C can reach it as a signal.
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, &size);
  if (child < 0) throw std::runtime_error("forkpty failed");
  if (child == 0) {
    exec_in_child(program, args, directory, environment);
  }
  std::thread meanwhile;
  if (while_running) meanwhile = std::thread(while_running, terminal);
  TerminalRun run;
  RunResult& result = run.result;
  std::size_t step = 0;
  std::size_t seen = 0;  // where the next step's wait_for is looked for
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  bool killed = false;
  for (;;) {
    while (step < steps.size()) {
      const std::size_t at = result.out.find(steps[step].wait_for, seen);
      if (at == std::string::npos) break;
      // Each match starts after the previous one. With output "Name: Name:" and two steps waiting
      // for "Name:", the first matches at 0 and sets seen to 5, the second matches at 6 and sets
      // it to 11.
      seen = at + steps[step].wait_for.size();
      if (steps[step].hold_milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(steps[step].hold_milliseconds));
      }
      const std::string& keys = steps[step].keys;
      if (!keys.empty() && ::write(terminal, keys.data(), keys.size()) < 0) break;
      if (steps[step].signal != 0) ::kill(child, steps[step].signal);
      ++step;
    }
    pollfd fds[1] = {{terminal, POLLIN, 0}};
    const int ready = ::poll(fds, 1, 100);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      const std::size_t before = result.out.size();
      drain(terminal, result.out);
      // The terminal reports an error once the child has closed its side.
      if (result.out.size() == before) break;
    }
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      killed = true;
    }
  }
  // The thread uses the terminal's descriptor, so it has to end before that is closed;
  // while_running must therefore return by itself.
  if (meanwhile.joinable()) meanwhile.join();
  run.steps_done = step == steps.size();
  termios settings{};
  const tcflag_t needed = ECHO | ICANON | ISIG;
  // The settings are read through the controlling side, which is still open though the child's
  // side is gone. Comparing with the whole mask demands all three flags, not just one.
  run.settings_restored =
      ::tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & needed) == needed;
  ::close(terminal);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace

RunResult run_in_terminal(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& directory,
                          const std::map<std::string, std::string>& environment,
                          int timeout_seconds,
                          const std::function<void(int terminal)>& while_running) {
  // With no steps, steps_done and the terminal settings say nothing of interest, so only the
  // result is passed on.
  return run_terminal_session(program, args, directory, environment, 80, {}, timeout_seconds,
                              while_running)
      .result;
}

TerminalRun converse_in_terminal(const std::string& program, const std::vector<std::string>& args,
                                 const std::filesystem::path& directory,
                                 const std::map<std::string, std::string>& environment,
                                 unsigned short columns, const std::vector<TerminalStep>& steps,
                                 int timeout_seconds) {
  return run_terminal_session(program, args, directory, environment, columns, steps,
                              timeout_seconds, {});
}

std::string marvol_program() { return MARVOL_BINARY; }

std::string make_users_program() { return MAKE_USERS_BINARY; }

std::string exchange_names_program() { return EXCHANGE_NAMES_BINARY; }

ProgramCopy copy_for_another_account(const std::string& program,
                                     const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  const fs::path absolute = fs::absolute(directory);
  // Walks from the directory up to the root, the one path that is its own parent.
  for (fs::path on_the_way = absolute;; on_the_way = on_the_way.parent_path()) {
    struct stat status {};
    // On a directory the execute bit for others is the right to pass through it, so one without it
    // bars everything below.
    if (::stat(on_the_way.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
      return {"", on_the_way.string() +
                      " is closed to other accounts, so a run as one could not "
                      "reach a program under it"};
    }
    if (on_the_way == on_the_way.parent_path()) break;
  }
  const fs::path bin = absolute / "bin";
  fs::create_directories(bin);
  const fs::path copy = bin / fs::path(program).filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  // The modes are set explicitly because the umask may have taken bits away: under 077 a new bin
  // would be 0700.
  if (::chmod(bin.c_str(), 0755) != 0 || ::chmod(copy.c_str(), 0755) != 0) {
    throw std::runtime_error("cannot make " + copy.string() + " runnable by every account");
  }
  return {copy.string(), ""};
}

RunResult run_marvol(const std::filesystem::path& directory,
                     const std::map<std::string, std::string>& environment) {
  return run_program(marvol_program(), {}, directory, environment);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  // For an empty file this insertion sets the fail bit of bytes, which does no harm, as str()
  // still gives "".
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> directory_entries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order, so sorting is what makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string directories = path == nullptr ? "" : path;
  std::size_t start = 0;
  // The comparison includes equality so that an empty last entry is tried too. For
  // "/bin:/usr/bin", 13 characters long, the entries are 0 to 4 and 5 to 13, then start is 14 and
  // the loop ends. An empty entry leaves just the name, relative to the current directory.
  while (start <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::filesystem::path candidate =
        std::filesystem::path(directories.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

std::string configuration_text(const std::string& users_directory,
                               const std::string& bulletin_base_name,
                               const std::string& excluded_value) {
  return "reserved\r\n" + users_directory + "\r\n" + bulletin_base_name + "\r\n" + excluded_value +
         "\r\nreserved\r\n";
}

namespace {

constexpr const char* kStartUpText =
    "Marvollen v2.0\n"
    "Caller-town bulletin for bulletin-board hosts\n"
    "\n"
    "Working...\n";

}  // namespace

std::string normal_console_text(const std::string& summary) {
  return std::string(kStartUpText) + "Done...   \n" + summary + "\n";
}

namespace {

// Checks the shape only, not the ranges: month 99 would pass. The offset must be numeric, so a
// closing "Z" does not match.
constexpr const char* kRunDateForm = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)";

}  // namespace

bool is_run_date(std::string_view text) {
  static const std::regex form(kRunDateForm);
  return std::regex_match(text.begin(), text.end(), form);
}

std::string without_run_date(const std::string& console) {
  // The blank after the date belongs to the pattern, so it is removed along with it.
  static const std::regex dated(std::string(kRunDateForm) + " ");
  return std::regex_replace(console, dated, "", std::regex_constants::format_first_only);
}

std::string error_console_text() { return std::string(kStartUpText) + "\nError!\n"; }

// Counts commas from the right, so commas further left, as in a town's name, do not matter.
// "1,Austin,TX,C,3,10,5,2,1,T" first loses ",T"; five steps back find the comma before 3, one more
// the comma before C, which gives "1,Austin,TX,3,10,5,2,1". The line must hold at least these
// seven commas.
std::string export_row_without_code_and_time(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::string_view rest = line.substr(0, line.rfind(','));  // before the run's time
  std::size_t figures_at = rest.size();
  for (int i = 0; i < 5; ++i) figures_at = rest.rfind(',', figures_at - 1);
  const std::size_t code_at = rest.rfind(',', figures_at - 1);
  return std::string(rest.substr(0, code_at)) + std::string(rest.substr(figures_at));
}

// Splitting at LF leaves the CR on each line, which export_row_without_code_and_time() takes off.
// A file with only a header gives no rows.
std::vector<std::string> export_rows(const std::filesystem::path& csv_file) {
  std::vector<std::string> rows;
  std::istringstream csv(read_file(csv_file));
  std::string line;
  std::getline(csv, line);  // the header
  while (std::getline(csv, line)) rows.push_back(export_row_without_code_and_time(line));
  return rows;
}

}  // namespace marvol::e2e
