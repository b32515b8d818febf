// Fuzzes a whole run in-process: the configuration file, the users file and the files a run may
// find already there all come from the fuzzer's bytes, in one scratch directory that the target
// enters once and empties before every input.
//
// Input layout:
//   byte 0       flags (below)
//   [1 byte]     with kOptions: the run's options (kTop and the rest below); with kTop one more
//                byte, the --top value
//   [2 bytes]    with kHostOptions among the options: the host, its file and the form; --since
//                (below)
//   [1 byte]     with kPlantLink: a symbolic link planted before the run, low nibble the output
//                name it stands at (the log's among them), high nibble the file it leads to
//                (inputs, work files, outputs, a device)
//   bytes 1, 2   length of MARVOL.CFG, little-endian, taken modulo what is left plus one
//   ...          MARVOL.CFG
//   [1 byte]     with kLeftoverTally: length of a CITY.DAT left behind, modulo what is left plus 1
//   [...]        that CITY.DAT
//   the rest     the users file: raw, or for the native host with kCompactUsers as 78-byte user
//                summaries (city 31, telephone 31, screening 2, calls 2, uploads 4, downloads 4,
//                messages 4) that become 1024-byte records with those fields in place
//
// The host byte: bits 0 to 2 the host and its file (kHostFiles, modulo its size), bits 3 to 5
// the form --dialect names (0: none, the host's own; then kDialects, modulo one more than its
// size), bit 6 --wide-counts, bit 7 --csv-bom where a CSV export is asked for, as the command
// line allows it only then; bits 0 to 5 of one more byte --since (0: none, 63: the longest, else
// 30 days for each); its bits 6 and 7 --log (kLogs).
//
// Checked after every run, whatever its outcome: the users file and MARVOL.CFG are unchanged (or
// still missing), a planted link still leads where it led, no file descriptor is left open, no
// temporary bulletin file is left, no file was made but the run's own at the names it gives them
// (none through a link), and a log of its own name only grew, by whole lines. After a normal run no
// two outputs are one file and no output is an input. After a failure an earlier bulletin is
// byte-for-byte intact, and without one no bulletin exists. After a normal run the work files are
// gone and the bulletin has the length of a whole number of pages. Anything thrown other than
// marvol::Failure escapes and counts as a crash.
//
// The target changes the current directory on its first input: give libFuzzer absolute paths
// for corpus directories and -artifact_prefix.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bulletin/dialect.h"
#include "hosts/host.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/replacing_file.h"
#include "run/command_line.h"
#include "run/configuration.h"
#include "run/run_sequence.h"

namespace fs = std::filesystem;
using ExportFormat = marvol::run::ExportTarget::Format;

