// make-users: writes a synthetic users file that looks like a real host's, for the demo, the
// tests and the benchmark.
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>
#include <vector>

#include "distributions.h"
#include "generator.h"
#include "host_files.h"
#include "hosts/host.h"
#include "options.h"
#include "platform/arguments.h"
#include "platform/failure.h"
#include "platform/printable.h"
#include "platform/program_location.h"

#ifndef MARVOL_VERSION
// Used when the build defines no version of its own; --version then prints "make-users 0".
#define MARVOL_VERSION "0"
#endif

namespace {

// Every line fits an 80-column terminal.
constexpr const char* kHelp =
    "Writes a users file with realistic towns, telephone numbers and figures, the\n"
    "same for the same options, for trying marvol out: the native host's USERS.DAT\n"
    "of 1024-byte records, or the file of a host of today.\n"
    "\n"
    "  --output PATH  file to write (needed); an existing file is left alone\n"
    "  --force        replace PATH if it exists\n"
    "  --users N      number of user records (default 2000)\n"
    "  --towns N      number of distinct towns (default 150)\n"
    "  --seed N       seed of the generator (default 1)\n"
    "  --excluded N   screening value of the few users marvol should skip\n"
    "                 (default 0)\n"
    "  --area-codes 1996|current\n"
    "                 the region table whose area codes the telephones use: 1996\n"
    "                 (the default for the native host) or current (the others')\n";

// After the --host paragraph, which the host table gives.
constexpr const char* kHelpAfterHosts =
    "  --user-dat     with --host synchronet: user.dat of 3.19 and earlier\n"
    "  --mystic-records PATH\n"
    "                 with --host mystic: users.dat laid out as the Pascal\n"
    "                 declarations in PATH declare RecUser (docs/records.112)\n"
    "  --now T        the hosts' last calls lie before Unix time T (default\n"
    "                 1796083200, 2026-12-01 00:00 UTC)\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Manual page: ";

// "  --host native|...", then which file each host's is.
std::string host_help() {
  // Builds both lists in one pass over the host table, so a host added there shows up in the help
  // by itself. "The default" goes to whichever host stands first, so the table must keep first the
  // host that Options starts with. The wrapped text gets 17 because the other options'
  // descriptions begin after 17 characters.
  std::string choices;
  std::string files = "whose file:";
  const auto hosts = marvol::survey::hosts();
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    choices += (i == 0 ? "" : "|") + std::string(hosts[i]->name);
    files += std::string(i == 0                  ? " "
                         : i + 1 == hosts.size() ? " or "
                                                 : ", ") +
             hosts[i]->files.front().name + " (" + std::string(hosts[i]->name) +
             (i == 0 ? ", the default)" : ")");
  }
  return "  --host " + choices + "\n" + marvol::platform::wrapped_words(files, 17, 77);
}

}  // namespace

// Returns 0 once the file is written or a text was asked for, 1 when writing fails, and for a bad
// command line whatever report_bad_command_line() gives.
int main(int argc, char** argv) {
  using namespace marvol::tools;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  Options options;
  try {
    options = parse_options(arguments);
  } catch (const UsageError& error) {
    return marvol::platform::report_bad_command_line("make-users", error.what(), usage_text());
  }
  // Help and version are answered before any writing, because parse_options() lets the output name
  // stay empty when either is set. With both given, help wins.
  if (options.help) {
    std::cout << usage_text() << '\n'
              << kHelp << host_help() << kHelpAfterHosts
              << marvol::platform::manual_reference("make-users")
              << "\nExample configuration: " << marvol::platform::example_configuration_path()
              << '\n';
    return 0;
  }
  if (options.version) {
    std::cout << "make-users " << MARVOL_VERSION << '\n';
    return 0;
  }
  // The order of the handlers matters: std::bad_alloc is a std::exception, so after the general
  // handler it would never be reached. A Failure's message is printed as it stands, while one from
  // any other exception goes through printable() first.
  try {
    // Nothing goes to standard output until write_host_file() has returned, so a run that throws
    // never claims to have written users.
    const GeneratedSummary summary = write_host_file(options);
    std::cout << "make-users: wrote " << summary.users << " users in " << summary.towns
              << " towns (largest " << summary.largest_town << ") to " << options.output
              << (summary.kinds ? ": " + kinds_text(*summary.kinds, options) : "") << '\n';
    // Only a note: the file is already written and the exit status stays 0. It goes to standard
    // error, which keeps the summary line on standard output alone.
    if (options.host == HostKind::kNative && summary.largest_town > kTallyCountLimit) {
      std::cerr << "make-users: note: the largest town has more users than marvol's 16-bit "
                   "counts hold\n";
    }
  } catch (const marvol::Failure& failure) {
    std::cerr << "make-users: " << failure.what() << '\n';
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << "make-users: out of memory\n";
    return 1;
  } catch (const std::exception& unexpected) {
    std::cerr << "make-users: " << marvol::platform::printable(unexpected.what()) << '\n';
    return 1;
  }
  return 0;
}
