/*
 * Tells from the length and the first bytes of a users file whether another host wrote it.
 * other_hosts_file tries three tests in turn and gives the label and host name of the first that
 * matches, or nothing. Each test begins with the file's length, which must be a multiple of that
 * host's record length, and then looks for marks in the head: tabs and a line feed, padding bytes,
 * or NUL-ended texts in fixed fields.
 */
#include "hosts/other_hosts_file.h"

#include <algorithm>

#include "hosts/synchronet.h"
#include "hosts/wwiv.h"

namespace marvol::survey {
namespace {

// Plain comparisons do not depend on the locale, and a negative char is simply no digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::size_t count_of(std::string_view bytes, char byte) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), byte));
}

bool is_synchronet_tab(std::string_view head, std::uint64_t length) {
  constexpr std::size_t kLine = 1000;
  // length is the whole file's and head only its start, so both are checked before head is
  // indexed.
  if (length < kLine || length % kLine != 0 || head.size() < kLine) return false;
  if (head[kLine - 1] != '\n' || count_of(head.substr(0, kLine - 1), '\t') < 40) return false;
  std::size_t digits = 0;
  while (digits < head.size() && is_digit(head[digits])) ++digits;
  // The tabs counted in the first 999 bytes stop the run of digits before the head ends, so
  // head[digits] exists.
  return digits > 0 && head[digits] == '\t';
}

bool is_synchronet_dat(std::string_view head, std::uint64_t length) {
  using namespace synchronet_dat;
  if (length < kSynchronetRecordLength || length % kSynchronetRecordLength != 0 ||
      head.size() < kSynchronetRecordLength) {
    return false;
  }
  if (count_of(head.substr(0, kSynchronetRecordLength), kPadding) < 300) return false;
  const std::string_view misc = head.substr(kMiscOffset, kMiscLength);
  const std::size_t digits = static_cast<std::size_t>(
      std::find_if_not(misc.begin(), misc.end(), is_hex_digit) - misc.begin());
  // "1F" and six padding bytes pass, and so do eight digits with no padding; a field of padding
  // alone does not.
  return digits > 0 && misc.find_first_not_of(kPadding, digits) == std::string_view::npos;
}

// The text of a field ended by a NUL within it, all printable; nothing otherwise.
std::optional<std::string_view> ended_text(std::string_view record, std::size_t offset,
                                           std::size_t length) {
  const std::string_view field = record.substr(offset, length);
  const std::size_t end = field.find('\0');
  // A field that starts with NUL gives an empty text, which is not the same as nothing: callers
  // test for the two separately.
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view text = field.substr(0, end);
  for (const char c : text) {
    // Without the cast, bytes from 128 up would be negative where char is signed and be refused as
    // control characters.
    if (static_cast<unsigned char>(c) < 32 || c == 127) return std::nullopt;
  }
  return text;
}

// True of an empty text, which lets a country be left blank.
bool all_letters(std::string_view text) { return std::all_of(text.begin(), text.end(), is_letter); }

// Checks the shape and not the calendar, so "99/99/99" passes.
bool is_date_text(std::string_view text) {
  return text.size() == 8 && text[2] == '/' && text[5] == '/' && is_digit(text[0]) &&
         is_digit(text[1]) && is_digit(text[3]) && is_digit(text[4]) && is_digit(text[6]) &&
         is_digit(text[7]);
}

bool is_wwiv_user_lst(std::string_view head, std::uint64_t length) {
  using namespace wwiv;
  if (length < 2 * kWwivRecordLength || length % kWwivRecordLength != 0) return false;
  bool dated = false;
  bool any = false;
  // Starts at 1 because record 0 is not a user's. A head of 9 * 1024 bytes holds records 1 to 8
  // exactly, and a record cut off by the head's end is not looked at.
  for (std::size_t n = 1; n <= 8 && (n + 1) * kWwivRecordLength <= head.size(); ++n) {
    const std::string_view record = head.substr(n * kWwivRecordLength, kWwivRecordLength);
    const std::string_view start = record.substr(0, 200);
    if (start.find_first_not_of('\0') == std::string_view::npos) continue;
    any = true;
    for (const auto& [offset, field_length] :
         {std::pair{kNameOffset, kNameLength}, std::pair{kTelephoneOffset, kTelephoneLength},
          std::pair{kCityOffset, kCityLength}}) {
      // One bad field in one record rules out the whole file, whereas a single dated record is
      // enough for the date.
      if (!ended_text(record, offset, field_length)) return false;
    }
    const auto state = ended_text(record, kStateOffset, kStateLength);
    const auto country = ended_text(record, kCountryOffset, kCountryLength);
    const auto last_on = ended_text(record, kLastOnTextOffset, kLastOnTextLength);
    if (!state || !(state->empty() || (state->size() == 2 && all_letters(*state)))) return false;
    if (!country || !all_letters(*country)) return false;
    if (!last_on || !(last_on->empty() || is_date_text(*last_on))) return false;
    dated = dated || !last_on->empty();
  }
  return any && dated;
}

}  // namespace

std::optional<OtherHostsFile> other_hosts_file(std::string_view head, std::uint64_t length) {
  if (is_synchronet_tab(head, length)) return OtherHostsFile{"a Synchronet user.tab", "synchronet"};
  if (is_synchronet_dat(head, length)) return OtherHostsFile{"a Synchronet user.dat", "synchronet"};
  if (is_wwiv_user_lst(head, length)) return OtherHostsFile{"a WWIV user.lst", "wwiv"};
  return std::nullopt;
}

}  // namespace marvol::survey
