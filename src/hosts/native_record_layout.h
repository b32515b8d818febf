#pragma once

#include <cstddef>

#include "places/place_text.h"

// Where the fields of a user record lie, for the survey that reads the host's users file and
// for make-users, which writes one.
namespace marvol::survey {

// The host's user record: 1024 bytes, of which these fields are read (numbers are two's
// complement, least significant byte first). No other byte is looked at.
inline constexpr std::size_t kUserRecordLength = 1024;
inline constexpr std::size_t kCityOffset = 220;  // 31 bytes, the town text ends at its first NUL
inline constexpr std::size_t kCityLength = 31;
static_assert(kCityLength == kLongestTown + 1, "a town is the city field up to its NUL");
inline constexpr std::size_t kTelephoneOffset = 324;  // 31 bytes, read by the leading-number rule
inline constexpr std::size_t kTelephoneLength = 31;
inline constexpr std::size_t kScreeningOffset = 408;      // 16-bit
inline constexpr std::size_t kUserCallsOffset = 410;      // 16-bit
inline constexpr std::size_t kUserUploadsOffset = 432;    // 32-bit
inline constexpr std::size_t kUserDownloadsOffset = 436;  // 32-bit
inline constexpr std::size_t kUserMessagesOffset = 448;   // 32-bit

}  // namespace marvol::survey
