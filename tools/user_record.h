#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace marvol::tools {

inline constexpr std::size_t kUserRecordLength = 1024;
inline constexpr std::size_t kCityOffset = 220;
inline constexpr std::size_t kTelephoneOffset = 324;
inline constexpr std::size_t kTextFieldLength = 31;
inline constexpr std::size_t kScreeningOffset = 408;
inline constexpr std::size_t kCallsOffset = 410;
inline constexpr std::size_t kUploadsOffset = 432;
inline constexpr std::size_t kDownloadsOffset = 436;
inline constexpr std::size_t kMessagesOffset = 448;

struct UserRecord {
  std::string_view city;       // at most 30 bytes: the field keeps its ending NUL
  std::string_view telephone;  // at most 31 bytes
  std::int16_t screening = 0;
  std::int16_t calls = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int32_t messages = 0;
};

// Writes user into record: the fields at their offsets, least significant byte first, every
// other byte zero. Texts longer than their field are cut to fit.
void encode_user_record(const UserRecord& user, std::span<char, kUserRecordLength> record);

}  // namespace marvol::tools
