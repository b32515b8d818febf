/*
 * Turns the 1024-byte records of a WWIV user list into HostRecord values and HostUser values back
 * into records, and describes such a board through kWwivHost. The one entry in its file table
 * names decode, which passes a record through read_wwiv_record to decode_record, and
 * encode_wwiv_record for the way back. A record comes out as a caller, as no caller or as a
 * failure with its reason, and each outcome replaces the whole HostRecord. Both directions use the
 * same offsets, so changing one moves reading and writing together.
 */
#include "hosts/wwiv.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "hosts/config_values.h"
#include "hosts/field_readers.h"

#include "hosts/field_writers.h"
#include "hosts/user_source.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::survey {
namespace {

// The text of a field before its NUL, or nothing when the field has none.
std::optional<std::string_view> nul_ended(const char* record, std::size_t offset,
                                          std::size_t length) {
  return ended_text(std::string_view(record + offset, length), '\0');
}

// A record that cannot be read: only the reason is set.
void fail(HostRecord& user, const char* reason) { user = HostRecord{.failure = reason}; }

// The user of a record, into the whole of user.
void decode_record(const char* record, HostRecord& user) {
  using namespace wwiv;
  const auto inact = static_cast<unsigned char>(record[kInactOffset]);
  // Either bit is enough and the other six are ignored: 0x03 is no caller, 0xFC is read on.
  // Returning here keeps an unended text in a deleted user's record from counting as a failure.
  if ((inact & (kDeleted | kInactive)) != 0) {
    user = HostRecord{};  // no caller
    return;
  }
  const auto telephone = nul_ended(record, kTelephoneOffset, kTelephoneLength);
  const auto city = nul_ended(record, kCityOffset, kCityLength);
  const auto state = nul_ended(record, kStateOffset, kStateLength);
  const auto country = nul_ended(record, kCountryOffset, kCountryLength);
  // The checks run in this order and the first unended field is the one reported. The offsets and
  // sizes in the messages are literals, so they must change along with the constants.
  if (!telephone)
    return fail(user, "telephone field (offset 59) has no end (13 bytes without a NUL)");
  if (!city) return fail(user, "city field (offset 116) has no end (31 bytes without a NUL)");
  if (!state) return fail(user, "state field (offset 147) has no end (3 bytes without a NUL)");
  if (!country) return fail(user, "country field (offset 150) has no end (4 bytes without a NUL)");
  const std::uint32_t last_logoff = read_uint32_le(record + kLastLogoffOffset);
  // The name takes all 31 bytes without a check for a NUL, so a name that lacks one is no failure.
  // A last logoff of 0 becomes kNeverCalled, not a time in 1970.
  user = HostRecord{.caller = true,
                    .has_level = true,
                    .level = static_cast<unsigned char>(record[kLevelOffset]),
                    // Ended where --exclude-user looks at it, at its NUL.
                    .name = std::string_view(record + kNameOffset, kNameLength),
                    .city = *city,
                    .state = *state,
                    .country = *country,
                    .telephone = *telephone,
                    .calls = read_uint16_le(record + kLogonsOffset),
                    .messages = read_uint16_le(record + kPostsOffset),
                    .uploads = read_uint16_le(record + kUploadsOffset),
                    .downloads = read_uint16_le(record + kDownloadsOffset),
                    .last_call = last_logoff == 0 ? kNeverCalled : last_logoff};
}

}  // namespace

void read_wwiv_record(const char* record, HostRecord& user) { decode_record(record, user); }

