#include "survey/synchronet_user.h"

#include <array>
#include <cstring>
#include <string_view>

#include "survey/host_fields.h"

namespace marvol::survey {
namespace {

constexpr bool no_caller(std::uint64_t misc, bool network_account) {
  return (misc & (kSynchronetDeleted | kSynchronetInactive)) != 0 || network_account;
}

HostRecord failed(const char* reason) {
  HostRecord record;
  record.failure = reason;
  return record;
}

// A last logon: empty (or a zero date) for a user who never called.
std::optional<std::int64_t> last_on_of(std::string_view text) {
  if (text.empty() || text.starts_with("00000000")) return kNeverCalled;
  return compact_utc_time(text);
}

}  // namespace

HostRecord read_synchronet_line(const char* line, std::uint64_t number) {
  using namespace synchronet_tab;
  // A line rewritten while it was read, or one that is not a user.tab line, has no line feed
  // at its end.
  if (line[kSynchronetLineLength - 1] != '\n') {
    return failed(
        "no line feed at byte 1000 (the line was being rewritten, or this is not a "
        "user.tab of 1000-byte lines)");
  }
  // The fields up to the last one read, by position; a line with fewer holds empty ones.
  std::array<std::string_view, kFieldsRead> fields{};
  const char* at = line;
  const char* const end = line + kSynchronetLineLength - 1;
  for (std::size_t i = 0; i < kFieldsRead && at <= end; ++i) {
    const void* tab = std::memchr(at, '\t', static_cast<std::size_t>(end - at));
    const char* stop = tab != nullptr ? static_cast<const char*>(tab) : end;
    fields[i] = std::string_view(at, static_cast<std::size_t>(stop - at));
    at = stop + 1;
  }
  if (std::memchr(line, '\n', kSynchronetLineLength - 1) != nullptr) {
    return failed("a line feed inside the line (the line was being rewritten)");
  }
  const auto user_number = decimal_field(fields[kNumber]);
  if (!user_number || fields[kNumber].empty() ||
      static_cast<std::uint64_t>(*user_number) != number) {
    return failed(
        "the first field is not the user's number (the line was being rewritten, or "
        "this is not a user.tab)");
  }
  const auto misc = hexadecimal_field(fields[kMisc]);
  if (!misc) return failed("misc flags (field 17) are not a hexadecimal number");
  HostRecord user;
  if (no_caller(*misc, fields[kRestrictions].find('Q') != std::string_view::npos)) return user;

  const auto level = decimal_field(fields[kLevel]);
  const auto last_on = last_on_of(fields[kLastOn]);
  const auto logons = decimal_field(fields[kLogons]);
  const auto posts = decimal_field(fields[kPosts]);
  const auto uploads = decimal_field(fields[kUploadedFiles]);
  const auto downloads = decimal_field(fields[kDownloadedFiles]);
  if (!level) return failed("security level (field 50) is not a number");
  if (!last_on) return failed("last logon (field 31) is not a date YYYYMMDDThhmm[ss]Z");
  if (!logons) return failed("logons (field 33) are not a number");
  if (!posts) return failed("posts (field 38) are not a number");
  if (!uploads) return failed("uploaded files (field 44) are not a number");
  if (!downloads) return failed("downloaded files (field 46) are not a number");
  user.caller = true;
  user.has_level = true;
  user.level = *level;
  user.location = fields[kLocation];
  user.telephone = fields[kTelephone];
  user.last_call = *last_on;
  user.calls = *logons;
  user.messages = *posts;
  user.uploads = *uploads;
  user.downloads = *downloads;
  return user;
}

HostRecord read_synchronet_record(const char* record) {
  using namespace synchronet_dat;
  const auto field = [record](std::size_t offset, std::size_t length) {
    // Padding is byte 3; a NUL ends a field too.
    return text_before(text_before(std::string_view(record + offset, length), kPadding), '\0');
  };
  const auto misc = hexadecimal_field(field(kMiscOffset, kMiscLength));
  const auto restrictions = hexadecimal_field(field(kRestrictionsOffset, kRestrictionsLength));
  if (!misc) return failed("misc flags (offset 538) are not a hexadecimal number");
  if (!restrictions) return failed("restrictions (offset 525) are not a hexadecimal number");
  HostRecord user;
  if (no_caller(*misc, (*restrictions & kSynchronetNetwork) != 0)) return user;

  const auto level = decimal_field(field(kLevelOffset, kLevelLength));
  const auto last_on = hexadecimal_field(field(kLastOnOffset, kLastOnLength));
  const auto logons = decimal_field(field(kLogonsOffset, kLogonsLength));
  const auto posts = decimal_field(field(kPostsOffset, kPostsLength));
  const auto uploads = decimal_field(field(kUploadsOffset, kUploadsLength));
  const auto downloads = decimal_field(field(kDownloadsOffset, kDownloadsLength));
  if (!level) return failed("security level (offset 497) is not a number");
  if (!last_on) return failed("last logon (offset 354) is not a hexadecimal time");
  if (!logons) return failed("logons (offset 388) are not a number");
  if (!posts) return failed("posts (offset 418) are not a number");
  if (!uploads) return failed("uploaded files (offset 455) are not a number");
  if (!downloads) return failed("downloaded files (offset 470) are not a number");
  user.caller = true;
  user.has_level = true;
  user.level = *level;
  user.location = field(kLocationOffset, kLocationLength);
  user.telephone = field(kTelephoneOffset, kTelephoneLength);
  user.last_call = *last_on == 0 ? kNeverCalled : static_cast<std::int64_t>(*last_on);
  user.calls = *logons;
  user.messages = *posts;
  user.uploads = *uploads;
  user.downloads = *downloads;
  return user;
}

}  // namespace marvol::survey
