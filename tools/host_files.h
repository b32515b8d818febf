#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "generator.h"
#include "host_users.h"
#include "options.h"

namespace marvol::tools {

inline constexpr std::size_t kSynchronetLineLength = 1000;   // user.tab
inline constexpr std::size_t kSynchronetRecordLength = 834;  // user.dat
inline constexpr std::size_t kWwivRecordLength = 1024;       // user.lst
// The longest location Synchronet keeps, and WWIV's longest city (its field keeps a NUL).
inline constexpr std::size_t kSynchronetLocationLength = 30;
inline constexpr std::size_t kWwivCityLength = 30;

// "YYYYMMDDThhmmssZ" in UTC of a Unix time, as Synchronet writes a last logon.
std::string compact_utc_text(std::int64_t unix_time);

// User user as a line of Synchronet's user.tab: its fields by position, separated by tabs, the
// rest of its 999 characters tabs, then a line feed. Texts in code page 437, the location cut
// to 30 characters.
void encode_synchronet_line(const HostUser& user, std::span<char, kSynchronetLineLength> line);

// User user as a record of Synchronet's user.dat: fields at their offsets, texts and numbers
// from the left, padded with byte 3.
void encode_synchronet_record(const HostUser& user,
                              std::span<char, kSynchronetRecordLength> record);

// User user as a record of WWIV's user.lst: NUL-ended texts and little-endian numbers at their
// offsets, every other byte zero.
void encode_wwiv_record(const HostUser& user, std::span<char, kWwivRecordLength> record);

// Writes the file of options.host (Synchronet's user.tab, or user.dat with options.user_dat;
// WWIV's user.lst) to options.output, as write_users_file() writes the native one.
GeneratedSummary write_host_file(const Options& options);

}  // namespace marvol::tools
