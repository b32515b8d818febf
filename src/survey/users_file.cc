#include "survey/users_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/dos_name.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "survey/leading_number.h"
#include "survey/tally_record.h"

namespace marvol::survey {
namespace {

std::string record_context(std::string_view file_name, std::uint64_t record_number) {
  return std::string(file_name) + " record " + std::to_string(record_number);
}

}  // namespace

float round_to_single(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (std::fabs(value) <= kLargest) return static_cast<float>(value);
  // Past the largest float, values below the midpoint to the next power of two (2^128 - 2^103)
  // round down to it; from the midpoint on (a tie goes to the even 2^128) they overflow.
  const float largest = std::numeric_limits<float>::max();
  const float infinity = std::numeric_limits<float>::infinity();
  const double midpoint = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  const float magnitude = std::fabs(value) < midpoint ? largest : infinity;
  return value < 0 ? -magnitude : magnitude;
}

UserReading parse_user_record(const char* bytes, double excluded_value) {
  UserReading user;
  // The rule may build a text as it reads; it reads a copy, so that the record's bytes are only
  // touched while nothing is held.
  std::array<char, kTelephoneLength> field;
  std::memcpy(field.data(), bytes + kTelephoneOffset, kTelephoneLength);
  const LeadingNumber telephone = read_leading_number(std::string_view(field.data(), field.size()));
  if (telephone.failure != nullptr) {
    user.failure = UserFailure::kTelephone;
    user.telephone_failure = telephone.failure;
    return user;
  }
  user.area_code = round_to_single(telephone.value);

  if (static_cast<double>(read_int16_le(bytes + kScreeningOffset)) == excluded_value) return user;

  const char* city = bytes + kCityOffset;
  const void* end = std::memchr(city, 0, kCityLength);
  if (end == nullptr) {
    user.failure = UserFailure::kCity;
    return user;
  }
  user.counted = true;
  user.town =
      std::string_view(city, static_cast<std::size_t>(static_cast<const char*>(end) - city));
  user.calls = read_int16_le(bytes + kUserCallsOffset);
  user.downloads = read_int32_le(bytes + kUserDownloadsOffset);
  user.uploads = read_int32_le(bytes + kUserUploadsOffset);
  user.messages = read_int32_le(bytes + kUserMessagesOffset);
  return user;
}

std::string user_failure_reason(const UserReading& user, std::string_view file_name,
                                std::uint64_t record_number) {
  if (user.failure == UserFailure::kTelephone) {
    return record_context(file_name, record_number) +
           ": telephone field: " + user.telephone_failure;
  }
  return record_context(file_name, record_number) +
         ": city field has no end (31 bytes without a NUL)";
}

UserReading read_user_record(std::span<const char, kUserRecordLength> record, double excluded_value,
                             std::string_view file_name, std::uint64_t record_number) {
  const UserReading user = parse_user_record(record.data(), excluded_value);
  if (user.failure != UserFailure::kNone) {
    throw Failure(user_failure_reason(user, file_name, record_number));
  }
  return user;
}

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
  file_.emplace(path_, platform::OpenMode::kRead);
  user_count_ = file_->length() / kUserRecordLength;
  guard_.emplace();
}

std::string UsersFile::cut_short_reason(std::uint64_t n) const {
  return record_context(path_, n) + ": cut short (the file shrank while being read)";
}

std::span<const char> UsersFile::records(std::uint64_t first, std::size_t most) {
  const char* bytes = record(first).data();
  const std::uint64_t left = window_records_ - (first - window_first_);
  const auto size =
      static_cast<std::size_t>(std::min<std::uint64_t>(left, std::max<std::size_t>(most, 1)));
  return std::span<const char>(bytes, size * kUserRecordLength);
}

