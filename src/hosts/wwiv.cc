#include "hosts/wwiv.h"

#include <cstring>
#include <optional>
#include <string_view>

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

}  // namespace marvol::survey
