/*
 * Finds the users file of a host in a directory and opens it as a UserSource. find_host_users_file
 * and open_user_source hand the call on to the Host's own find and open, whose arguments
 * find_listed_file and open_record_file also take. The search settles on the first listed file
 * that is there; when none is, it throws one Failure that gathers the names tried, a dangling
 * link's target and what the hints add. other_host_hint makes text of that kind, naming a host
 * whose file does lie in the directory.
 */
#include <string_view>

#include "hosts/record_source.h"
#include "hosts/user_source.h"
#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::survey {
namespace {

// Anything but kMissing counts, so a directory with the file's name is taken as there too.
bool there(const std::string& path) {
  return platform::path_kind(path) != platform::PathKind::kMissing;
}

// The first of the host's files in users_directory, or its first file when none is there. (An
// upgrade of Synchronet to 3.20 leaves the old user.dat beside the user.tab it made: user.tab,
// listed first, is the live one.)
const HostFile& present_file(const Host& host, const std::string& users_directory) {
  for (const HostFile& file : host.files) {
    if (there(users_directory + file.name)) return file;
  }
  // The host must list at least one file, since front() of an empty list is undefined.
  return host.files.front();
}

}  // namespace

std::string FieldWarning::shown() const {
  const std::string_view whole = text;
  // Only the first "%s" is replaced: "bad %s" with the detail "city" gives "bad city". Without a
  // "%s" or a detail the text is returned unchanged.
  const std::size_t at = whole.find("%s");
  if (at == std::string_view::npos || detail == nullptr) return std::string(whole);
  return std::string(whole.substr(0, at)) + detail + std::string(whole.substr(at + 2));
}

std::string find_listed_file(const Host& host, const std::string& users_directory,
                             const std::vector<MissingUsersFileHint>& more_hints) {
  std::string path = users_directory + present_file(host, users_directory).name;
  const std::string directory = platform::directory_of(path);
  // Checked before the file, so that a wrong directory gets its own reason and not a list of
  // missing files.
  if (!directory.empty() && platform::path_kind(directory) != platform::PathKind::kDirectory) {
    throw Failure(path + ": the users directory " + directory + " does not exist");
  }
  if (there(path)) return path;
  // Counting no users would replace a good bulletin with an empty one and report success.
  std::string reason = path + ": the users file is not there, so no user can be read; no file " +
                       "was touched and the bulletin stays as it was";
  // With none there, path already names the first file, so the list goes on from the second.
  for (const HostFile& other : host.files.subspan(1)) {
    reason += " (nor is " + users_directory + other.name + ")";
  }
  if (const auto target = platform::dangling_link_target(path)) {
    reason += "; it is a symbolic link to nothing (" + *target + ")";
  }
  for (const MissingUsersFileHint& hint : more_hints) {
    const std::string more = hint(users_directory);
    if (!more.empty()) reason += "; " + more;
  }
  throw Failure(reason);
}

std::unique_ptr<UserSource> open_record_file(const Host& host, const std::string& users_directory,
                                             const HostOptionValues&) {
  const std::string path = host.find(host, users_directory, {});
  const TextWidths widths{.location = host.location_width, .telephone = host.telephone_width};
  for (const HostFile& file : host.files) {
    // find gives back only a path, so the entry that describes the file is found again by the
    // path's ending; the first entry serves when no name matches.
    if (std::string_view(path).ends_with(file.name)) {
      return std::make_unique<RecordSource>(path, file, widths);
    }
  }
  return std::make_unique<RecordSource>(path, host.files.front(), widths);
}

std::string find_host_users_file(const Host& host, const std::string& users_directory,
                                 const std::vector<MissingUsersFileHint>& more_hints) {
  return host.find(host, users_directory, more_hints);
}

std::unique_ptr<UserSource> open_user_source(const Host& host, const std::string& users_directory,
                                             const HostOptionValues& options) {
  return host.open(host, users_directory, options);
}

std::string other_host_hint(const std::string& users_directory, const Host& running) {
  for (const Host* host : hosts()) {
    // The running host is told by its address, so running must refer to the entry in hosts(), not
    // to a copy of it.
    if (host->board.empty() || host == &running) continue;  // the native host: below
    for (const HostFile& file : host->files) {
      // Some file names need a second file in the parent directory before they count as this
      // host's.
      if (there(users_directory + file.name) &&
          (file.beside == nullptr || there(users_directory + "../" + file.beside))) {
        return std::string("it holds ") + file.name + ", as " + std::string(host->board) +
               " does: run with --host " + std::string(host->name);
      }
    }
  }
  // Last, so that a Mystic board's users.dat, which Windows finds as USERS.DAT, is Mystic's.
  const Host& native = host_of(HostKind::kNative);
  if (&running != &native && there(users_directory + native.files.front().name)) {
    return std::string("it holds ") + native.files.front().name +
           ", the native host's users file: run without --host";
  }
  return "";
}

}  // namespace marvol::survey
