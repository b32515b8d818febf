/*
 * Hands out the native users file in batches: whole records are read into the caller's space, then
 * each is decoded there and its fields are set in the matching SourceUser.
 */
#include "hosts/native_source.h"

#include "hosts/native_record.h"
#include "platform/failure.h"

namespace marvol::survey {

NativeSource::NativeSource(const std::string& users_directory) : file_(users_directory) {
  path_ = file_.path();
  user_count_ = file_.user_count();
}

std::size_t NativeSource::read(std::uint64_t first, std::size_t count, const ReadingRules& rules,
                               char* space, SourceUser* users) const {
  const std::size_t got = file_.read(first, count, space);
  // A screened user keeps its place, so users[i] is record first + i; entries from got onwards are
  // left untouched.
  for (std::size_t i = 0; i < got; ++i) {
    const UserReading reading =
        read_user_record(space + i * kUserRecordLength, rules.excluded_value);
    SourceUser& user = users[i];
    user.status = reading.counted ? SourceUser::Status::kCounted : SourceUser::Status::kScreened;
    user.region_known = false;
    user.telephone_failure = reading.telephone_failure;
    user.city_without_end = reading.city_without_end;
    // Points into space, so the caller must keep that buffer unchanged for as long as it uses the
    // town.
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

}  // namespace marvol::survey
