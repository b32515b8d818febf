#pragma once

// Where a telephone number a caller typed into a host's free telephone field puts him: its
// North-American area code, or a country code of its own.
//
// - Blanks, ".", "-", "/" and parentheses between the digits are read past; the number ends at
//   any other byte ("416-555-0105 x12" is 416-555-0105).
// - "+" and a country code: "+1" is North America, the rest of the number read as below
//   ("+14165550105", "+1 604 555 0100"); any other ("+61 8 9555 0100", "+44 20 ...") is a
//   caller from abroad.
// - Ten digits, or eleven beginning with the trunk prefix 1, give the area code: the first three
//   after that 1 ("416.555.0105", "(416) 555-0105", "416 555 0105", "4165550105",
//   "1-416-555-0105").
// - A number that fills the host's field may have been cut there: from three digits on (after
//   the 1) it gives its area code too ("(416) 555-01" in a field of 12).
// - Anything else gives no area code: a local number of seven digits, a number cut short, a text.
//
// The native host's telephone field is read by the leading-number rule instead
// (places/leading_number.h), as its file has always been.

#include <cstddef>
#include <string_view>

namespace marvol::survey {

struct TelephoneReading {
  int area_code = 0;  // 0: none
  bool abroad = false;

  friend bool operator==(const TelephoneReading&, const TelephoneReading&) = default;
};

// Reads text by the rule above. field_width is the length of the host's field the text comes
// from (0: unknown): a text at least that long may be cut short. Allocates nothing.
TelephoneReading read_telephone(std::string_view text, std::size_t field_width = 0);

// Whether text is a number with a country code other than North America's: the check
// read_telephone() makes first, for a caller whose place is known otherwise.
bool telephone_abroad(std::string_view text);

}  // namespace marvol::survey
