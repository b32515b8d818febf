#include "host_files.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "enigma_file.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::tools {
namespace {

// Field positions of a user.tab line.
constexpr std::size_t kTabNumber = 0, kTabAlias = 1, kTabLocation = 9, kTabTelephone = 11,
                      kTabMisc = 16, kTabLastOn = 30, kTabLogons = 32, kTabPosts = 37,
                      kTabUploadBytes = 42, kTabUploads = 43, kTabDownloadBytes = 44,
                      kTabDownloads = 45, kTabLevel = 49, kTabRestrictions = 55;
constexpr std::size_t kTabFields = kTabRestrictions + 1;

// Offsets and widths of user.dat's fields.
constexpr std::size_t kDatAlias = 0, kDatAliasLength = 25;
constexpr std::size_t kDatLocation = 276;
constexpr std::size_t kDatTelephone = 326, kDatTelephoneLength = 12;
constexpr std::size_t kDatLastOn = 354, kDatLastOnLength = 8;
constexpr std::size_t kDatLogons = 388, kDatPosts = 418, kDatUploads = 455, kDatDownloads = 470;
constexpr std::size_t kDatFigureLength = 5;
constexpr std::size_t kDatLevel = 497, kDatLevelLength = 2;
constexpr std::size_t kDatRestrictions = 525, kDatMisc = 538, kDatFlagsLength = 8;
constexpr char kDatPadding = 3;

// Offsets of user.lst's fields.
constexpr std::size_t kWwivName = 0, kWwivNameLength = 30;
constexpr std::size_t kWwivTelephone = 59, kWwivTelephoneLength = 12;
constexpr std::size_t kWwivCity = 116;
constexpr std::size_t kWwivState = 147, kWwivStateLength = 2;
constexpr std::size_t kWwivCountry = 150, kWwivCountryLength = 3;
constexpr std::size_t kWwivLastOnText = 174;
constexpr std::size_t kWwivInact = 576, kWwivLevel = 584, kWwivPosts = 694, kWwivUploads = 714,
                      kWwivDownloads = 716, kWwivLogons = 720, kWwivLastLogoff = 796;

constexpr std::uint64_t kMiscDeleted = 1U << 0;
constexpr std::uint64_t kMiscInactive = 1U << 6;
constexpr std::uint64_t kRestrictionQ = 1U << ('Q' - 'A');

// The average file of a board, for the byte counts beside the file counts.
constexpr std::int64_t kBytesPerFile = 350'000;

std::string cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

std::uint64_t misc_flags(const HostUser& user) {
  if (user.status == HostUser::Status::kDeleted) return kMiscDeleted;
  if (user.status == HostUser::Status::kInactive) return kMiscInactive;
  return 0;
}

std::string hexadecimal(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

void put_padded(char* record, std::size_t offset, std::size_t length, std::string_view text) {
  std::memset(record + offset, kDatPadding, length);
  std::memcpy(record + offset, text.data(), std::min(length, text.size()));
}

void put_le(char* record, std::size_t offset, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i, value >>= 8) {
    record[offset + i] = static_cast<char>(value & 0xFF);
  }
}

// A figure as a field of bytes bytes holds it: the host's own counters stop at their top.
std::uint64_t at_most(std::int64_t value, std::uint64_t top) {
  return std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0)), top);
}

void put_text(char* record, std::size_t offset, std::size_t length, std::string_view text) {
  std::memcpy(record + offset, text.data(), std::min(length, text.size()));
}

struct Civil {
  int year;
  unsigned month, day;
  long hours, minutes, seconds;
};

Civil civil_of(std::int64_t unix_time) {
  using namespace std::chrono;
  const sys_seconds time{seconds(unix_time)};
  const auto day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  return {static_cast<int>(date.year()),
          static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()),
          static_cast<long>(clock.hours().count()),
          static_cast<long>(clock.minutes().count()),
          static_cast<long>(clock.seconds().count())};
}

// Writes the users of options.host, one fixed-length record each, after a first record of
// zero bytes when the file starts with an unused one.
template <std::size_t kLength, typename Encode>
GeneratedSummary write_host_records(const Options& options, bool unused_first, Encode encode) {
  return write_output_file(options, [&](const BytesSink& out) {
    std::array<char, kLength> record{};
    if (unused_first) out(std::string_view(record.data(), kLength));
    return generate_host_users(options, [&](const HostUser& user) {
      encode(user, std::span<char, kLength>(record));
      out(std::string_view(record.data(), kLength));
    });
  });
}

}  // namespace

std::string compact_utc_text(std::int64_t unix_time) {
  const Civil civil = civil_of(unix_time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02ld%02ld%02ldZ", civil.year, civil.month,
                civil.day, civil.hours, civil.minutes, civil.seconds);
  return text;
}

