/*
 * Turns one command line into one run and its exit status. A line that does not parse, --help,
 * --version and --init each end early in main(), before the process is prepared or a console made.
 * A normal run or --check goes to run_all(), which records its files and its log in the shared
 * RunFiles as it finds them. The lambdas work on that same object: warn writes to standard error,
 * log_line to the log, and fail uses both to end a run that threw. Whatever run_all() throws as a
 * std::exception or a marvol::Failure becomes a reason and a status here.
 */
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/arguments.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/printable.h"
#include "platform/process.h"
#include "platform/program_location.h"
#include "platform/stop_signals.h"
#include "run/command_line.h"
#include "run/initial_configuration.h"
#include "run/run_sequence.h"

#ifndef MARVOL_VERSION
// A build that sets no version still compiles, and --version then prints "marvol 0".
#define MARVOL_VERSION "0"
#endif

namespace {

// Used twice, after a command line that does not parse and at the head of --help, so a new option
// needs its place here as well as in the longer help below.
constexpr const char* kUsage =
    "usage: marvol [--quiet] [--top N] [--area-codes TABLE] [--wide-counts]\n"
    "              [--host KIND] [--since DAYS] [--map FILE] [--dialect NAME]\n"
    "              [--merge-spellings|--keep-spellings]\n"
    "              [--region-from-board|--no-region-from-board]\n"
    "              [--regions FILE] [--export-regions FILE.csv]\n"
    "              [--board-name TEXT|host] [--stamp] [--empty-page] [--check]\n"
    "              [--exclude-level N]... [--exclude-user NAME]...\n"
    "              [--export FILE.csv|FILE.json]... [--csv-bom] [--log FILE]\n"
    "       marvol --init [--host KIND] [--users-dir DIR] [--bulletin PATH]\n"
    "       marvol --help | --version\n";

// After the usage lines; every line fits an 80-column terminal.
constexpr const char* kHelp =
    "\n"
    "Reads the host's users file, tallies callers, calls, messages, uploads and\n"
    "downloads per town and region, and writes a ranked, paged bulletin in code\n"
    "page 437 with the host's @X colour codes. It runs in the current directory:\n"
    "\n"
    "  MARVOL.CFG  five lines, each ended by CR LF:\n"
    "                1  reserved (ignored)\n"
    "                2  users directory, put in front of USERS.DAT (end it with /)\n"
    "                3  bulletin path and base name; .BBS (.ANS; .ans and .msg) is\n"
    "                   appended\n"
    "                4  excluded value: users whose screening field equals it are\n"
    "                   not counted\n"
    "                5  reserved (ignored)\n"
    "  CITY.DAT, CITY1.DAT, CITY2.DAT\n"
    "              work files, deleted at the end of a normal run\n"
    "\n"
    "A MARVOL.CFG or USERS.DAT not found under that name is looked for in any case\n"
    "(users.dat); warnings start \"marvol: warning:\" on standard error.\n"
    "\n"
    "Options:\n"
    "  -q, --quiet  write nothing to the console; reasons and warnings still go to\n"
    "               standard error\n"
    "  --top N      list only the first N towns (1 to 99999) in the bulletin\n"
    "  --area-codes TABLE\n"
    "               the table that gives an area code its region: 1996 (the\n"
    "               default, 153 codes of the mid-1990s) or current (every\n"
    "               geographic code of the US, Canada and the Caribbean in\n"
    "               service by the end of 2026)\n"
    "  --wide-counts\n"
    "               sums past 32767 instead of users left out: exact in CITY.DAT\n"
    "               and the exports, and a figure past 99999 shown in its five\n"
    "               columns as 123k, 12M, ...\n";

// After the --host paragraph, which the host table gives.
constexpr const char* kHelpAfterHosts =
    "  --since DAYS count only users whose last call lies within DAYS days before\n"
    "               the run (not for native, whose USERS.DAT keeps no last call)\n"
    "  --merge-spellings, --keep-spellings\n"
    "               one row for each town of a region however its callers spelt\n"
    "               it (case, accents, blanks, punctuation), or a row for every\n"
    "               text; merged by default for all but native\n"
    "  --region-from-board, --no-region-from-board\n"
    "               a town typed without a region takes the one every other\n"
    "               caller of the board who typed it with a region gave, if at\n"
    "               least two did; by default for all but native\n"
    "  --regions FILE\n"
    "               also write the figures per state and province, then per\n"
    "               country abroad, a second bulletin, to FILE (the bulletin's\n"
    "               extension appended); JSON exports then hold them too\n"
    "  --export-regions FILE.csv\n"
    "               also write those figures as comma-separated values\n"
    "  --board-name TEXT\n"
    "               the board's name in the credit bars instead of the fixed\n"
    "               text; 'host' takes it from the host's own configuration\n"
    "               beside the users directory (not native)\n"
    "  --stamp      a last line with the date and the totals (\"1,931 callers in\n"
    "               705 towns, 2027-01-03\")\n"
    "  --empty-page a run that counts nobody writes one page saying why, not an\n"
    "               empty bulletin; by default for all but native\n"
    "  --exclude-level N\n"
    "               also leave out the users of level N (the native screening\n"
    "               value N) beside line 4's; repeatable; not for enigma\n"
    "  --exclude-user NAME\n"
    "               also leave out the user of that name (alias, handle; any\n"
    "               case); repeatable; synchronet, wwiv and enigma\n"
    "  --init       write a new MARVOL.CFG here for --host from --users-dir DIR\n"
    "               and --bulletin PATH, or the host's usual paths, and print the\n"
    "               next steps; never replaces one\n"
    "  --check      read everything and say what a run would write, with its\n"
    "               summary and warnings; write, create, lock and delete nothing\n"
    "  --map FILE   also write a map of the users per state and province, a\n"
    "               second bulletin, to FILE (the bulletin's extension appended)\n"
    "  --dialect NAME\n"
    "               the display codes of the bulletin and the map, by default\n"
    "               those of the --host host: native (.BBS), synchronet (@X\n"
    "               codes that @XON@ turns on, .BBS), ansi (enigma's: ANSI, one\n"
    "               clear, no page codes, .ANS) or wwiv (|[J and |@! each page:\n"
    "               .ans in ANSI, .msg in WWIV's pipe colours)\n"
    "  --export FILE.csv, --export FILE.json\n"
    "               also write every town of the ranked list, whole texts in\n"
    "               UTF-8, as comma-separated values or JSON (more than once for\n"
    "               more files)\n"
    "  --csv-bom    start each CSV export with the UTF-8 byte-order mark, so that\n"
    "               a spreadsheet on Windows opening it reads UTF-8 instead of\n"
    "               guessing the code page\n"
    "  --log FILE   also append the summary line, the warnings and the reason of\n"
    "               a failure to FILE, each line after the run's date and time,\n"
    "               whatever --quiet says\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 after a normal run, 1 after an error (the reason goes to\n"
    "standard error), 2 for a bad command line.\n"
    "\n"
    "Manual page: ";

// The path a crontab line runs this program by: where it is, as the system tells.
std::string program_path() {
  // The name is joined without a separator, so the directory has to end in one: "/opt/bin/" gives
  // "/opt/bin/marvol". An empty directory gives the fixed path instead.
  const std::string directory = marvol::platform::program_directory();
  return directory.empty() ? "/usr/bin/marvol" : directory + "marvol";
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own name, argv[0], is left out. The views point into argv and copy nothing.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const marvol::run::ParsedCommandLine parsed = marvol::run::parse_command_line(args);
  // No options means the line was refused, and parsed.error then says why.
  if (!parsed.options) {
    return marvol::platform::report_bad_command_line("marvol", parsed.error, kUsage);
  }
  const marvol::run::Options& options = *parsed.options;
  if (options.action == marvol::run::Options::Action::kHelp) {
    // The --host paragraph's first line follows the option's name.
    const std::string hosts = "  --host KIND  " + marvol::run::host_help(15, 75).substr(15) +
                              marvol::run::host_options_help(2, 75);
    // The label "  --host KIND  " is 15 characters wide, the same as the indent asked of
    // host_help(), so substr(15) cuts the first line's indent and the paragraph stays aligned.
    // Change one and the other must follow. A text shorter than 15 characters would make substr()
    // throw std::out_of_range, which nothing here catches.
    std::printf("%s%s%s%s%s\nExample configuration: %s\n", kUsage, kHelp, hosts.c_str(),
                kHelpAfterHosts, marvol::platform::manual_reference("marvol").c_str(),
                marvol::platform::example_configuration_path().c_str());
    return 0;
  }
  if (options.action == marvol::run::Options::Action::kVersion) {
    std::printf("marvol %s\n", MARVOL_VERSION);
    return 0;
  }
  if (options.action == marvol::run::Options::Action::kInit) {
    try {
      // The whole text is returned before any of it is shown, so an --init that fails prints only
      // its reason, on standard error.
      const std::string shown = marvol::run::write_initial_configuration(options, program_path());
      // Not printf(): the text holds paths, and a % in one would be read as a format.
      std::fputs(shown.c_str(), stdout);
      return 0;
    } catch (const marvol::Failure& failure) {
      std::fprintf(stderr, "marvol: %s\n", failure.what());
      return failure.exit_status();
    }
  }

  // Before any file is opened: a closed standard output must not be taken by a work file.
  marvol::platform::prepare_process();
  // It needs a name to live until main() returns; an unnamed object would be destroyed at the end
  // of this statement, before the run starts.
  const marvol::platform::StopSignals stop_signals;
  // With --quiet the console gets no stream, and standard output is not even asked whether it
  // wants ANSI.
  marvol::platform::Console console(
      options.quiet ? nullptr : stdout,
      !options.quiet && marvol::platform::Console::stdout_wants_ansi());
  // Taken once, so the log's lines, the stamp's date, the limit of --since and the exports all
  // speak of the same moment, even in a run that passes midnight.
  const auto run_time = std::chrono::system_clock::now();
  // The run's files as it finds them, and its log, which the run opens once it knows them all.
  marvol::run::RunFiles files;
  // Does not go through the console, so --quiet leaves it alone, nor through the log, so log_line
  // can call it about a log failure without going round in a circle.
  const auto warn = [](const std::string& text) {
    std::fprintf(stderr, "marvol: warning: %s\n", text.c_str());
  };
  // A log that cannot be written says so once and is left; the run's outcome stays its own.
  const auto log_line = [&files, &warn](const std::string& text) {
    try {
      files.log.append(text);
    } catch (const marvol::Failure& failure) {
      warn(failure.what());
      // An empty RunLog drops its lines: on a full disk the first line that fails gives one
      // warning, and later ones are dropped without another.
      files.log = marvol::run::RunLog();
    }
  };
  // Returns the status it is given, so that each catch below can end main() with it.
  const auto fail = [&](const std::string& reason, int status) {
    marvol::run::show_error_exit(console);
    // Comes before the log is tried, so the reason is seen even where the log cannot be opened.
    std::fprintf(stderr, "marvol: %s\n", reason.c_str());
    // A failure before the run opened its log: the reason goes there where the log is none of
    // the files known by then.
    const std::string not_logged = files.log.open_after_failure(files.kept_apart);
    // Empty without a log, after a log opened just now, and where the run had already tried to
    // open it. If the refusal of the log is itself the failure, nothing is added here and the line
    // below is dropped.
    if (!not_logged.empty()) warn("the reason is not in the log: " + not_logged);
    log_line("error: " + reason);
    return status;
  };
  try {
    // The run gets the address of files, which outlives this try block: after a throw it still
    // holds the files found so far, and fail needs them to keep the log apart.
    const std::string summary = marvol::run::run_all(
        console, options,
        [&warn, &log_line](const std::string& warning) {
          // Made printable once, so standard error and the log show the same text.
          const std::string text = marvol::platform::printable(warning);
          warn(text);
          log_line("warning: " + text);
        },
        run_time, &files);
    // A marvol::Failure from the log is caught inside log_line, so the finished run still returns
    // 0. A check has no log set, and its summary is dropped here.
    log_line(summary);
    return 0;
  } catch (const marvol::Failure& failure) {
    return fail(failure.what(), failure.exit_status());
  } catch (const std::bad_alloc&) {
    // Reached for memory that runs out outside the steps run_all() wraps in in_step(), such as the
    // survey; those steps throw a Failure naming themselves. This clause must stay above the next
    // one, since std::bad_alloc is a std::exception.
    return fail("out of memory", 1);
  } catch (const std::exception& unexpected) {
    // Such an exception carries no exit status of its own, so it gets the general 1.
    return fail(marvol::platform::printable(unexpected.what()), 1);
  }
}
