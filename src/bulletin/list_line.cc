#include "bulletin/list_line.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "bulletin/four_columns.h"
#include "platform/byte_words.h"
#include "platform/failure.h"

namespace marvol::bulletin {
namespace {

// The longest place text a tally record can give: its two fields' texts and the ", ".
constexpr std::size_t kLongestPlaceText =
    survey::kTownFieldLength - 1 + 2 + survey::kRegionFieldLength - 1;

// A caller's town is shown, never obeyed: a control byte would split the list files or reach
// other callers' terminals, and "@" would start a display code ("@X..", "@CLS@") where the host
// takes it so.
char shown_town_byte(char byte, AtSigns at_signs) {
  const auto code = static_cast<unsigned char>(byte);
  const bool at_sign = byte == '@' && at_signs == AtSigns::kShownAsQuestionMarks;
  return code < 32 || code == 127 || at_sign ? '?' : byte;
}

// Whether any of the length bytes at text is one shown_town_byte() changes, eight at a step.
bool holds_shown_otherwise(const char* text, std::size_t length, AtSigns at_signs) {
  const bool at_signs_shown = at_signs == AtSigns::kShownAsQuestionMarks;
  for (std::size_t at = 0; at < length; at += 8) {
    // Past the end of the text the word is filled with a byte shown as it is.
    char piece[8] = {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'};
    std::memcpy(piece, text + at, std::min<std::size_t>(8, length - at));
    const std::uint64_t word = platform::word_at(piece);
    if ((platform::some_byte_below_32(word) | platform::bytes_equal_to(word, 127) |
         (at_signs_shown ? platform::bytes_equal_to(word, '@') : 0)) != 0) {
      return true;
    }
  }
  return false;
}

void append_number_field(std::string& line, std::int64_t count, bool wide, const char* count_name,
                         std::string_view file_name, std::uint64_t record_number) {
  const std::string digits = wide ? five_column_count(count) : std::to_string(count);
  if (digits.size() > kNumberFieldWidth) {
    throw Failure(record_reason(file_name, record_number) + count_name + " count " + digits +
                  " does not fit the five columns of a list line");
  }
  line.append(kNumberFieldWidth - digits.size(), ' ');
  line.append(digits);
}

// A count from 0 to 32767 as its right-aligned number field at out.
// A count from 0 to 99999 in its five columns.
void put_number_field(char* out, std::uint32_t value) {
  if (value < 10000) {
    out[0] = ' ';
    std::memcpy(out + 1, four_columns(value), 4);
  } else {
    const std::uint32_t ten_thousands = value / 10000;
    out[0] = static_cast<char>('0' + ten_thousands);
    put_four_digits(out + 1, value - ten_thousands * 10000);
  }
}

// The counts of record in the order of a list line (users, calls, messages, uploads,
// downloads), when each is one the line shows as it is, with no short form and no sign: 0 to
// 32767 in a 16-bit record, 0 to 99999 in a wide one.
bool plain_counts(const char* record, std::uint32_t (&counts)[5]) {
  // Where each count of the line lies among the record's: users, calls, downloads, uploads,
  // messages.
  static constexpr std::size_t kRecordOrder[5] = {0, 1, 4, 3, 2};
  if (survey::is_wide_tally_record(record)) {
    for (std::size_t i = 0; i < 5; ++i) {
      const std::int64_t count = survey::read_int64_le(record + survey::kWideCountsOffset +
                                                       kRecordOrder[i] * survey::kWideCountLength);
      if (count < 0 || count > 99999) return false;
      counts[i] = static_cast<std::uint32_t>(count);
    }
    return true;
  }
  static constexpr std::size_t kOffsets[5] = {survey::kUsersOffset, survey::kCallsOffset,
                                              survey::kMessagesOffset, survey::kUploadsOffset,
                                              survey::kDownloadsOffset};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::int16_t count = survey::read_int16_le(record + kOffsets[i]);
    if (count < 0) return false;
    counts[i] = static_cast<std::uint32_t>(count);
  }
  return true;
}

// The offset of the first NUL among the length bytes at field, or length if there is none.
// Eight bytes are looked at a step; a step may read up to seven bytes past the field, which the
// callers' fields have within their record.
std::size_t first_nul(const char* field, std::size_t length) {
  for (std::size_t at = 0; at < length; at += 8) {
    const std::uint64_t found = platform::bytes_equal_to(platform::word_at(field + at), 0);
    if (found != 0) return std::min(at + platform::first_marked_byte(found), length);
  }
  return length;
}

}  // namespace

std::string five_column_count(std::int64_t count) {
  if (count >= -9999 && count <= 99999) return std::to_string(count);
  const bool negative = count < 0;
  const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(count)
                                           : static_cast<std::uint64_t>(count);
  const std::uint64_t most_shown = negative ? 999 : 9999;
  // 2^63 is below 10^19, so a count in "E" has a single digit.
  std::uint64_t unit = 1000;
  std::size_t letter = 0;
  while (magnitude / unit > most_shown) {
    unit *= 1000;
    ++letter;
  }
  std::string text;
  if (negative) text.push_back('-');
  text.append(std::to_string(magnitude / unit));
  text.push_back("kMGTPE"[letter]);
  return text;
}

std::string list_line(const survey::TallyRecord& record, std::string_view file_name,
                      std::uint64_t record_number, AtSigns at_signs) {
  const survey::TallyCounts& counts = record.counts;
  std::string numbers;
  numbers.reserve(kOrderingTextLength);
  const std::pair<std::int64_t, const char*> fields[] = {{counts.users, "users"},
                                                         {counts.calls, "calls"},
                                                         {counts.messages, "messages"},
                                                         {counts.uploads, "uploads"},
                                                         {counts.downloads, "downloads"}};
  for (const auto& [count, name] : fields) {
    if (!numbers.empty()) numbers.push_back(' ');
    append_number_field(numbers, count, record.wide, name, file_name, record_number);
  }

  std::string line;
  line.reserve(kListLineLength + kLongestPlaceText);
  for (const char byte : record.town) line.push_back(shown_town_byte(byte, at_signs));
  line.append(", ");
  line.append(record.region);
  // Cut to its columns, or filled with blanks up to them.
  line.resize(kTextPartLength, ' ');
  line.append(numbers);
  return line;
}

std::string cut_short_line_reason(std::string_view file_name, std::uint64_t n) {
  return std::string(file_name) + " line " + std::to_string(n) +
         ": cut short at the end of the file";
}

bool write_usual_list_line(std::span<const char, survey::kTallyRecordLength> record, char* out,
                           AtSigns at_signs) {
  const char* bytes = record.data();
  std::uint32_t counts[5];  // in the order of the line
  if (!plain_counts(bytes, counts)) return false;
  const char* town = bytes + survey::kTownFieldOffset;
  const char* region = bytes + survey::kRegionFieldOffset;
  const std::size_t town_length = first_nul(town, survey::kTownFieldLength);
  if (town_length == survey::kTownFieldLength) return false;
  if (holds_shown_otherwise(town, town_length, at_signs)) return false;
  const std::size_t region_length = first_nul(region, survey::kRegionFieldLength);
  if (region_length == survey::kRegionFieldLength) return false;
  const std::size_t place_end = town_length + 2 + region_length;
  if (place_end > kTextPartLength) return false;

  // Whole fields are copied, each over what lies past the text before it, and blanks over what
  // lies past both: fixed-size steps instead of ones as long as each text.
  static constexpr char kBlanks[kTextPartLength + 1] = "                                ";
  std::memcpy(out, town, kTextPartLength);
  out[town_length] = ',';
  out[town_length + 1] = ' ';
  std::memcpy(out + town_length + 2, region, kTextPartLength);
  std::memcpy(out + place_end, kBlanks, kTextPartLength);
  char* numbers = out + kOrderingTextOffset;
  for (std::size_t i = 0; i < 5; ++i) {
    put_number_field(numbers + i * (kNumberFieldWidth + 1), counts[i]);
    if (i < 4) numbers[i * (kNumberFieldWidth + 1) + kNumberFieldWidth] = ' ';
  }
  out[kListLineLength] = '\r';
  out[kListLineLength + 1] = '\n';
  return true;
}

}  // namespace marvol::bulletin
