#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/byte_words.h"
#include "platform/little_endian.h"

// The readers for the fields of the hosts' users files, one for each kind of field: numbers
// and flag words written as text, little-endian integers (platform/little_endian.h), texts
// ended by a terminator (NUL, ETX) or led by their length, dates and times.
namespace marvol::survey {

using platform::read_int16_le;
using platform::read_int32_le;
using platform::read_int64_le;
using platform::read_uint16_le;
using platform::read_uint32_le;

// Decimal digits only; an empty text is 0. Nothing for any other byte or a value past 2^63 - 1.
std::optional<std::int64_t> decimal_field(std::string_view text);

// decimal_field() of a text followed by readable bytes up to 8 from its start, into value;
// false for a text that is not a number. A number of up to 8 digits is read as one word, with
// no step for each digit. (Its figure: docs/performance.md, "Fast paths and their figures".)
inline bool decimal_in_word(std::string_view text, std::int64_t& value) {
  if (std::endian::native != std::endian::little || text.size() > 8) {
    const auto number = decimal_field(text);
    value = number.value_or(0);
    return number.has_value();
  }
  if (text.empty()) {
    value = 0;
    return true;
  }
  // The digits to the word's last bytes, '0's before them.
  const unsigned shift = 8 * static_cast<unsigned>(8 - text.size());
  constexpr std::uint64_t kZeros = 0x3030303030303030;
  const std::uint64_t word =
      platform::word_at(text.data()) << shift | (kZeros & ((std::uint64_t{1} << shift) - 1));
  // Each byte 0x30 to 0x39: its high half 3, and still 3 with 6 added.
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0;
  if (((word & kHighHalves) | ((word + 0x0606060606060606) & kHighHalves) >> 4) !=
      0x3333333333333333) {
    return false;
  }
  // Pairs of digits, then fours, then the eight, each step joining neighbours.
  std::uint64_t joined = (word & 0x0F0F0F0F0F0F0F0F) * (10 * 256 + 1) >> 8;
  joined = (joined & 0x00FF00FF00FF00FF) * (100 * 65536 + 1) >> 16;
  joined = (joined & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1) >> 32;
  value = static_cast<std::int64_t>(joined);
  return true;
}

// Hexadecimal digits in either case, at most 16; an empty text is 0.
std::optional<std::uint64_t> hexadecimal_field(std::string_view text);

// The bytes of a field before the first of its terminator bytes (or all of them).
std::string_view text_before(std::string_view field, char terminator);
// The same, or nothing when the field holds no terminator (a text that does not end within its
// field, which a host that ends every text never writes).
// Inline: a record's decoder takes several such fields, and a call for each cost a WWIV record
// a quarter of its time.
inline std::optional<std::string_view> ended_text(std::string_view field, char terminator) {
  const std::size_t end = field.find(terminator);
  if (end == std::string_view::npos) return std::nullopt;
  return field.substr(0, end);
}

// A little-endian integer of size bytes (1 to 8), its top bit a sign where is_signed.
inline std::int64_t integer_le(const char* bytes, std::size_t size, bool is_signed) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  if (is_signed && size < 8 && (value >> (8 * size - 1)) != 0)
    value |= ~std::uint64_t{0} << 8 * size;
  return static_cast<std::int64_t>(value);
}

// A Pascal string with room for capacity bytes: a length byte, then the text. The bytes past
// the length are what longer texts left there and are never read. A length past the room (a
// record written over) gives the whole room, with too_long set.
struct PascalString {
  std::string_view text;
  bool too_long = false;
};
PascalString pascal_string(const char* field, std::size_t capacity);

// Seconds since 1970-01-01 00:00 UTC of a date and time of the proleptic Gregorian calendar;
// nothing for a field out of its range (month 13, 31 February, hour 24, ...).
std::optional<std::int64_t> unix_time_of(int year, int month, int day, int hour, int minute,
                                         int second);

// "YYYYMMDDThhmmZ" or "YYYYMMDDThhmmssZ" in UTC. Nothing for any other text.
std::optional<std::int64_t> compact_utc_time(std::string_view text);

// A DOS packed date and time: the date in the high 16 bits (years from 1980 in 7 bits, month,
// day), the time in the low (hours, minutes, seconds in 2-second steps), as the seconds
// unix_time_of() gives for it: the clock time it holds taken as UTC (a host that stores its
// local time needs its offset applied). Nothing for a field out of its range (month 0, second
// 60, 30 February).
std::optional<std::int64_t> dos_date_time(std::uint32_t packed);

// ISO 8601 "YYYY-MM-DDThh:mm:ss", optional fraction, then "Z" or an offset "+hh:mm" / "-hh:mm"
// (or "+hhmm"); a blank may stand for the "T". Nothing for any other text.
std::optional<std::int64_t> iso_8601_time(std::string_view text);

}  // namespace marvol::survey