namespace {

constexpr std::uint8_t kCompactUsers = 1;
constexpr std::uint8_t kEarlierBulletin = 2;
constexpr std::uint8_t kLeftoverTally = 4;
constexpr std::uint8_t kSubdirectory = 8;
constexpr std::uint8_t kAnsiConsole = 16;
constexpr std::uint8_t kNoUsersFile = 32;
constexpr std::uint8_t kOptions = 64;
constexpr std::uint8_t kPlantLink = 128;

// The bits of the options byte.
constexpr std::uint8_t kTop = 1;
constexpr std::uint8_t kMap = 2;
constexpr std::uint8_t kCsvExport = 4;
constexpr std::uint8_t kJsonExport = 8;
constexpr std::uint8_t kCurrentAreaCodes = 16;
constexpr std::uint8_t kMapOnTheBulletin = 32;  // --map names the bulletin's own base name
constexpr std::uint8_t kHostOptions = 64;

// The users file of each host a run may read.
struct HostFile {
  marvol::survey::HostKind host;
  const char* name;
};
constexpr HostFile kHostFiles[] = {
    {marvol::survey::HostKind::kNative, "USERS.DAT"},
    {marvol::survey::HostKind::kSynchronet, "user.tab"},
    {marvol::survey::HostKind::kSynchronet, "user.dat"},
    {marvol::survey::HostKind::kWwiv, "user.lst"},
    {marvol::survey::HostKind::kEnigma, "user.sqlite3"},
    {marvol::survey::HostKind::kMystic, "users.dat"},
};
constexpr marvol::bulletin::Dialect kDialects[] = {
    marvol::bulletin::Dialect::kNative, marvol::bulletin::Dialect::kSynchronet,
    marvol::bulletin::Dialect::kAnsi, marvol::bulletin::Dialect::kWwiv,
    marvol::bulletin::Dialect::kMystic};
constexpr std::uint8_t kWideCounts = 64;
constexpr std::uint8_t kCsvBom = 128;
constexpr std::uint8_t kLongestSince = 63;

// What --log names: no log, a new file, one that holds the lines of earlier runs, or the users
// file, which the run must refuse to append to.
enum class Log { kNone, kNew, kEarlier, kUsersFile };
constexpr const char* kLogName = "run.log";
constexpr const char* kEarlierLogText = "an earlier run's line\n";

const std::string kMapBaseName = "MAP";
constexpr const char* kCsvName = "towns.csv";
constexpr const char* kJsonName = "towns.json";

constexpr std::size_t kUserRecord = 1024;
constexpr std::size_t kSummary = 78;
constexpr const char* kEarlierText = "@X0Fan earlier bulletin\r\n";

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "whole_run_fuzz: %s\n", what.c_str());
  std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  std::uint8_t byte() {
    if (bytes_.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return value;
  }
  std::string_view take(std::size_t length) {
    const std::string_view piece = bytes_.substr(0, length);
    bytes_.remove_prefix(piece.size());
    return piece;
  }
  std::size_t left() const { return bytes_.size(); }
  std::string_view rest() { return take(bytes_.size()); }

 private:
  std::string_view bytes_;
};

std::string expand_summaries(std::string_view summaries) {
  std::string users;
  for (std::size_t at = 0; at + kSummary <= summaries.size(); at += kSummary) {
    const std::string_view s = summaries.substr(at, kSummary);
    std::string record(kUserRecord, '\0');
    record.replace(220, 31, s.substr(0, 31));
    record.replace(324, 31, s.substr(31, 31));
    record.replace(408, 4, s.substr(62, 4));  // screening, calls
    record.replace(432, 8, s.substr(66, 8));  // uploads, downloads
    record.replace(448, 4, s.substr(74, 4));  // messages
    users += record;
  }
  return users;
}

// Writes the file; false if it cannot be made (a name too long for the system, say).
bool try_write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  if (!try_write_bytes(path, bytes)) fail("cannot write " + path.string());
}

std::optional<std::string> contents(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Names the run builds stay inside the scratch directory.
bool stays_inside(const std::string& name) {
  return name.empty() || (name.front() != '/' && name.find("..") == std::string::npos);
}

bool parent_is_directory(const fs::path& path) {
  std::error_code error;
  const fs::path parent = path.parent_path();
  return parent.empty() || fs::is_directory(parent, error);
}

int open_descriptors() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count;
}

// The length of a bulletin of 1 to 9999 rows is 508 P + 131 L + 15 (P - 1), P = ceil(L / 15).
bool is_whole_pages_length(std::uintmax_t length) {
  if (length == 0) return true;
  for (std::uintmax_t rows = 1; rows < 10000; ++rows) {
    const std::uintmax_t pages = (rows + 14) / 15;
    if (508 * pages + 131 * rows + 15 * (pages - 1) == length) return true;
  }
  return false;
}

// Every name under directory, each file and directory by its path from there.
std::set<std::string> names_inside(const fs::path& directory) {
  std::set<std::string> names;
  std::error_code error;
  for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    names.insert(it->path().lexically_relative(directory).lexically_normal().string());
  }
  return names;
}

bool temporary_bulletin_left(const fs::path& bulletin) {
  std::error_code error;
  const fs::path directory =
      bulletin.parent_path().empty() ? fs::path(".") : bulletin.parent_path();
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (marvol::platform::is_temporary_name(it->path().filename().string())) return true;
  }
  return false;
}

