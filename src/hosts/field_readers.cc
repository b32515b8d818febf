/*
 * Turns fields of text or packed bits into numbers, string views and Unix times, giving nothing
 * for input that breaks a field's form or range. The date readers share one path: each cuts out
 * its parts, by digits_at() or by shifting bits, and hands them to unix_time_of(), which checks
 * the ranges and counts the days. The text readers return views into the caller's bytes, which
 * must outlive them.
 */
#include "hosts/field_readers.h"

#include <limits>

namespace marvol::survey {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number written by exactly count digits at text[at...], or nothing.
std::optional<int> digits_at(std::string_view text, std::size_t at, std::size_t count) {
  // A text that ends too early is refused here, before any byte is read.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!is_digit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, counting eras of 400
// years (146097 days) so that no table of months is needed.
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  // Years are counted from March, so that a leap day falls at the end of its year; January and
  // February belong to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division truncates towards zero, so negative years are moved down first: year -1 gives era -1,
  // not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April, 1, gives
  // 31.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 is the count for 1970-01-01 itself: year 1969 is era 4, year 369 of it, day 306, so
  // 584388 + 135080.
  return era * 146097 + day_of_era - 719468;
}

// The month must be 1 to 12, as it indexes the table.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::int64_t> decimal_field(std::string_view text) {
  std::int64_t value = 0;
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
    const int digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined. After 922337203685477580 a 7
    // still fits and an 8 does not.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint64_t> hexadecimal_field(std::string_view text) {
  // Sixteen digits fill the 64 bits; longer texts are refused even if they begin with zeros.
  if (text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    unsigned digit = 0;
    if (is_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    value = value << 4 | digit;
  }
  return value;
}

std::string_view text_before(std::string_view field, char terminator) {
  // Without a terminator find() gives npos, which substr() takes as everything.
  return field.substr(0, field.find(terminator));
}

std::optional<std::int64_t> unix_time_of(int year, int month, int day, int hour, int minute,
                                         int second) {
  // The month is checked before days_in_month() uses it. Second 60, a leap second, is accepted and
  // equals the first second of the next minute.
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month) || hour > 23 ||
      minute > 59 || second > 60 || hour < 0 || minute < 0 || second < 0) {
    return std::nullopt;
  }
  return days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::optional<std::int64_t> compact_utc_time(std::string_view text) {
  // The length is checked first, so that position 8 exists. "20240229T1200Z" has 14 characters,
  // and its seconds count as 0.
  if ((text.size() != 14 && text.size() != 16) || text[8] != 'T' || text.back() != 'Z') {
    return std::nullopt;
  }
  const auto year = digits_at(text, 0, 4);
  const auto month = digits_at(text, 4, 2);
  const auto day = digits_at(text, 6, 2);
  const auto hour = digits_at(text, 9, 2);
  const auto minute = digits_at(text, 11, 2);
  const auto second = text.size() == 16 ? digits_at(text, 13, 2) : std::optional<int>(0);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return unix_time_of(*year, *month, *day, *hour, *minute, *second);
}

PascalString pascal_string(const char* field, std::size_t capacity) {
  // Read as unsigned, or a length above 127 could turn negative. The field must have capacity + 1
  // readable bytes.
  const auto length = static_cast<unsigned char>(field[0]);
  if (length > capacity) return {std::string_view(field + 1, capacity), true};
  return {std::string_view(field + 1, length), false};
}

std::optional<std::int64_t> dos_date_time(std::uint32_t packed) {
  const auto bits = [packed](unsigned from, unsigned count) {
    return static_cast<int>((packed >> from) & ((1u << count) - 1));
  };
  const int second = 2 * bits(0, 5);
  // Five bits of 2-second steps reach 62, and unix_time_of() would let 60 through, so it is
  // stopped here.
  if (second > 59) return std::nullopt;
  // 0x585D63C5 gives year 44, month 2, day 29, hour 12, minute 30 and step 5: 2024-02-29 12:30:10.
  return unix_time_of(1980 + bits(25, 7), bits(21, 4), bits(16, 5), bits(11, 5), bits(5, 6),
                      second);
}

std::optional<std::int64_t> iso_8601_time(std::string_view text) {
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto year = digits_at(text, 0, 4);
  const auto month = digits_at(text, 5, 2);
  const auto day = digits_at(text, 8, 2);
  const auto hour = digits_at(text, 11, 2);
  const auto minute = digits_at(text, 14, 2);
  const auto second = digits_at(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  std::size_t at = 19;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    ++at;
    const std::size_t digits_from = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    // A fraction needs at least one digit; its value is dropped, leaving whole seconds.
    if (at == digits_from) return std::nullopt;
  }
  std::int64_t offset = 0;
  // A text with no zone leaves this empty and is refused below, as its instant would be unknown.
  const std::string_view zone = text.substr(at);
  if (zone == "Z") {
  } else if ((zone.size() == 6 && zone[3] == ':') || zone.size() == 5) {
    if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
    const auto hours = digits_at(zone, 1, 2);
    // The minutes are the last two characters with or without the colon; "+12:3" fails here on its
    // colon.
    const auto minutes = digits_at(zone, zone.size() - 2, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    // "-06:00" gives -21600, and subtracting that below moves the time six hours later.
    offset = (*hours * 3600 + *minutes * 60) * (zone[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const auto local = unix_time_of(*year, *month, *day, *hour, *minute, *second);
  if (!local) return std::nullopt;
  return *local - offset;  // 18:25-06:00 is 00:25 UTC the next day
}

}  // namespace marvol::survey
