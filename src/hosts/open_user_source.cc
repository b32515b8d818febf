#include "hosts/enigma_database.h"
#include "hosts/native_source.h"
#include "hosts/native_users_file.h"
#include "hosts/record_source.h"
#include "hosts/synchronet.h"
#include "hosts/user_source.h"
#include "hosts/wwiv.h"
#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::survey {
namespace {

void synchronet_line(const char* bytes, std::uint64_t number, HostRecord& user) {
  read_synchronet_line(bytes, number, user);
}
void synchronet_record(const char* bytes, std::uint64_t, HostRecord& user) {
  read_synchronet_record(bytes, user);
}
void wwiv_record(const char* bytes, std::uint64_t, HostRecord& user) {
  read_wwiv_record(bytes, user);
}

// The host's users file in users_directory: Synchronet's user.tab, or its user.dat where there
// is no user.tab (an upgrade to 3.20 leaves the old user.dat beside the user.tab it made: user.tab
// is the live one); the one file of the other hosts.
std::string host_file_name(HostKind host, const std::string& users_directory) {
  switch (host) {
    case HostKind::kNative:
      break;
    case HostKind::kSynchronet:
      if (platform::path_kind(users_directory + kSynchronetTabName) ==
              platform::PathKind::kMissing &&
          platform::path_kind(users_directory + kSynchronetDatName) !=
              platform::PathKind::kMissing) {
        return kSynchronetDatName;
      }
      return kSynchronetTabName;
    case HostKind::kWwiv:
      return kWwivUsersName;
    case HostKind::kEnigma:
      return kEnigmaUsersName;
  }
  return kUsersFileName;
}

}  // namespace

std::string find_host_users_file(HostKind host, const std::string& users_directory,
                                 const std::vector<MissingUsersFileHint>& more_hints) {
  if (host == HostKind::kNative) return find_users_file(users_directory, more_hints);
  const std::string path = users_directory + host_file_name(host, users_directory);
  const std::string directory = platform::directory_of(path);
  if (!directory.empty() && platform::path_kind(directory) != platform::PathKind::kDirectory) {
    throw Failure(path + ": the users directory " + directory + " does not exist");
  }
  if (platform::path_kind(path) != platform::PathKind::kMissing) return path;
  // Counting no users would replace a good bulletin with an empty one and report success.
  std::string reason = path + ": the users file is not there, so no user can be read; no file " +
                       "was touched and the bulletin stays as it was";
  if (host == HostKind::kSynchronet)
    reason += " (nor is " + users_directory + kSynchronetDatName + ")";
  if (const auto target = platform::dangling_link_target(path)) {
    reason += "; it is a symbolic link to nothing (" + *target + ")";
  }
  for (const MissingUsersFileHint& hint : more_hints) {
    const std::string more = hint(users_directory);
    if (!more.empty()) reason += "; " + more;
  }
  throw Failure(reason);
}

std::unique_ptr<UserSource> open_user_source(HostKind host, const std::string& users_directory) {
  switch (host) {
    case HostKind::kNative:
      break;
    case HostKind::kSynchronet: {
      const std::string path = find_host_users_file(host, users_directory);
      if (path.ends_with(kSynchronetDatName)) {
        return std::make_unique<RecordSource>(
            path, RecordSource::Layout{kSynchronetRecordLength, 0, "record", synchronet_record,
                                       kSynchronetLocationWidth});
      }
      return std::make_unique<RecordSource>(
          path, RecordSource::Layout{kSynchronetLineLength, 0, "line", synchronet_line,
                                     kSynchronetLocationWidth});
    }
    case HostKind::kWwiv:
      // Record 0 holds no user.
      return std::make_unique<RecordSource>(
          find_host_users_file(host, users_directory),
          RecordSource::Layout{kWwivRecordLength, 1, "record", wwiv_record, 0});
    case HostKind::kEnigma:
      return std::make_unique<EnigmaSource>(find_host_users_file(host, users_directory));
  }
  return std::make_unique<NativeSource>(users_directory);
}

std::string other_host_hint(const std::string& users_directory) {
  const struct {
    const char* file;
    const char* host;
    HostKind kind;
  } files[] = {{kSynchronetTabName, "a Synchronet", HostKind::kSynchronet},
               {kSynchronetDatName, "a Synchronet", HostKind::kSynchronet},
               {kWwivUsersName, "a WWIV", HostKind::kWwiv},
               {kEnigmaUsersName, "an ENiGMA\u00bd", HostKind::kEnigma}};
  for (const auto& file : files) {
    if (platform::path_kind(users_directory + file.file) != platform::PathKind::kMissing) {
      return std::string("it holds ") + file.file + ", as " + file.host +
             " board does: run with --host " + std::string(host_kind_name(file.kind));
    }
  }
  return "";
}

}  // namespace marvol::survey
