#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "hosts/native_record_layout.h"

namespace marvol::tools {

using survey::kCityLength;
using survey::kCityOffset;
using survey::kScreeningOffset;
using survey::kTelephoneLength;
using survey::kTelephoneOffset;
using survey::kUserCallsOffset;
using survey::kUserDownloadsOffset;
using survey::kUserMessagesOffset;
using survey::kUserRecordLength;
using survey::kUserUploadsOffset;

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
