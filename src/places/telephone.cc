#include "places/telephone.h"

#include <cstddef>

namespace marvol::survey {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A byte read past between the digits of a number.
bool is_number_separator(char c) {
  return c == ' ' || c == '\t' || c == '.' || c == '-' || c == '/' || c == '(' || c == ')';
}

// The text after its leading blanks.
std::string_view after_blanks(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return text.substr(at);
}

}  // namespace

bool telephone_abroad(std::string_view text) {
  text = after_blanks(text);
  if (text.empty() || text.front() != '+') return false;
  text = after_blanks(text.substr(1));
  // Every country code beginning with 1 is "+1", North America.
  return !text.empty() && is_digit(text.front()) && text.front() != '1';
}

TelephoneReading read_telephone(std::string_view text, std::size_t field_width) {
  if (telephone_abroad(text)) return {.abroad = true};
  const bool may_be_cut = field_width > 0 && text.size() >= field_width;
  text = after_blanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // The first digits, how many there are up to the number's end, and whether that end is the
  // text's.
  char digits[11];
  std::size_t count = 0;
  bool to_the_end = true;
  for (const char c : text) {
    if (is_digit(c)) {
      if (count < sizeof digits) digits[count] = c;
      ++count;
    } else if (!is_number_separator(c)) {
      to_the_end = false;
      break;
    }
  }
  // No area code begins with 1: a leading 1 is the trunk prefix.
  const std::size_t first = count > 0 && digits[0] == '1' ? 1 : 0;
  const std::size_t national = count - first;
  const bool cut = may_be_cut && to_the_end && national >= 3 && national < 10;
  if (national != 10 && !cut) return {};
  return {.area_code = (digits[first] - '0') * 100 + (digits[first + 1] - '0') * 10 +
                       (digits[first + 2] - '0')};
}

}  // namespace marvol::survey
