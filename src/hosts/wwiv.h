#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/host.h"
#include "hosts/host_record.h"
#include "hosts/host_user.h"

// WWIV's users, "user.lst": packed little-endian records of 1024 bytes, record 0 not a user, so
// user n is at byte n x 1024. Texts are code page 437, each ended by a NUL within its field. A
// user whose inact byte has bit 0x01 (deleted) or 0x02 (inactive) is no caller; for him only
// that byte is read.
namespace marvol::survey {

inline constexpr const char* kWwivUsersName = "user.lst";
inline constexpr std::size_t kWwivRecordLength = 1024;

namespace wwiv {
inline constexpr std::size_t kNameOffset = 0, kNameLength = 31;  // written, not read
inline constexpr std::size_t kTelephoneOffset = 59, kTelephoneLength = 13;
inline constexpr std::size_t kCityOffset = 116, kCityLength = 31;
inline constexpr std::size_t kStateOffset = 147, kStateLength = 3;
inline constexpr std::size_t kCountryOffset = 150, kCountryLength = 4;
inline constexpr std::size_t kLastOnTextOffset = 174, kLastOnTextLength = 9;  // written, not read
inline constexpr std::size_t kInactOffset = 576;                              // u8
inline constexpr std::size_t kLevelOffset = 584;                              // u8, "sl"
inline constexpr std::size_t kPostsOffset = 694;                              // u16
inline constexpr std::size_t kUploadsOffset = 714;
inline constexpr std::size_t kDownloadsOffset = 716;
inline constexpr std::size_t kLogonsOffset = 720;
inline constexpr std::size_t kLastLogoffOffset = 796;  // u32, Unix time
inline constexpr unsigned char kDeleted = 0x01;
inline constexpr unsigned char kInactive = 0x02;
}  // namespace wwiv

// The user in a record of kWwivRecordLength bytes, into the whole of user.
void read_wwiv_record(const char* record, HostRecord& user);

// User user as a record of kWwivRecordLength bytes: texts in code page 437 at their offsets,
// each cut to leave its NUL, little-endian numbers, every other byte zero.
void encode_wwiv_record(const HostUser& user, char* record);

// WWIV's row of the host table.
extern const Host kWwivHost;

}  // namespace marvol::survey
