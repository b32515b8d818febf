#pragma once

// What every host's line or record gives the survey, checked whatever its bytes, for the fuzz
// targets of the host readers: the reading rules come from the input's first bytes, and a
// record taken apart into one that held another user gives what a fresh one does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "escaped_text.h"
#include "hosts/host_record.h"
#include "hosts/user_rules.h"
#include "hosts/user_source.h"
#include "places/place_text.h"
#include "places/postal_regions.h"

namespace marvol::fuzz {

// The input of a host reader's target: the reading rules, then the host's bytes.
//   byte 0       bit 0: --since (its oldest call in bytes 2 to 5); bit 1: the current area-code
//                table instead of the 1996 one; bits 2 to 7: what the reader's target chooses
//   byte 1       configuration line 4's value, compared with a security level
//   bytes 2-5    the oldest call allowed, seconds since 1970, little-endian, signed
//   the rest     the line, record or file
struct HostInput {
  survey::ReadingRules rules;
  std::uint8_t choice = 0;  // bits 2 to 7 of byte 0
  std::string_view bytes;
};

inline HostInput host_input(const std::uint8_t* data, std::size_t size) {
  HostInput input;
  const auto at = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };
  const std::uint8_t flags = at(0);
  input.choice = static_cast<std::uint8_t>(flags >> 2);
  input.rules.excluded_value = at(1);
  std::uint32_t oldest = 0;
  for (std::size_t i = 0; i < 4; ++i) oldest |= std::uint32_t{at(2 + i)} << (8 * i);
  if (flags & 1) input.rules.oldest_call = static_cast<std::int32_t>(oldest);
  input.rules.area_codes =
      (flags & 2) ? survey::AreaCodeTable::kCurrent : survey::AreaCodeTable::k1996;
  const std::size_t header = size < 6 ? size : 6;
  input.bytes = std::string_view(reinterpret_cast<const char*>(data) + header, size - header);
  return input;
}

[[noreturn]] inline void host_check_failed(const char* target, const char* what,
                                           std::string_view bytes) {
  // The input is in the fuzzer's artifact; its start is enough to tell one report from another.
  constexpr std::size_t kShown = 1200;
  std::fprintf(stderr, "%s: %s; the bytes: \"", target, what);
  print_escaped(bytes.substr(0, kShown));
  std::fputs(bytes.size() > kShown ? "\"...\n" : "\"\n", stderr);
  std::abort();
}

