#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace marvol::survey {

// The 128-byte record of the tally file "CITY.DAT": the town text NUL-padded to 33 bytes, the
// region text NUL-padded to 41 bytes, five signed 16-bit counts (least significant byte first)
// in the order users, calls, downloads, uploads, messages, then 44 reserved bytes.
inline constexpr std::size_t kTallyRecordLength = 128;
inline constexpr std::size_t kTownFieldOffset = 0;
inline constexpr std::size_t kTownFieldLength = 33;
inline constexpr std::size_t kRegionFieldOffset = 33;
inline constexpr std::size_t kRegionFieldLength = 41;
inline constexpr std::size_t kUsersOffset = 74;
inline constexpr std::size_t kCallsOffset = 76;
inline constexpr std::size_t kDownloadsOffset = 78;
inline constexpr std::size_t kUploadsOffset = 80;
inline constexpr std::size_t kMessagesOffset = 82;

struct TallyCounts {
  std::int16_t users = 0;
  std::int16_t calls = 0;
  std::int16_t downloads = 0;
  std::int16_t uploads = 0;
  std::int16_t messages = 0;
};

struct TallyRecord {
  std::string town;
  std::string region;
  TallyCounts counts;
};

std::int16_t read_int16_le(const char* bytes);
std::int32_t read_int32_le(const char* bytes);
void write_int16_le(char* bytes, std::int16_t value);

// Decodes a whole record. A town or region field without its ending NUL is a failure naming
// the file and record number: such a record was not written by the tally step.
TallyRecord decode_tally_record(std::span<const char, kTallyRecordLength> record,
                                std::string_view file_name, std::uint64_t record_number);

}  // namespace marvol::survey
