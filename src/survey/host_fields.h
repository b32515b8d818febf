#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Small readers for the fields of other hosts' users files: numbers and flag words written as
// text, texts ended by a terminator, dates.
namespace marvol::survey {

// Decimal digits only; an empty text is 0. Nothing for any other byte or a value past 2^63 - 1.
std::optional<std::int64_t> decimal_field(std::string_view text);

// Hexadecimal digits in either case, at most 16; an empty text is 0.
std::optional<std::uint64_t> hexadecimal_field(std::string_view text);

// The bytes of a field before the first of its terminator bytes (or all of them).
std::string_view text_before(std::string_view field, char terminator);

// Seconds since 1970-01-01 00:00 UTC of a date and time of the proleptic Gregorian calendar;
// nothing for a field out of its range (month 13, 31 February, hour 24, ...).
std::optional<std::int64_t> unix_time_of(int year, int month, int day, int hour, int minute,
                                         int second);

// "YYYYMMDDThhmmZ" or "YYYYMMDDThhmmssZ" in UTC. Nothing for any other text.
std::optional<std::int64_t> compact_utc_time(std::string_view text);

// ISO 8601 "YYYY-MM-DDThh:mm:ss", optional fraction, then "Z" or an offset "+hh:mm" / "-hh:mm"
// (or "+hhmm"); a blank may stand for the "T". Nothing for any other text.
std::optional<std::int64_t> iso_8601_time(std::string_view text);

}  // namespace marvol::survey
