/*
 * Turns the 128 bytes of a tally record into a TallyRecord, and writes the counts part of a wide
 * record. Decoding takes the two texts first, failing on one without its NUL, then the 16-bit
 * counts, which the 64-bit ones replace if the mark is there. Writing fills both sets of counts,
 * so a reader of the 16-bit fields alone still gets the nearest value they can hold.
 */
#include "tally/tally_record.h"

#include <algorithm>
#include <cstring>

#include "platform/failure.h"
#include "platform/utf8_to_cp437.h"

namespace marvol::survey {
namespace {

std::string field_text(const char* field, std::size_t length, std::string_view file_name,
                       std::uint64_t record_number, const char* field_name) {
  // The search stops at the field's length, so a missing NUL is never looked for in the next
  // field.
  const void* end = std::memchr(field, 0, length);
  if (end == nullptr) {
    throw Failure(record_reason(file_name, record_number) + field_name +
                  " field has no NUL end (not written by marvol)");
  }
  return std::string(field, static_cast<const char*>(end));
}

}  // namespace

bool is_wide_tally_record(const char* record) {
  return std::memcmp(record + kWideMarkOffset, kWideMark.data(), kWideMark.size()) == 0;
}

void write_wide_counts(char* record, const std::int64_t (&counts)[5]) {
  constexpr std::size_t kOffsets[5] = {kUsersOffset, kCallsOffset, kDownloadsOffset, kUploadsOffset,
                                       kMessagesOffset};
  for (std::size_t i = 0; i < 5; ++i) {
    // Clamped before the cast, which would wrap: 40000 is stored as 32767, not as -25536.
    write_int16_le(record + kOffsets[i],
                   static_cast<std::int16_t>(std::clamp<std::int64_t>(counts[i], -32768, 32767)));
    // Unsigned, so that the bytes of a negative count come out in two's complement: -2 gives FE,
    // then seven FF.
    auto bits = static_cast<std::uint64_t>(counts[i]);
    char* wide = record + kWideCountsOffset + i * kWideCountLength;
    for (std::size_t b = 0; b < kWideCountLength; ++b, bits >>= 8) {
      wide[b] = static_cast<char>(bits & 0xFF);
    }
  }
  std::memcpy(record + kWideMarkOffset, kWideMark.data(), kWideMark.size());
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
  if (is_wide_tally_record(bytes)) {
    decoded.wide = true;
    // The same order as kOffsets in write_wide_counts(): downloads, index 2, are read from byte 84
    // + 2 * 8 = 100.
    std::int64_t* counts[5] = {&decoded.counts.users, &decoded.counts.calls,
                               &decoded.counts.downloads, &decoded.counts.uploads,
                               &decoded.counts.messages};
    for (std::size_t i = 0; i < 5; ++i) {
      *counts[i] = read_int64_le(bytes + kWideCountsOffset + i * kWideCountLength);
    }
  }
  return decoded;
}

std::string cp437_town(std::string_view town, TallyText text) {
  return text == TallyText::kUtf8 ? platform::utf8_to_cp437(town) : std::string(town);
}

}  // namespace marvol::survey
