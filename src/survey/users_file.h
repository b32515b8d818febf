#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/record_file.h"
#include "survey/user_record_layout.h"

namespace marvol::survey {

inline constexpr const char* kUsersFileName = "USERS.DAT";

// The host's users file, users directory + "USERS.DAT", only ever read. A missing file in an
// existing directory holds no users and is not created; a directory that does not exist is a
// failure. The user count is the file length divided by 1024, rounded down, in 64 bits, taken
// once when the file is opened.
//
// Records are read with positional reads, so several threads may read one UsersFile at once.
// The host may shorten its file while the run reads it: a read then simply gets fewer records.
class UsersFile {
 public:
  explicit UsersFile(const std::string& users_directory);

  // The file read, under the name found for it.
  const std::string& path() const { return path_; }
  // False when no users file exists: it then holds no users.
  bool found() const { return file_.has_value(); }
  std::uint64_t user_count() const { return user_count_; }

  // Reads records first to first + count - 1 (within 1..user_count) into buffer, which holds
  // count * kUserRecordLength bytes. Returns how many of them were read whole: fewer than count
  // only when the file no longer holds them all.
  std::size_t read(std::uint64_t first, std::size_t count, char* buffer) const;

  // The reason for record n, gone because the file was cut short while it was read.
  std::string cut_short_reason(std::uint64_t n) const;

 private:
  std::string path_;
  std::optional<platform::RecordFile> file_;
  std::uint64_t user_count_ = 0;
};

}  // namespace marvol::survey
