/*
 * Turns the bytes of a tally record into texts and numbers, and numbers back into bytes. The
 * integers are put together byte by byte, so the result does not depend on the byte order of the
 * machine.
 */
#include "survey/tally_record.h"

#include <cstring>

#include "platform/failure.h"

namespace marvol::survey {
namespace {

std::string field_text(const char* field, std::size_t length, std::string_view file_name,
                       std::uint64_t record_number, const char* field_name) {
  // The text ends at the first NUL and what follows it in the field is ignored. A 33-byte town
  // field thus holds at most 32 bytes of text.
  const void* end = std::memchr(field, 0, length);
  if (end == nullptr) {
    throw Failure(record_reason(file_name, record_number) + field_name +
                  " field has no NUL end (not written by marvol)");
  }
  return std::string(field, static_cast<const char*>(end));
}

}  // namespace

std::int16_t read_int16_le(const char* bytes) {
  // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended into the
  // high bits. The bytes FE FF give 0xFFFE, which is -2.
  const auto low = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]));
  const auto high = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[1]));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

std::int32_t read_int32_le(const char* bytes) {
  std::uint32_t bits = 0;
  // Starts at the most significant byte, the last one, and shifts it up as the lower ones follow.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  return static_cast<std::int32_t>(bits);
}

void write_int16_le(char* bytes, std::int16_t value) {
  // Shifting the unsigned bits avoids a sign-extending shift of a negative value.
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[0] = static_cast<char>(bits & 0xFF);
  bytes[1] = static_cast<char>(bits >> 8);
}

TallyRecord decode_tally_record(std::span<const char, kTallyRecordLength> record,
                                std::string_view file_name, std::uint64_t record_number) {
  const char* bytes = record.data();
  TallyRecord decoded;
  decoded.town =
      field_text(bytes + kTownFieldOffset, kTownFieldLength, file_name, record_number, "town");
  decoded.region = field_text(bytes + kRegionFieldOffset, kRegionFieldLength, file_name,
                              record_number, "region");
  decoded.counts.users = read_int16_le(bytes + kUsersOffset);
  decoded.counts.calls = read_int16_le(bytes + kCallsOffset);
  decoded.counts.downloads = read_int16_le(bytes + kDownloadsOffset);
  decoded.counts.uploads = read_int16_le(bytes + kUploadsOffset);
  decoded.counts.messages = read_int16_le(bytes + kMessagesOffset);
  return decoded;
}

}  // namespace marvol::survey
