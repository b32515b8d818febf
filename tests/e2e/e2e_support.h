#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace marvol::e2e {

// What one run of a program gave.
struct RunResult {
  int exit_status = -1;  // the exit status, or 128 + signal number when killed by a signal
  std::string out;
  std::string err;
};

// A fresh empty directory under the system's temporary directory, removed with all it holds.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs program with args in directory, standard input from /dev/null, standard output and error
// captured. environment entries are set (an empty value unsets the variable); a run that takes
// longer than timeout_seconds is killed and reported as exit status 128 + SIGKILL.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& directory,
                      const std::map<std::string, std::string>& environment = {},
                      int timeout_seconds = 60);

// How a started program's standard output is set up.
enum class Output {
  kCaptured,    // a pipe read into RunResult::out
  kClosed,      // no descriptor 1 at all
  kDeviceFull,  // /dev/full: every write fails with "No space left on device"
  kClosedPipe,  // a pipe whose reading end is already closed: every write fails with EPIPE
};

struct StartOptions {
  std::map<std::string, std::string> environment;  // as for run_program
  Output output = Output::kCaptured;
  // setrlimit(resource, {value, value}) in the child before it runs the program.
  std::vector<std::pair<int, long>> limits;
};

// A program started in the background; finish() waits for it and collects what it wrote.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& directory, const StartOptions& options = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  int pid() const { return pid_; }
  // Waits for the program (killing it after timeout_seconds) and gives what it wrote.
  RunResult finish(int timeout_seconds = 60);

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool finished_ = false;
};

// Runs program like run_program, but with standard output and error on a pseudo-terminal, as
// when a sysop starts it by hand; both come back in out. while_running, if given, is called on
// a thread of its own once the program has started, with the terminal's controlling side (what
// is written there is typed at the terminal), while the output is collected.
RunResult run_in_terminal(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& directory,
                          const std::map<std::string, std::string>& environment = {},
                          int timeout_seconds = 60,
                          const std::function<void(int terminal)>& while_running = {});

// One step of a conversation with a program on a terminal: once the output holds wait_for
// (after what the steps before waited for), the output is left unread for hold_milliseconds (so
// that a program writing much is stopped in a write), then keys are typed and, if signal is not
// 0, the signal is sent to the program.
struct TerminalStep {
  std::string wait_for;
  int hold_milliseconds = 0;
  std::string keys;
  int signal = 0;
};

struct TerminalRun {
  RunResult result;         // standard output and error both in result.out
  bool steps_done = false;  // every step's wait_for came
  // Once the program ended, the terminal echoed, edited lines and turned Ctrl-C into a signal
  // again, as it did before the program ran.
  bool settings_restored = false;
};

// Runs program like run_in_terminal on a terminal columns wide, taking the steps in order.
TerminalRun converse_in_terminal(const std::string& program, const std::vector<std::string>& args,
                                 const std::filesystem::path& directory,
                                 const std::map<std::string, std::string>& environment,
                                 unsigned short columns, const std::vector<TerminalStep>& steps,
                                 int timeout_seconds = 60);

// The built marvol and make-users programs, and exchange_names (exchange_names.cc), which
// swaps two names until it is killed.
std::string marvol_program();
std::string make_users_program();
std::string exchange_names_program();

// A program to run as another account (runuser, setpriv), which may not enter the build's
// directory (a clone in /root or in a home directory of mode 0700): a copy in directory/bin/ that
// every account may run. When an account that owns none of them could still not reach it, since
// a directory on the way to directory is closed to other accounts, path is empty and skip_reason
// says which.
struct ProgramCopy {
  std::string path;
  std::string skip_reason;
};
ProgramCopy copy_for_another_account(const std::string& program,
                                     const std::filesystem::path& directory);

// Runs the built marvol with no arguments in directory.
RunResult run_marvol(const std::filesystem::path& directory,
                     const std::map<std::string, std::string>& environment = {});

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

// The names of the entries of directory, sorted.
std::vector<std::string> directory_entries(const std::filesystem::path& directory);

// The program name found in the directories of PATH (an empty one is the current directory), or
// "" when none holds it runnable.
std::string find_on_path(const std::string& name);

// A configuration file's text: the five lines, each ended by CR LF.
std::string configuration_text(const std::string& users_directory,
                               const std::string& bulletin_base_name,
                               const std::string& excluded_value);

// The plain console text of a normal run that ends with summary, the line saying what it did,
// and of a run that ends in the error exit after the start-up screen.
std::string normal_console_text(const std::string& summary);
// The console text of a run with the date and time at the start of its summary line, the first
// text of their form ("2026-12-26T04:30:01+01:00 "), taken out.
std::string without_run_date(const std::string& console);
// Whether text is a local date and time of that form, without the blank.
bool is_run_date(std::string_view text);
std::string error_console_text();
// A line of a CSV export, its line end taken off, as "rank,town,region,users,calls,messages,
// uploads,downloads": without the region code before the five figures and the run's time after
// them (neither holds a comma), which the export tests check.
std::string export_row_without_code_and_time(std::string_view line);
// The rows of a CSV export file, its header left out, each as export_row_without_code_and_time()
// gives it.
std::vector<std::string> export_rows(const std::filesystem::path& csv_file);

}  // namespace marvol::e2e
