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

}  // namespace marvol::bulletin
