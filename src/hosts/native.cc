#include "hosts/native.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "hosts/field_readers.h"
#include "hosts/native_record.h"
#include "hosts/native_record_layout.h"
#include "hosts/user_rules.h"
#include "platform/ascii_case.h"
#include "platform/counted.h"
#include "platform/failure.h"
#include "platform/file_system.h"

namespace marvol::survey {

NativeSource::NativeSource(const std::string& users_directory) : file_(users_directory) {
  path_ = file_.path();
  user_count_ = file_.user_count();
  // Not a record, so no user: but a file the host was writing, or not a USERS.DAT at all, looks
  // so, and the sysop should hear of it.
  if (file_.stray_bytes() > 0 && user_count_ > 0) {
    file_warning_ = path_ + ": " + platform::counted(file_.stray_bytes(), "byte") +
                    " at its end after record " + std::to_string(user_count_) +
                    (file_.stray_bytes() == 1 ? " is" : " are") +
                    " no whole 1024-byte record and were not read (the host may have "
                    "been writing the file, or it was cut short when copied)";
  }
}

std::size_t NativeSource::read(std::uint64_t first, std::size_t count, const ReadingRules& rules,
                               char* space, SourceUser* users) const {
  const std::size_t got = file_.read(first, count, space);
  for (std::size_t i = 0; i < got; ++i) {
    const char* const record = space + i * kUserRecordLength;
    // A screening value of --exclude-level screens the user as line 4's does: nothing more read.
    const UserReading reading = excluded_level(read_int16_le(record + kScreeningOffset), rules)
                                    ? UserReading{}
                                    : read_user_record(record, rules.excluded_value);
    SourceUser& user = users[i];
    user.status = reading.counted ? SourceUser::Status::kCounted : SourceUser::Status::kScreened;
    user.region_known = false;
    note_warnings(reading, user);
    user.town = reading.town;
    user.area_code = reading.area_code;
    user.calls = reading.calls;
    user.messages = reading.messages;
    user.uploads = reading.uploads;
    user.downloads = reading.downloads;
  }
  return got;
}

std::string NativeSource::reason_for(std::uint64_t n) const {
  return record_reason(file_.path(), n);
}

namespace {

// USERS.DAT is found in any case, so a Mystic board's users.dat, of other records, would be read
// as the native host's: another host's file, told by the file it keeps above (mystic.dat), is
// refused instead.
std::string not_another_hosts(std::string path, const std::string& users_directory) {
  for (const Host* host : hosts()) {
    for (const HostFile& file : host->files) {
      // In any case: on Windows the name USERS.DAT finds it whatever its case.
      const std::string_view found = std::string_view(path).substr(users_directory.size());
      if (file.beside == nullptr || path.size() < users_directory.size() ||
          found.size() != std::strlen(file.name) ||
          !platform::ends_with_ignoring_case(found, file.name)) {
        continue;
      }
      const std::string beside = users_directory + "../" + file.beside;
      if (platform::path_kind(beside) == platform::PathKind::kMissing) continue;
      throw Failure(path + ": this is " + std::string(host->board) + "'s users file (" + beside +
                    " is there), not the native host's USERS.DAT: run with --host " +
                    std::string(host->name));
    }
  }
  return path;
}

constexpr HostFile kFiles[] = {{.name = kUsersFileName, .record_length = kUserRecordLength}};

std::string find(const Host&, const std::string& users_directory,
                 const std::vector<MissingUsersFileHint>& more_hints) {
  return not_another_hosts(find_users_file(users_directory, more_hints), users_directory);
}

std::unique_ptr<UserSource> open(const Host&, const std::string& users_directory,
                                 const HostOptionValues&) {
  not_another_hosts(find_users_file(users_directory, {}), users_directory);
  return std::make_unique<NativeSource>(users_directory);
}

}  // namespace

const Host kNativeHost{.kind = HostKind::kNative,
                       .name = "native",
                       .files = kFiles,
                       .files_help = "USERS.DAT",
                       .form = "native",
                       .usual_users_directory = "/srv/bbs/main/",
                       .usual_bulletin = "/srv/bbs/gen/TOWNS",
                       .area_codes = AreaCodeTable::k1996,
                       .exact_sums = false,
                       .merges_towns = false,
                       .keeps_last_call = false,
                       .every_record_a_caller = true,
                       .says_nobody_counted = false,
                       .no_users = "holds no whole 1024-byte record",
                       .find = find,
                       .open = open};

}  // namespace marvol::survey