void encode_synchronet_line(const HostUser& user, std::span<char, kSynchronetLineLength> line) {
  std::array<std::string, kTabFields> fields;
  fields[kTabNumber] = std::to_string(user.number);
  fields[kTabAlias] = user.alias;
  fields[kTabLocation] = cut(platform::utf8_to_cp437(user.location), kSynchronetLocationLength);
  fields[kTabTelephone] = user.telephone;
  fields[kTabMisc] = hexadecimal(misc_flags(user));
  if (user.last_call) fields[kTabLastOn] = compact_utc_text(*user.last_call);
  fields[kTabLogons] = std::to_string(user.calls);
  fields[kTabPosts] = std::to_string(user.messages);
  fields[kTabUploadBytes] = std::to_string(user.uploads * kBytesPerFile);
  fields[kTabUploads] = std::to_string(user.uploads);
  fields[kTabDownloadBytes] = std::to_string(user.downloads * kBytesPerFile);
  fields[kTabDownloads] = std::to_string(user.downloads);
  fields[kTabLevel] = std::to_string(user.level);
  if (user.status == HostUser::Status::kNetwork) fields[kTabRestrictions] = "Q";

  std::fill(line.begin(), line.end() - 1, '\t');
  line.back() = '\n';
  std::size_t at = 0;
  for (const std::string& field : fields) {
    std::memcpy(line.data() + at, field.data(), field.size());
    at += field.size() + 1;
  }
}

void encode_synchronet_record(const HostUser& user,
                              std::span<char, kSynchronetRecordLength> record) {
  char* bytes = record.data();
  std::memset(bytes, kDatPadding, record.size());
  put_padded(bytes, kDatAlias, kDatAliasLength, user.alias);
  put_padded(bytes, kDatLocation, kSynchronetLocationLength,
             platform::utf8_to_cp437(user.location));
  put_padded(bytes, kDatTelephone, kDatTelephoneLength, user.telephone);
  char last_on[16];
  std::snprintf(last_on, sizeof last_on, "%08llX",
                static_cast<unsigned long long>(user.last_call.value_or(0)));
  put_padded(bytes, kDatLastOn, kDatLastOnLength, last_on);
  for (const auto& [offset, figure] :
       {std::pair{kDatLogons, user.calls}, std::pair{kDatPosts, user.messages},
        std::pair{kDatUploads, user.uploads}, std::pair{kDatDownloads, user.downloads}}) {
    put_padded(bytes, offset, kDatFigureLength, std::to_string(at_most(figure, 99'999)));
  }
  put_padded(bytes, kDatLevel, kDatLevelLength, std::to_string(at_most(user.level, 99)));
  put_padded(bytes, kDatRestrictions, kDatFlagsLength,
             hexadecimal(user.status == HostUser::Status::kNetwork ? kRestrictionQ : 0));
  put_padded(bytes, kDatMisc, kDatFlagsLength, hexadecimal(misc_flags(user)));
}

void encode_wwiv_record(const HostUser& user, std::span<char, kWwivRecordLength> record) {
  char* bytes = record.data();
  std::memset(bytes, 0, record.size());
  put_text(bytes, kWwivName, kWwivNameLength, user.alias);
  put_text(bytes, kWwivTelephone, kWwivTelephoneLength, user.telephone);
  put_text(bytes, kWwivCity, kWwivCityLength, platform::utf8_to_cp437(user.city));
  put_text(bytes, kWwivState, kWwivStateLength, user.state);
  put_text(bytes, kWwivCountry, kWwivCountryLength, user.country);
  if (user.last_call) {
    const Civil civil = civil_of(*user.last_call);
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%02d", civil.month, civil.day, civil.year % 100);
    put_text(bytes, kWwivLastOnText, 8, text);
    put_le(bytes, kWwivLastLogoff, at_most(*user.last_call, 0xFFFF'FFFF), 4);
  }
  unsigned char inact = 0;
  if (user.status == HostUser::Status::kDeleted) inact = 0x01;
  if (user.status == HostUser::Status::kInactive) inact = 0x02;
  bytes[kWwivInact] = static_cast<char>(inact);
  bytes[kWwivLevel] = static_cast<char>(at_most(user.level, 255));
  put_le(bytes, kWwivPosts, at_most(user.messages, 0xFFFF), 2);
  put_le(bytes, kWwivUploads, at_most(user.uploads, 0xFFFF), 2);
  put_le(bytes, kWwivDownloads, at_most(user.downloads, 0xFFFF), 2);
  put_le(bytes, kWwivLogons, at_most(user.calls, 0xFFFF), 2);
}

GeneratedSummary write_host_file(const Options& options) {
  switch (options.host) {
    case HostKind::kSynchronet:
      if (options.user_dat) {
        return write_host_records<kSynchronetRecordLength>(options, false,
                                                           encode_synchronet_record);
      }
      return write_host_records<kSynchronetLineLength>(options, false, encode_synchronet_line);
    case HostKind::kWwiv:
      return write_host_records<kWwivRecordLength>(options, true, encode_wwiv_record);
    case HostKind::kEnigma:
      return write_enigma_file(options);
    case HostKind::kNative:
      break;
  }
  return write_users_file(options);
}

}  // namespace marvol::tools
