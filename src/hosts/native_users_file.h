#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/host.h"
#include "hosts/native_record_layout.h"
#include "platform/record_file.h"

namespace marvol::survey {

inline constexpr const char* kUsersFileName = "USERS.DAT";

// The users file of users_directory (put directly in front of "USERS.DAT"): that name, or the one
// name in its directory that differs from it only in case. A users file that is not there is a
// failure, never an empty tally: its reason names the path tried, a symbolic link to nothing in
// its place (and where it points), any name beside it that differs only in case, then whatever
// each of more_hints says. A users directory that does not exist is a failure too.
std::string find_users_file(const std::string& users_directory,
                            const std::vector<MissingUsersFileHint>& more_hints = {});

// The host's users file (see find_users_file()), only ever read, never created. Links to it are
// followed only where each belongs to the running user or root. The user count is the file length
// divided by 1024, rounded down, in 64 bits, taken once when the file is opened.
//
// Records are read with positional reads, never mapped, so several threads may read one
// UsersFile at once and a file cut short gives a short read, not a bus error.
// The host may shorten its file while the run reads it: a read then simply gets fewer records.
class UsersFile {
 public:
  explicit UsersFile(const std::string& users_directory);

  // The file read, under the name found for it.
  const std::string& path() const { return path_; }
  std::uint64_t user_count() const { return user_count_; }
  // The bytes at the file's end after its last whole record, taken when it was opened.
  std::uint64_t stray_bytes() const { return stray_bytes_; }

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
  std::uint64_t stray_bytes_ = 0;
};

}  // namespace marvol::survey