void empty_directory(const fs::path& directory) {
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    fs::remove_all(it->path(), error);
  }
}

const fs::path& scratch_directory() {
  static const fs::path directory = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/marvol-fuzz-run-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp failed");
    if (::chdir(pattern.c_str()) != 0) fail("cannot enter " + pattern);
    std::atexit([] {
      std::error_code error;
      fs::remove_all(scratch_directory(), error);
    });
    return fs::path(pattern);
  }();
  return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* const devnull = std::fopen("/dev/null", "w");
  if (devnull == nullptr) fail("cannot open /dev/null");
  empty_directory(scratch_directory());

  Input input(data, size);
  const std::uint8_t flags = input.byte();
  const std::uint8_t option_bits = (flags & kOptions) ? input.byte() : 0;
  const std::uint8_t top = (option_bits & kTop) ? input.byte() : 0;
  const std::uint8_t host_bits = (option_bits & kHostOptions) ? input.byte() : 0;
  const std::uint8_t since_bits = (option_bits & kHostOptions) ? input.byte() : 0;
  const HostFile& host_file = kHostFiles[(host_bits & 7) % std::size(kHostFiles)];
  const bool native_host = host_file.host == marvol::survey::HostKind::kNative;
  std::optional<marvol::bulletin::Dialect> dialect;
  if (const std::size_t form = ((host_bits >> 3) & 7) % (std::size(kDialects) + 1); form > 0) {
    dialect = kDialects[form - 1];
  }
  const marvol::bulletin::Dialect form =
      dialect.value_or(marvol::run::form_of(marvol::survey::host_of(host_file.host)));
  // The files of an output in that form: one, or WWIV's two.
  const auto files_of = [form](const std::string& base_name) {
    std::vector<fs::path> files;
    for (const marvol::bulletin::Dialect file_form : marvol::bulletin::files_of_form(form)) {
      files.emplace_back(base_name +
                         std::string(marvol::bulletin::DisplayCodes(file_form).extension()));
    }
    return files;
  };
  const auto log = static_cast<Log>(since_bits >> 6);
  const std::uint8_t link_plan = (flags & kPlantLink) ? input.byte() : 0;
  const std::size_t cfg_low = input.byte();
  const std::size_t cfg_length = cfg_low | (std::size_t{input.byte()} << 8);
  write_bytes("MARVOL.CFG", input.take(cfg_length % (input.left() + 1)));
  if (flags & kLeftoverTally)
    write_bytes("CITY.DAT", input.take(input.byte() % (input.left() + 1)));
  const std::string users = (flags & kCompactUsers) && native_host ? expand_summaries(input.rest())
                                                                   : std::string(input.rest());
  if (flags & kSubdirectory) fs::create_directory("sub");

  // The names the run will build, read by the run's own configuration reader. A configuration
  // it cannot read fails before any name is used.
  std::optional<fs::path> users_path;
  std::optional<std::string> bulletin_base_name;
  std::vector<fs::path> bulletin_paths;
  try {
    const marvol::run::Configuration configuration = marvol::run::read_configuration();
    if (!stays_inside(configuration.users_directory) ||
        !stays_inside(configuration.bulletin_base_name)) {
      return -1;
    }
    users_path = configuration.users_directory + host_file.name;
    bulletin_base_name = configuration.bulletin_base_name;
    bulletin_paths = files_of(configuration.bulletin_base_name);
  } catch (const marvol::Failure&) {
  }

  std::optional<std::string> users_before;
  if (users_path && !(flags & kNoUsersFile) && parent_is_directory(*users_path)) {
    std::error_code error;
    // A name the system refuses gets no file; the run then meets the same refusal.
    if (!fs::exists(*users_path, error)) try_write_bytes(*users_path, users);
  }
  for (const fs::path& bulletin : bulletin_paths) {
    std::error_code error;
    if ((flags & kEarlierBulletin) && parent_is_directory(bulletin) &&
        !fs::exists(bulletin, error)) {
      try_write_bytes(bulletin, kEarlierText);
    }
  }

  marvol::run::Options options;
  if (option_bits & kTop) options.top = top;
  if (option_bits & kCurrentAreaCodes) options.area_codes = marvol::survey::AreaCodeTable::kCurrent;
  if (option_bits & kMap) {
    options.map_base_name = (option_bits & kMapOnTheBulletin) && bulletin_base_name
                                ? *bulletin_base_name
                                : kMapBaseName;
  }
  if (option_bits & kCsvExport) options.exports.push_back({kCsvName, ExportFormat::kCsv});
  if (option_bits & kJsonExport) options.exports.push_back({kJsonName, ExportFormat::kJson});
  if (!native_host) options.host = host_file.host;
  // No Mystic install around the users file to say its version.
  if (host_file.host == marvol::survey::HostKind::kMystic) {
    options.host_options["mystic-version"] = "1.10";
  }
  options.dialect = dialect;
  options.wide_counts = (host_bits & kWideCounts) != 0;
  options.csv_bom = (host_bits & kCsvBom) != 0 && (option_bits & kCsvExport) != 0;
  if (const unsigned since = since_bits & kLongestSince; since != 0) {
    options.since_days = since == kLongestSince ? marvol::run::kMaxSinceDays : since * 30u;
  }
  if (log != Log::kNone) {
    options.log_path = log == Log::kUsersFile && users_path ? users_path->string() : kLogName;
  }
  if (log == Log::kEarlier) write_bytes(kLogName, kEarlierLogText);

  // A link at one of the output names, to an input, an output or a device. Absolute targets:
  // the link may stand in a subdirectory.
  std::optional<std::pair<fs::path, fs::path>> planted;
  if (flags & kPlantLink) {
    const fs::path here = fs::current_path();
    std::vector<fs::path> outputs = {here / files_of(kMapBaseName).front(), here / kCsvName,
                                     here / kJsonName};
    if (!bulletin_paths.empty()) outputs.push_back(here / bulletin_paths.front());
    outputs.push_back(here / kLogName);
    std::vector<fs::path> targets = {here / "MARVOL.CFG", here / "CITY.DAT", here / "CITY1.DAT",
                                     "/dev/null"};
    if (users_path) targets.push_back(here / *users_path);
    targets.insert(targets.end(), outputs.begin(), outputs.end());
    const fs::path& at = outputs[(link_plan & 15) % outputs.size()];
    const fs::path& to = targets[(link_plan >> 4) % targets.size()];
    std::error_code error;
    if (at != to && parent_is_directory(at)) {
      fs::remove(at, error);
      fs::create_symlink(to, at, error);
      if (!error) planted = {at, to};
    }
  }
  // Taken after the link is planted: an input may now be reached through it.
  if (users_path) users_before = contents(*users_path);
  std::vector<std::optional<std::string>> bulletins_before;
  bulletins_before.reserve(bulletin_paths.size());
  for (const fs::path& bulletin : bulletin_paths) bulletins_before.push_back(contents(bulletin));
  const std::optional<std::string> configuration_before = contents("MARVOL.CFG");
  // A log the run may append to: one at its own name, no link.
  const bool log_of_its_own = log == Log::kNew || log == Log::kEarlier;
  std::error_code link_error;
  const bool log_linked = fs::is_symlink(kLogName, link_error);
  const std::optional<std::string> log_before = contents(kLogName);
  const std::set<std::string> names_before = names_inside(".");

  const int descriptors_before = open_descriptors();
  bool failed = false;
  {
    marvol::platform::Console console(devnull, (flags & kAnsiConsole) != 0);
    // As marvol's main() keeps the log: a line that cannot be written there drops the log.
    marvol::run::RunFiles files;
    const auto log_line = [&files](const std::string& text) {
      try {
        files.log.append(text);
      } catch (const marvol::Failure&) {
        files.log = marvol::run::RunLog();
      }
    };
    try {
      log_line(marvol::run::run_all(
          console, options, [&](const std::string& warning) { log_line("warning: " + warning); },
          std::chrono::system_clock::now(), &files));
    } catch (const marvol::Failure& failure) {
      marvol::run::show_error_exit(console);
      files.log.open_after_failure(files.kept_apart);
      log_line(std::string("error: ") + failure.what());
      failed = true;
    }
  }
  if (open_descriptors() != descriptors_before) fail("a file descriptor was left open");

  // Nothing is made but the run's own files, where the run names them: no file through a link.
  std::set<std::string> made = {"CITY.DAT", "CITY1.DAT", "CITY2.DAT", "MARVOL.LCK"};
  std::vector<fs::path> written = bulletin_paths;
  if (options.map_base_name) {
    for (const fs::path& map : files_of(*options.map_base_name)) written.push_back(map);
  }
  for (const auto& target : options.exports) written.push_back(target.path);
  for (const fs::path& output : written) made.insert(output.lexically_normal().string());
  if (log_of_its_own && !log_linked) made.insert(kLogName);
  for (const std::string& name : names_inside(".")) {
    if (!names_before.contains(name) && !made.contains(name)) fail("the run made " + name);
  }
  if (log_of_its_own && !log_linked) {
    const std::optional<std::string> log_after = contents(kLogName);
    const std::string before = log_before.value_or("");
    if (log_after && !log_after->starts_with(before)) fail("the log's earlier lines were changed");
    const std::string added = log_after ? log_after->substr(before.size()) : "";
    if (!added.empty() && added.back() != '\n') fail("a log line without its end");
    if (!failed && added.empty()) fail("a normal run put nothing in its log");
  }

  if (users_path && contents(*users_path) != users_before) fail("the users file was changed");
  if (contents("MARVOL.CFG") != configuration_before) fail("MARVOL.CFG was changed");
  if (planted) {
    std::error_code error;
    if (!fs::is_symlink(planted->first, error) ||
        fs::read_symlink(planted->first, error) != planted->second) {
      fail("the link planted at " + planted->first.string() + " was replaced");
    }
  }
  if (!failed) {
    std::vector<fs::path> read = {"MARVOL.CFG"};
    if (users_path) read.push_back(*users_path);
    for (std::size_t i = 0; i < written.size(); ++i) {
      std::error_code error;
      for (std::size_t j = i + 1; j < written.size(); ++j) {
        if (fs::equivalent(written[i], written[j], error)) {
          fail("two outputs are one file: " + written[i].string() + ", " + written[j].string());
        }
      }
      for (const fs::path& source : read) {
        if (fs::equivalent(written[i], source, error)) {
          fail("an output is an input: " + written[i].string());
        }
      }
    }
  }
  if (bulletin_paths.empty()) {
    if (!failed) fail("a run without a readable configuration succeeded");
    return 0;
  }
  if (temporary_bulletin_left(bulletin_paths.front())) fail("a temporary bulletin file was left");
  for (std::size_t i = 0; i < bulletin_paths.size(); ++i) {
    const std::optional<std::string> bulletin_after = contents(bulletin_paths[i]);
    if (failed) {
      if (bulletin_after != bulletins_before[i]) fail("a failed run changed the bulletin");
      continue;
    }
    if (!bulletin_after) fail("a normal run left no bulletin");
    // Only the native host's bulletin in its own form has the length the rows give; another
    // host's says so when nobody was counted.
    if (native_host && form == marvol::bulletin::Dialect::kNative &&
        !is_whole_pages_length(bulletin_after->size())) {
      fail("a bulletin of " + std::to_string(bulletin_after->size()) + " bytes is not whole pages");
    }
  }
  if (!failed) {
    for (const char* work : {"CITY.DAT", "CITY1.DAT", "CITY2.DAT"}) {
      std::error_code error;
      if (fs::exists(work, error)) fail(std::string("a normal run left ") + work);
    }
  }
  return 0;
}
