/*
 * Puts texts, numbers and times into the forms the hosts' files keep. The put functions write
 * straight into the caller's record, check no bounds and add no terminating NUL, so offset and
 * length must lie inside it. Both time texts are built on civil_time_of().
 */
#include "hosts/field_writers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace marvol::survey {

void put_text(char* record, std::size_t offset, std::size_t length, std::string_view text) {
  std::memcpy(record + offset, text.data(), std::min(length, text.size()));
}

void put_padded(char* record, std::size_t offset, std::size_t length, std::string_view text,
                char padding) {
  std::memset(record + offset, padding, length);
  put_text(record, offset, length, text);
}

void put_le(char* record, std::size_t offset, std::uint64_t value, std::size_t bytes) {
  // 0x1234 in two bytes becomes 34 12. Higher bytes that do not fit are dropped silently, so limit
  // the value first.
  for (std::size_t i = 0; i < bytes; ++i, value >>= 8) {
    record[offset + i] = static_cast<char>(value & 0xFF);
  }
}

std::uint64_t at_most(std::int64_t value, std::uint64_t top) {
  // Negative values are raised to 0 before the cast; cast first, -5 would turn huge and come out
  // as top.
  return std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0)), top);
}

std::string cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

std::string hexadecimal(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

CivilTime civil_time_of(std::int64_t unix_time) {
  using namespace std::chrono;
  const sys_seconds time{seconds(unix_time)};
  // floor, not truncation, keeps times before 1970 right: -1 falls on 1969-12-31 at 23:59:59.
  const auto day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  return {static_cast<int>(date.year()),
          static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()),
          static_cast<long>(clock.hours().count()),
          static_cast<long>(clock.minutes().count()),
          static_cast<long>(clock.seconds().count())};
}

std::string compact_utc_text(std::int64_t unix_time) {
  const CivilTime civil = civil_time_of(unix_time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02uT%02ld%02ld%02ldZ", civil.year, civil.month,
                civil.day, civil.hours, civil.minutes, civil.seconds);
  return text;
}

std::string iso_8601_text(std::int64_t unix_time, int offset, int milliseconds) {
  const CivilTime civil = civil_time_of(unix_time + std::int64_t{offset} * 60);
  // The sign is printed apart, so -90 gives "-01:30"; dividing the negative number would put a
  // second minus before the minutes.
  const int magnitude = offset < 0 ? -offset : offset;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03d%c%02d:%02d", civil.year,
                civil.month, civil.day, civil.hours, civil.minutes, civil.seconds, milliseconds,
                offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

}  // namespace marvol::survey