inline bool lies_within(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

inline bool same_text(std::string_view a, std::string_view b) {
  return a.data() == b.data() && a.size() == b.size();
}

inline bool same_record(const survey::HostRecord& a, const survey::HostRecord& b) {
  return a.failure == b.failure && a.caller == b.caller && a.has_level == b.has_level &&
         a.level == b.level && same_text(a.location, b.location) && same_text(a.city, b.city) &&
         same_text(a.state, b.state) && same_text(a.country, b.country) &&
         same_text(a.telephone, b.telephone) && a.calls == b.calls && a.messages == b.messages &&
         a.uploads == b.uploads && a.downloads == b.downloads && a.last_call == b.last_call;
}

inline bool same_user(const survey::SourceUser& a, const survey::SourceUser& b) {
  return a.status == b.status && a.failure == b.failure && a.warnings[0] == b.warnings[0] &&
         a.warnings[1] == b.warnings[1] && a.warning_detail == b.warning_detail &&
         a.region_known == b.region_known && same_text(a.town, b.town) &&
         same_text(a.region, b.region) &&
         // Bit for bit, so that a NaN equals itself and 0 differs from -0.
         // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): those bits are what is compared
         std::memcmp(&a.area_code, &b.area_code, sizeof a.area_code) == 0 && a.calls == b.calls &&
         a.messages == b.messages && a.uploads == b.uploads && a.downloads == b.downloads;
}

// A record and a user that held someone else, to take a reader's output in place.
inline survey::HostRecord earlier_record() {
  static constexpr std::string_view kEarlier = "Earlier Town, TX";
  return survey::HostRecord{.caller = true,
                            .has_level = true,
                            .level = 77,
                            .location = kEarlier,
                            .city = kEarlier.substr(0, 7),
                            .state = kEarlier.substr(14),
                            .country = kEarlier.substr(5, 3),
                            .telephone = kEarlier.substr(1, 3),
                            .calls = 11,
                            .messages = 12,
                            .uploads = 13,
                            .downloads = 14,
                            .last_call = 15};
}

inline survey::SourceUser earlier_user() {
  static constexpr std::string_view kEarlier = "Earlier Town";
  return survey::SourceUser{.status = survey::SourceUser::Status::kCounted,
                            .region_known = true,
                            .area_code = 919.f,
                            .warnings = {"an earlier user's %s", "an earlier user's city"},
                            .warning_detail = "telephone",
                            .town = kEarlier,
                            .region = kEarlier.substr(8),
                            .calls = 1,
                            .messages = 2,
                            .uploads = 3,
                            .downloads = 4};
}

// Takes the user of record, which a reader made of bytes (whose texts it points into: the
// host's own bytes or, for a host of UTF-8 texts, their code page 437 form), as the survey
// does, and checks what comes out.
inline void check_host_user(const char* target, const survey::HostRecord& record,
                            std::string_view texts, std::string_view bytes,
                            const survey::ReadingRules& rules, const survey::TextWidths& widths) {
  using Status = survey::SourceUser::Status;
  if (record.failure == nullptr && record.caller) {
    for (const std::string_view text :
         {record.location, record.city, record.state, record.country, record.telephone}) {
      if (!lies_within(text, texts)) host_check_failed(target, "a field outside the record", bytes);
    }
  }
  const survey::PostalRegions& regions = survey::postal_regions(rules.area_codes);
  survey::SourceUser user;
  survey::take_host_user(record, rules, regions, widths, user);
  survey::SourceUser reused = earlier_user();
  survey::take_host_user(record, rules, regions, widths, reused);
  if (!same_user(user, reused)) {
    host_check_failed(target, "a user taken in place of another keeps some of him", bytes);
  }
  if (record.failure != nullptr) {
    if (user.status != Status::kFailed || user.failure != record.failure) {
      host_check_failed(target, "a record that cannot be read gave a user", bytes);
    }
    return;
  }
  if (!record.caller) {
    if (user.status != Status::kNoCaller) host_check_failed(target, "no caller counted", bytes);
    return;
  }
  if (user.status == Status::kFailed && user.failure == nullptr) {
    host_check_failed(target, "a failed user without a reason", bytes);
  }
  if (user.status != Status::kCounted) return;
  if (user.town.size() > survey::kLongestTown || user.town.find('\0') != std::string_view::npos ||
      !lies_within(user.town, texts)) {
    host_check_failed(target, "a town a tally record cannot keep, or not from the record", bytes);
  }
  if (!user.region_known && !user.region.empty()) {
    host_check_failed(target, "a region beside an area code", bytes);
  }
  // A place named without a region of the table carries the mark the tally takes off again.
  if (!user.region.empty() && user.region != survey::kNamedNoRegion &&
      regions.postal_code(user.region).empty()) {
    host_check_failed(target, "a region that is no row of the table", bytes);
  }
  if (user.calls != record.calls || user.messages != record.messages ||
      user.uploads != record.uploads || user.downloads != record.downloads) {
    host_check_failed(target, "figures other than the record's", bytes);
  }
  if (record.has_level && static_cast<double>(record.level) == rules.excluded_value) {
    host_check_failed(target, "a screened user counted", bytes);
  }
  if (rules.oldest_call && record.last_call < *rules.oldest_call) {
    host_check_failed(target, "a user older than --since allows counted", bytes);
  }
}

}  // namespace marvol::fuzz
