#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small writers for the fields of the hosts' files, the twins of the field readers: for the
// hosts' encoders, which make-users and the tests write files with.
namespace marvol::survey {

// The first length bytes of text at record + offset (all of text when it is shorter); the
// bytes after it are left as they are.
void put_text(char* record, std::size_t offset, std::size_t length, std::string_view text);
// The same, the rest of the field filled with padding.
void put_padded(char* record, std::size_t offset, std::size_t length, std::string_view text,
                char padding);
// value in bytes bytes, least significant first.
void put_le(char* record, std::size_t offset, std::uint64_t value, std::size_t bytes);

// A figure as a field holds it: below 0 as 0, above top as top, as the hosts' own counters stop.
std::uint64_t at_most(std::int64_t value, std::uint64_t top);
// The first length bytes of text.
std::string cut(std::string text, std::size_t length);
// Upper-case hexadecimal digits, no leading zeros ("0" for 0).
std::string hexadecimal(std::uint64_t value);

// The date and time of the proleptic Gregorian calendar in UTC of a Unix time.
struct CivilTime {
  int year;
  unsigned month, day;
  long hours, minutes, seconds;
};
CivilTime civil_time_of(std::int64_t unix_time);

// "YYYYMMDDThhmmssZ" in UTC of a Unix time, as Synchronet writes a last logon.
std::string compact_utc_text(std::int64_t unix_time);
// "2026-06-22T18:25:58.123-06:00": the local time, offset minutes from UTC, of a Unix time, as
// ENiGMA½ writes a last login.
std::string iso_8601_text(std::int64_t unix_time, int offset, int milliseconds);

}  // namespace marvol::survey
