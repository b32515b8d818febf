/*
 * Works out the four-column text of each number from 0 to 9999, filling digits from the right and
 * then blanks.
 */
#include "bulletin/four_columns.h"

namespace marvol::bulletin {
namespace {

constexpr FourColumnNumbers make_four_column_numbers() {
  FourColumnNumbers numbers{};
  for (std::uint32_t value = 0; value < 10000; ++value) {
    char* text = numbers.text[value];
    std::uint32_t rest = value;
    int column = 3;
    // The digit is written before the test, so 0 still gives "0".
    do {
      text[column--] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    while (column >= 0) text[column--] = ' ';
  }
  return numbers;
}

}  // namespace

constinit const FourColumnNumbers kFourColumnNumbers = make_four_column_numbers();

}  // namespace marvol::bulletin