std::span<const char, kUserRecordLength> UsersFile::record(std::uint64_t n) {
  if (window_first_ == 0 || n < window_first_ || n - window_first_ >= window_records_) {
    if (n == 0 || n > user_count_ || !file_) {
      throw Failure(record_context(path_, n) + ": no such record");
    }
    window_ = platform::SharedMapping();
    window_first_ = 0;
    const std::uint64_t first = (n - 1) / kWindowRecords * kWindowRecords + 1;
    const std::uint64_t records = std::min(kWindowRecords, user_count_ - first + 1);
    // Touching a mapped page past the end of the file would end the program, so a file that
    // shrank since it was opened is caught here; read_guarded() catches a later loss.
    const std::uint64_t length = file_->length();
    if (length < (first - 1 + records) * kUserRecordLength) {
      throw Failure(cut_short_reason(std::max(n, length / kUserRecordLength + 1)));
    }
    // The pages are mapped as they are first touched: mapping a whole window at once is no
    // faster on one thread and makes the threads that read other windows wait for it.
    window_ = platform::SharedMapping(*file_, (first - 1) * kUserRecordLength,
                                      static_cast<std::size_t>(records * kUserRecordLength),
                                      platform::SharedMapping::Access::kRead);
    window_.advise_sequential();
    window_first_ = first;
    window_records_ = records;
  }
  const auto index = static_cast<std::size_t>(n - window_first_);
  // The fields of a record lie in four cache lines; asking for those of a record some way ahead
  // keeps memory busy while this one is worked on, where the hardware would fetch them one by one.
  if (index + kPrefetchDistance < window_records_) {
    const char* ahead = window_.data() + (index + kPrefetchDistance) * kUserRecordLength;
    __builtin_prefetch(ahead + kCityOffset);
    __builtin_prefetch(ahead + kTelephoneOffset);
    __builtin_prefetch(ahead + kScreeningOffset);
    __builtin_prefetch(ahead + kUserMessagesOffset);
  }
  return std::span<const char, kUserRecordLength>(window_.data() + index * kUserRecordLength,
                                                  kUserRecordLength);
}

namespace {

// The reading of a piece, then a touch of the first byte of the page after the piece's last one,
// if the window holds it: bytes past a new end of the file in the page that holds it read as
// zeros without a fault, but the next page is gone then, and touching it shows the loss.
struct ProbedReading {
  platform::CutShortGuard::Read read;
  void* context;
  const char* probe;  // nullptr: the piece ends with the window
};

void read_and_probe(void* context) {
  const auto& reading = *static_cast<const ProbedReading*>(context);
  reading.read(reading.context);
  if (reading.probe != nullptr) {
    [[maybe_unused]] const char touched = *static_cast<const volatile char*>(reading.probe);
  }
}

}  // namespace

std::uint64_t UsersFile::read_guarded(std::span<const char> records,
                                      platform::CutShortGuard::Read read, void* context) {
  const char* const window = window_.data();
  const auto piece_first = static_cast<std::size_t>(records.data() - window);
  const std::size_t piece_end = piece_first + records.size();
  // A page boundary for every page size, since the window starts on one.
  constexpr std::size_t kStep = platform::SharedMapping::kAlignment;
  const std::size_t probe = (piece_end + kStep - 1) / kStep * kStep;
  ProbedReading reading{read, context, probe < window_.size() ? window + probe : nullptr};
  const char* const fault = guard_->run(window, window_.size(), read_and_probe, &reading);

  if (fault == nullptr && reading.probe != nullptr) return 0;  // the common case: no system call
  const std::uint64_t length = file_->length();
  std::uint64_t lost = 0;  // the record the fault struck, or the one after the window
  if (fault != nullptr) {
    lost = window_first_ + static_cast<std::uint64_t>(fault - window) / kUserRecordLength;
  } else if (length >= (window_first_ - 1 + window_records_) * kUserRecordLength) {
    return 0;
  } else {
    lost = window_first_ + window_records_;
  }
  // Records from the first one the file no longer holds whole up to the fault read as zeros.
  const std::uint64_t first = window_first_ + piece_first / kUserRecordLength;
  return std::max(first, std::min(lost, length / kUserRecordLength + 1));
}

void UsersFile::close() {
  window_ = platform::SharedMapping();
  window_first_ = 0;
  guard_.reset();
  if (file_) file_->close();
}

}  // namespace marvol::survey
