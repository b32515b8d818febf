/*
 * Turns one fixed-layout user record into a HostRecord by reading fields at the offsets of
 * namespace wwiv. A deleted or inactive user is returned early without being marked as a caller,
 * and a text field without a NUL gives a record that carries only a failure reason. The numbers
 * are read after those checks.
 */
#include "survey/wwiv_user.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace marvol::survey {
namespace {

// Reads width bytes, lowest first, from the last byte down: 34 12 gives 0x12, then 0x12 << 8 |
// 0x34 = 0x1234. A width above 4 would shift the high bytes out of the result.
std::uint32_t unsigned_le(const char* bytes, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The text of a field before its NUL, or nothing when the field has none.
std::optional<std::string_view> ended_text(const char* record, std::size_t offset,
                                           std::size_t length) {
  // The search stops at the field's length, so a missing NUL cannot run it into the next field. A
  // NUL in the first byte gives an empty text, not a failure.
  const void* nul = std::memchr(record + offset, 0, length);
  if (nul == nullptr) return std::nullopt;
  return std::string_view(
      record + offset, static_cast<std::size_t>(static_cast<const char*>(nul) - record) - offset);
}

HostRecord failed(const char* reason) {
  HostRecord record;
  record.failure = reason;
  return record;
}

}  // namespace

HostRecord read_wwiv_record(const char* record) {
  using namespace wwiv;
  HostRecord user;
  const auto inact = static_cast<unsigned char>(record[kInactOffset]);
  // Tested before the texts are judged, so a damaged field in a deleted or inactive record is not
  // reported as a failure.
  if ((inact & (kDeleted | kInactive)) != 0) return user;
  const auto telephone = ended_text(record, kTelephoneOffset, kTelephoneLength);
  const auto city = ended_text(record, kCityOffset, kCityLength);
  const auto state = ended_text(record, kStateOffset, kStateLength);
  const auto country = ended_text(record, kCountryOffset, kCountryLength);
  if (!telephone) return failed("telephone field (offset 59) has no end (13 bytes without a NUL)");
  if (!city) return failed("city field (offset 116) has no end (31 bytes without a NUL)");
  if (!state) return failed("state field (offset 147) has no end (3 bytes without a NUL)");
  if (!country) return failed("country field (offset 150) has no end (4 bytes without a NUL)");
  user.caller = true;
  user.has_level = true;
  user.level = static_cast<unsigned char>(record[kLevelOffset]);
  user.telephone = *telephone;
  user.city = *city;
  user.state = *state;
  user.country = *country;
  user.messages = unsigned_le(record + kPostsOffset, 2);
  user.uploads = unsigned_le(record + kUploadsOffset, 2);
  user.downloads = unsigned_le(record + kDownloadsOffset, 2);
  user.calls = unsigned_le(record + kLogonsOffset, 2);
  const std::uint32_t last_logoff = unsigned_le(record + kLastLogoffOffset, 4);
  // A stored zero means no logoff was recorded, so it becomes kNeverCalled instead of passing as a
  // time.
  user.last_call = last_logoff == 0 ? kNeverCalled : last_logoff;
  return user;
}

}  // namespace marvol::survey
