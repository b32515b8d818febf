/*
 * Builds the fixed-length binary image of a user: the record is zeroed, then texts and
 * little-endian numbers are written over the zeros at their offsets.
 */
#include "user_record.h"

#include <algorithm>
#include <cstring>

namespace marvol::tools {
namespace {

void put_text(std::span<char, kUserRecordLength> record, std::size_t offset, std::string_view text,
              std::size_t room) {
  // Adds no NUL or padding; a shorter text ends at the zeros already in the record.
  std::memcpy(record.data() + offset, text.data(), std::min(text.size(), room));
}

void put_le(std::span<char, kUserRecordLength> record, std::size_t offset, std::uint32_t bits,
            std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    // With width 2, 300 (0x012C) is stored as 2C 01.
    record[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFFU);
  }
}

}  // namespace

void encode_user_record(const UserRecord& user, std::span<char, kUserRecordLength> record) {
  std::memset(record.data(), 0, record.size());
  put_text(record, kCityOffset, user.city, kCityLength - 1);
  // Unlike the city, a telephone that fills its field has no NUL within it.
  put_text(record, kTelephoneOffset, user.telephone, kTelephoneLength);
  put_le(record, kScreeningOffset, static_cast<std::uint16_t>(user.screening), 2);
  put_le(record, kUserCallsOffset, static_cast<std::uint16_t>(user.calls), 2);
  put_le(record, kUserUploadsOffset, static_cast<std::uint32_t>(user.uploads), 4);
  put_le(record, kUserDownloadsOffset, static_cast<std::uint32_t>(user.downloads), 4);
  put_le(record, kUserMessagesOffset, static_cast<std::uint32_t>(user.messages), 4);
}

}  // namespace marvol::tools
