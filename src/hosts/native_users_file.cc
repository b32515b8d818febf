/*
 * Finds, opens and reads the native host's users file. The constructor of UsersFile looks the file
 * up, opens it, takes its counts and then checks its first bytes for another host's format; a
 * failure at any of these steps throws, so no half-opened object exists. Later reads are checked
 * against the count taken then.
 */
#include "hosts/native_users_file.h"

#include <algorithm>
#include <span>
#include <vector>

#include "hosts/other_hosts_file.h"

#include "platform/dos_name.h"
#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::survey {

namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::string find_users_file(const std::string& users_directory,
                            const std::vector<MissingUsersFileHint>& more_hints) {
  // Nothing is put between the two, so `/bbs/main` without its last slash would give
  // `/bbs/mainUSERS.DAT`.
  const std::string named = users_directory + kUsersFileName;
  const std::string directory = platform::directory_of(named);
  if (!directory.empty() && platform::path_kind(directory) != platform::PathKind::kDirectory) {
    throw Failure(named + ": the users directory " + directory + " does not exist");
  }
  // Names off DOS media often come in lower case: a sole name that differs only in case stands
  // in for a missing USERS.DAT.
  std::string path = platform::dos_name(named);
  if (platform::path_kind(path) != platform::PathKind::kMissing) return path;
  // Counting no users would replace a good bulletin with an empty one and report success.
  std::string reason = path + ": the users file is not there, so no user can be read; no file " +
                       "was touched and the bulletin stays as it was";
  if (const auto target = platform::dangling_link_target(path)) {
    reason += "; it is a symbolic link to nothing (" + *target + ")";
  }
  // Relies on path still starting with the directory part, at the same length.
  const std::string file_name = path.substr(directory.size());
  for (const std::string& name : platform::names_in_any_case(path)) {
    // The name that was tried has been reported above.
    if (name == file_name) continue;
    reason += "; " + quoted(name) + " beside it differs from it only in case";
    if (const auto target = platform::dangling_link_target(directory + name)) {
      reason += " and is a symbolic link to nothing (" + *target + ")";
    }
  }
  for (const MissingUsersFileHint& hint : more_hints) {
    const std::string more = hint(users_directory);
    if (!more.empty()) reason += "; " + more;
  }
  throw Failure(reason);
}

UsersFile::UsersFile(const std::string& users_directory) : path_(find_users_file(users_directory)) {
  file_.emplace(path_, kUserRecordLength, platform::OpenMode::kRead, platform::Links::kFollowOwn);
  user_count_ = file_->record_count();
  // A file of 2500 bytes has 2 whole records and 452 stray bytes.
  stray_bytes_ = file_->file().length() % kUserRecordLength;
  // Another host's file renamed would be read as records of nonsense: refused, naming --host.
  platform::File& file = file_->file();
  std::vector<char> head(
      static_cast<std::size_t>(std::min<std::uint64_t>(file.length(), kOtherHostsFileHead)));
  // Cut to what was really read, so that the check never sees filler zeros if the file shrank
  // meanwhile.
  head.resize(file.read_at(0, head.data(), head.size()));
  if (const std::optional<OtherHostsFile> other =
          other_hosts_file(std::string_view(head.data(), head.size()), file.length())) {
    throw Failure(path_ + ": is " + std::string(other->file) +
                  ", not the native host's users file of 1024-byte records: run with --host " +
                  std::string(other->host));
  }
}

std::size_t UsersFile::read(std::uint64_t first, std::size_t count, char* buffer) const {
  // Comes before the range check, so an empty request succeeds whatever first is.
  if (count == 0) return 0;
  // The order matters: once first is known to lie within 1 to user_count_, the subtraction cannot
  // wrap, and first + count is never formed in the test, where it might overflow. With 5 users and
  // first 4, count may be at most 2.
  if (first == 0 || first > user_count_ || count > user_count_ - first + 1 || !file_) {
    throw Failure(record_reason(path_, first == 0 ? 0 : first + count - 1) + "no such record");
  }
  return static_cast<std::size_t>(
      file_->read_many(first, count, std::span<char>(buffer, count * kUserRecordLength)));
}

std::string UsersFile::cut_short_reason(std::uint64_t n) const {
  return record_reason(path_, n) + "cut short (the file shrank while being read)";
}

}  // namespace marvol::survey