void encode_wwiv_record(const HostUser& user, char* record) {
  using namespace wwiv;
  // Must come first: the texts below stop one byte short of their fields, and these zeros supply
  // the NUL. A state fills at most 2 of its 3 bytes.
  std::memset(record, 0, kWwivRecordLength);
  put_text(record, kNameOffset, kNameLength - 1, user.alias);
  put_text(record, kTelephoneOffset, kTelephoneLength - 1, user.telephone);
  // Converted before the cut, so the 30 bytes allowed are counted in code page 437, not in longer
  // UTF-8 sequences.
  put_text(record, kCityOffset, kCityLength - 1, platform::utf8_to_cp437(user.city));
  put_text(record, kStateOffset, kStateLength - 1, user.state);
  put_text(record, kCountryOffset, kCountryLength - 1, user.country);
  // Without a last call both the date text and the number stay zero, which decode_record reads
  // back as kNeverCalled.
  if (user.last_call) {
    const CivilTime civil = civil_time_of(*user.last_call);
    char text[16];
    // Eight characters, such as 03/09/26 for 9 March 2026, which fill the 9-byte field together
    // with the NUL.
    std::snprintf(text, sizeof text, "%02u/%02u/%02d", civil.month, civil.day, civil.year % 100);
    put_text(record, kLastOnTextOffset, kLastOnTextLength - 1, text);
    put_le(record, kLastLogoffOffset, at_most(*user.last_call, 0xFFFF'FFFF), 4);
  }
  unsigned char inact = 0;
  if (user.status == HostUser::Status::kDeleted) inact = kDeleted;
  if (user.status == HostUser::Status::kInactive) inact = kInactive;
  record[kInactOffset] = static_cast<char>(inact);
  record[kLevelOffset] = static_cast<char>(at_most(user.level, 255));
  // Counts stop at the field's limit instead of wrapping: 70000 is stored as 65535, while its low
  // 16 bits alone would give 4464.
  put_le(record, kPostsOffset, at_most(user.messages, 0xFFFF), 2);
  put_le(record, kUploadsOffset, at_most(user.uploads, 0xFFFF), 2);
  put_le(record, kDownloadsOffset, at_most(user.downloads, 0xFFFF), 2);
  put_le(record, kLogonsOffset, at_most(user.calls, 0xFFFF), 2);
}

namespace {

void decode(const char* bytes, std::uint64_t, const void*, HostRecord& user) {
  read_wwiv_record(bytes, user);
}

// The highest level and largest figure match the caps in encode_wwiv_record.
constexpr HostFile kFiles[] = {{.name = kWwivUsersName,
                                .record_length = kWwivRecordLength,
                                .leading_records = 1,  // record 0 holds no user
                                .decode = decode,
                                .encode = encode_wwiv_record,
                                .lowest_level = 0,
                                .highest_level = 255,
                                .largest_figure = 65'535,  // 16 bits
                                // An exclusive flock on every open, reads included.
                                .locked_by_host = true}};

// The board's name is config.systemname of config.json in the BBS directory, the one above the
// data directory.
const BoardNameFile kBoardNameFile{
    .path = "../config.json",
    .where = "config.systemname of config.json",
    .read = [](std::string_view text) -> std::optional<std::string> {
      const std::optional<std::string> name = hjson_string(text, {"config", "systemname"});
      if (!name) return std::nullopt;
      return platform::cp437_of_utf8_or_cp437(*name);
    }};

}  // namespace

// WWIV asks for the city, state and country apart: it keeps no location text.
const Host kWwivHost{.kind = HostKind::kWwiv,
                     .name = "wwiv",
                     .board = "a WWIV board",
                     .files = kFiles,
                     .files_help = "user.lst",
                     .telephone_width = wwiv::kTelephoneLength - 1,  // and its NUL
                     .form = "wwiv",
                     .usual_users_directory = "/srv/wwiv/data/",
                     .usual_bulletin = "/srv/wwiv/gfiles/TOWNS",
                     .usual_line_4 = "255",
                     .keeps_user_names = true,
                     .board_name = &kBoardNameFile,
                     .callers = {.sysop_level = 255,
                                 .place_apart = true,
                                 .telephone = HostCallers::Telephone::kAlways},
                     .find = find_listed_file,
                     .open = open_record_file};

}  // namespace marvol::survey
