#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/cut_short_guard.h"
#include "platform/file.h"
#include "platform/shared_mapping.h"
#include "survey/user_record_layout.h"

namespace marvol::survey {

inline constexpr const char* kUsersFileName = "USERS.DAT";

// Why a user record cannot be read.
enum class UserFailure : std::uint8_t { kNone, kTelephone, kCity };

// What the survey takes from one user record.
struct UserReading {
  UserFailure failure = UserFailure::kNone;  // then nothing below is set
  const char* telephone_failure = nullptr;   // the leading-number rule's reason, for kTelephone
  bool counted = false;                      // false: the screening field equals the excluded value
  float area_code = 0.f;  // the telephone field's value rounded to single precision, always set
  // The rest is set for a counted user only. town points into the record it was read from.
  std::string_view town;
  std::int16_t calls = 0;
  std::int32_t downloads = 0;
  std::int32_t uploads = 0;
  std::int32_t messages = 0;
};

// The reading of one record: the area code first (a telephone field that fails the
// leading-number rule is a failure even for a skipped user), then the screening field against
// the excluded value (exact comparison), then for a counted user the town text and the figures.
// Failures name file_name and record_number.
UserReading read_user_record(std::span<const char, kUserRecordLength> record, double excluded_value,
                             std::string_view file_name, std::uint64_t record_number);

// The same reading, with a failure returned in the result rather than thrown, so that a caller
// working ahead of its tally can raise it when that record's turn comes. It holds nothing that
// needs destroying while it touches the record, so it may be left at any touch of it (see
// UsersFile::read_guarded()).
UserReading parse_user_record(const char* record, double excluded_value);

// The reason for a failed reading, naming file_name and record_number.
std::string user_failure_reason(const UserReading& user, std::string_view file_name,
                                std::uint64_t record_number);

// The nearest single-precision number to value, rounding to nearest even as the hardware does,
// and defined for every double (a value beyond the single-precision range gives infinity).
float round_to_single(double value);

// The host's users file, users directory + "USERS.DAT", only ever read. A missing file in an
// existing directory holds no users and is not created; a directory that does not exist is a
// failure. When no file has the exact name, a sole one in the directory whose name differs only
// in case is read instead (platform::dos_name). The user count is the file length divided by 1024,
// rounded down, in 64 bits. Records are read through a mapped window of 8 MiB of the file, so
// walking the file in order costs no copy and a few system calls per window rather than one per
// user, and memory stays bounded whatever the file's size.
//
// The host may shorten its file while the run reads it. A window is mapped only while the file
// still holds all of it, and read_guarded() turns a later loss into a record number, where a
// touch of a page past the new end would otherwise end the program.
class UsersFile {
 public:
  explicit UsersFile(const std::string& users_directory);

  // The file read, under the name found for it.
  const std::string& path() const { return path_; }
  // False when no users file exists: it then holds no users.
  bool found() const { return file_.has_value(); }
  std::uint64_t user_count() const { return user_count_; }

  // Record n, 1 to user_count; valid until the next call. Reading in increasing order is fast.
  // Its bytes are read unguarded: for a file nothing else changes meanwhile.
  std::span<const char, kUserRecordLength> record(std::uint64_t n);

  // Records first to first + size() / 1024 - 1, at least one and at most most, in one piece;
  // valid until the next call. The piece ends at most at the end of a window.
  std::span<const char> records(std::uint64_t first, std::size_t most);

  // Runs read(context), which reads the piece records, just returned by records(), and no other
  // byte of the file (see platform::CutShortGuard::Read). Returns 0 when the file still held the
  // piece whole as read finished. Otherwise the file was cut short, and the result is the first
  // record it lost, the piece's first or a later one: read stopped at its first touch of a page
  // that was gone, or read zeros past the new end and was checked afterwards. The records of the
  // piece before that one were read as the file held them.
  std::uint64_t read_guarded(std::span<const char> records, platform::CutShortGuard::Read read,
                             void* context);

  // The reason for record n, lost because the file was cut short while it was read.
  std::string cut_short_reason(std::uint64_t n) const;

  // Asks memory early for the fields of record n, if it lies in the window last used. The
  // fields lie in four cache lines, which the hardware would fetch one by one.
  void prefetch(std::uint64_t n) const {
    if (window_first_ == 0 || n < window_first_ || n - window_first_ >= window_records_) return;
    const char* record = window_.data() + (n - window_first_) * kUserRecordLength;
    __builtin_prefetch(record + kCityOffset);
    __builtin_prefetch(record + kTelephoneOffset);
    __builtin_prefetch(record + kScreeningOffset);
    __builtin_prefetch(record + kUserMessagesOffset);
  }

  UserReading read_user(std::uint64_t n, double excluded_value) {
    return read_user_record(record(n), excluded_value, path_, n);
  }

  void close();

  // Records in a window, 8 MiB: fewer mappings to set up and take down than with smaller ones,
  // and still little memory for each thread that reads.
  static constexpr std::uint64_t kWindowRecords = 8192;

 private:
  static constexpr std::size_t kPrefetchDistance = 32;
  static_assert(kWindowRecords * kUserRecordLength % platform::SharedMapping::kAlignment == 0);

  std::string path_;
  std::optional<platform::File> file_;
  std::optional<platform::CutShortGuard> guard_;  // while the file is open
  std::uint64_t user_count_ = 0;
  platform::SharedMapping window_;
  std::uint64_t window_first_ = 0;  // record number of the window's first record, 0: none
  std::uint64_t window_records_ = 0;
};

}  // namespace marvol::survey
