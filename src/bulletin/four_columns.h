#pragma once

#include <cstdint>

namespace marvol::bulletin {

// The whole numbers 0 to 9999 as decimal text right-aligned in four columns with blanks in front
// ("   0", "  42", "9999"), built when the program is compiled.
struct FourColumnNumbers {
  char text[10000][4];
};
extern const FourColumnNumbers kFourColumnNumbers;

// The four characters of value, which must be below 10000.
inline const char* four_columns(std::uint32_t value) { return kFourColumnNumbers.text[value]; }

// The four digits of value, which must be below 10000, zeros in front ("0042"), at out.
inline void put_four_digits(char* out, std::uint32_t value) {
  // Setting bit 4 turns a blank (32) into "0" (48) and leaves a digit (48 to 57) as it is.
  const char* text = four_columns(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(text[i] | 0x10);
}

}  // namespace marvol::bulletin
