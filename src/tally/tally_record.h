#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "places/place_text.h"
#include "platform/little_endian.h"

namespace marvol::survey {

// The 128-byte record of the tally file "CITY.DAT": the town text NUL-padded to 33 bytes, the
// region text NUL-padded to 41 bytes, five signed 16-bit counts (least significant byte first)
// in the order users, calls, downloads, uploads, messages, then 44 reserved bytes.
inline constexpr std::size_t kTallyRecordLength = 128;
inline constexpr std::size_t kTownFieldOffset = 0;
inline constexpr std::size_t kTownFieldLength = 33;
inline constexpr std::size_t kRegionFieldOffset = 33;
inline constexpr std::size_t kRegionFieldLength = 41;
// Each field keeps at least one NUL after the longest text, so a text never fills its field.
static_assert(kTownFieldLength > kLongestTown && kRegionFieldLength > kLongestRegion);
inline constexpr std::size_t kUsersOffset = 74;
inline constexpr std::size_t kCallsOffset = 76;
inline constexpr std::size_t kDownloadsOffset = 78;
inline constexpr std::size_t kUploadsOffset = 80;
inline constexpr std::size_t kMessagesOffset = 82;

// The wide record, for sums past 16 bits: the same length, texts and places, and the five counts
// again as signed 64-bit numbers (least significant byte first, the same order) from byte 84,
// the whole sums; the 16-bit fields hold each count cut to -32768..32767, and bytes 124 to 127
// hold "WIDE". Bytes 124 to 127 of a 16-bit record are zero, so each record says which it is.
inline constexpr std::size_t kWideCountsOffset = 84;
inline constexpr std::size_t kWideCountLength = 8;
inline constexpr std::size_t kWideMarkOffset = 124;
inline constexpr std::string_view kWideMark = "WIDE";
static_assert(kWideCountsOffset + 5 * kWideCountLength == kWideMarkOffset);
static_assert(kWideMarkOffset + kWideMark.size() == kTallyRecordLength);

// How the town texts of a tally file are written: in code page 437 (the native host, Synchronet,
// WWIV), or in the UTF-8 the board holds them in (ENiGMA½), which the exports keep; whatever
// shows a town or reads it by the location rule takes it in code page 437 (cp437_town()).
enum class TallyText { kCp437, kUtf8 };

// A town text of a tally file written as text says, in code page 437.
std::string cp437_town(std::string_view town, TallyText text);

// Which record the tally writes: 16-bit counts that a sum past -32768..32767 stops, or wide ones.
enum class CountWidth { kSixteenBits, kWide };

struct TallyCounts {
  std::int64_t users = 0;
  std::int64_t calls = 0;
  std::int64_t downloads = 0;
  std::int64_t uploads = 0;
  std::int64_t messages = 0;
};

struct TallyRecord {
  std::string town;
  std::string region;
  TallyCounts counts;
  bool wide = false;  // taken from a wide record
};

using platform::read_int16_le;
using platform::read_int32_le;
using platform::read_int64_le;
using platform::write_int16_le;

// Whether the 128 bytes at record are a wide record.
bool is_wide_tally_record(const char* record);
// Writes the counts of a wide record (users, calls, downloads, uploads, messages) and its mark
// into the 128 bytes at record; the texts are left as they are.
void write_wide_counts(char* record, const std::int64_t (&counts)[5]);

// Decodes a whole record. A town or region field without its ending NUL is a failure naming
// the file and record number: such a record was not written by the tally step.
TallyRecord decode_tally_record(std::span<const char, kTallyRecordLength> record,
                                std::string_view file_name, std::uint64_t record_number);

}  // namespace marvol::survey
