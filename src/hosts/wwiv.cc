#include "hosts/wwiv.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "hosts/field_writers.h"
#include "hosts/user_source.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::survey {
namespace {

std::uint32_t unsigned_le(const char* bytes, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The text of a field before its NUL, or nothing when the field has none.
std::optional<std::string_view> ended_text(const char* record, std::size_t offset,
                                           std::size_t length) {
  const void* nul = std::memchr(record + offset, 0, length);
  if (nul == nullptr) return std::nullopt;
  return std::string_view(
      record + offset, static_cast<std::size_t>(static_cast<const char*>(nul) - record) - offset);
}

// A record that cannot be read: only the reason is set.
void fail(HostRecord& user, const char* reason) { user = HostRecord{.failure = reason}; }

// The user of a record, into the whole of user.
void decode_record(const char* record, HostRecord& user) {
  using namespace wwiv;
  const auto inact = static_cast<unsigned char>(record[kInactOffset]);
  if ((inact & (kDeleted | kInactive)) != 0) {
    user = HostRecord{};  // no caller
    return;
  }
  const auto telephone = ended_text(record, kTelephoneOffset, kTelephoneLength);
  const auto city = ended_text(record, kCityOffset, kCityLength);
  const auto state = ended_text(record, kStateOffset, kStateLength);
  const auto country = ended_text(record, kCountryOffset, kCountryLength);
  if (!telephone)
    return fail(user, "telephone field (offset 59) has no end (13 bytes without a NUL)");
  if (!city) return fail(user, "city field (offset 116) has no end (31 bytes without a NUL)");
  if (!state) return fail(user, "state field (offset 147) has no end (3 bytes without a NUL)");
  if (!country) return fail(user, "country field (offset 150) has no end (4 bytes without a NUL)");
  const std::uint32_t last_logoff = unsigned_le(record + kLastLogoffOffset, 4);
  user = HostRecord{.caller = true,
                    .has_level = true,
                    .level = static_cast<unsigned char>(record[kLevelOffset]),
                    .city = *city,
                    .state = *state,
                    .country = *country,
                    .telephone = *telephone,
                    .calls = unsigned_le(record + kLogonsOffset, 2),
                    .messages = unsigned_le(record + kPostsOffset, 2),
                    .uploads = unsigned_le(record + kUploadsOffset, 2),
                    .downloads = unsigned_le(record + kDownloadsOffset, 2),
                    .last_call = last_logoff == 0 ? kNeverCalled : last_logoff};
}

}  // namespace

void read_wwiv_record(const char* record, HostRecord& user) { decode_record(record, user); }

HostRecord read_wwiv_record(const char* record) {
  HostRecord user;
  decode_record(record, user);
  return user;
}

void encode_wwiv_record(const HostUser& user, char* record) {
  using namespace wwiv;
  std::memset(record, 0, kWwivRecordLength);
  put_text(record, kNameOffset, kNameLength - 1, user.alias);
  put_text(record, kTelephoneOffset, kTelephoneLength - 1, user.telephone);
  put_text(record, kCityOffset, kCityLength - 1, platform::utf8_to_cp437(user.city));
  put_text(record, kStateOffset, kStateLength - 1, user.state);
  put_text(record, kCountryOffset, kCountryLength - 1, user.country);
  if (user.last_call) {
    const CivilTime civil = civil_time_of(*user.last_call);
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%02d", civil.month, civil.day, civil.year % 100);
    put_text(record, kLastOnTextOffset, kLastOnTextLength - 1, text);
    put_le(record, kLastLogoffOffset, at_most(*user.last_call, 0xFFFF'FFFF), 4);
  }
  unsigned char inact = 0;
  if (user.status == HostUser::Status::kDeleted) inact = kDeleted;
  if (user.status == HostUser::Status::kInactive) inact = kInactive;
  record[kInactOffset] = static_cast<char>(inact);
  record[kLevelOffset] = static_cast<char>(at_most(user.level, 255));
  put_le(record, kPostsOffset, at_most(user.messages, 0xFFFF), 2);
  put_le(record, kUploadsOffset, at_most(user.uploads, 0xFFFF), 2);
  put_le(record, kDownloadsOffset, at_most(user.downloads, 0xFFFF), 2);
  put_le(record, kLogonsOffset, at_most(user.calls, 0xFFFF), 2);
}

namespace {

void decode(const char* bytes, std::uint64_t, HostRecord& user) { read_wwiv_record(bytes, user); }

constexpr HostFile kFiles[] = {{.name = kWwivUsersName,
                                .record_length = kWwivRecordLength,
                                .leading_records = 1,  // record 0 holds no user
                                .decode = decode,
                                .encode = encode_wwiv_record,
                                .lowest_level = 0,
                                .highest_level = 255,
                                .largest_figure = 65'535}};  // 16 bits

}  // namespace

// WWIV asks for the city, state and country apart: it keeps no location text.
const Host kWwivHost{.kind = HostKind::kWwiv,
                     .name = "wwiv",
                     .board = "a WWIV board",
                     .files = kFiles,
                     .files_help = "user.lst",
                     .form = "wwiv",
                     .find = find_listed_file,
                     .open = open_record_file};

}  // namespace marvol::survey
