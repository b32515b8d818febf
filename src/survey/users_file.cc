#include "survey/users_file.h"

#include <span>

#include "platform/dos_name.h"
#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::survey {

UsersFile::UsersFile(const std::string& users_directory) : path_(users_directory + kUsersFileName) {
  const std::string directory = platform::directory_of(path_);
  if (!directory.empty() && platform::path_kind(directory) != platform::PathKind::kDirectory) {
    throw Failure(path_ + ": the users directory " + directory + " does not exist");
  }
  // Names off DOS media often come in lower case: a sole name that differs only in case stands
  // in for a missing USERS.DAT.
  path_ = platform::dos_name(path_);
  // The host's file is never created: a missing one simply holds no users.
  if (platform::path_kind(path_) == platform::PathKind::kMissing) return;
  file_.emplace(path_, kUserRecordLength, platform::OpenMode::kRead);
  user_count_ = file_->record_count();
}

std::size_t UsersFile::read(std::uint64_t first, std::size_t count, char* buffer) const {
  if (count == 0) return 0;
  // The order of the tests keeps the subtraction from wrapping below zero, and first + count is
  // not formed, as it could overflow. With 10 users and first 8, a count of 3 passes (10 - 8 + 1)
  // and 4 fails.
  if (first == 0 || first > user_count_ || count > user_count_ - first + 1 || !file_) {
    // The reason names the last record asked for, or record 0 when first is 0.
    throw Failure(record_reason(path_, first == 0 ? 0 : first + count - 1) + "no such record");
  }
  // A short count is passed on rather than thrown; the caller can word it with cut_short_reason().
  return static_cast<std::size_t>(
      file_->read_many(first, count, std::span<char>(buffer, count * kUserRecordLength)));
}

std::string UsersFile::cut_short_reason(std::uint64_t n) const {
  return record_reason(path_, n) + "cut short (the file shrank while being read)";
}

}  // namespace marvol::survey
