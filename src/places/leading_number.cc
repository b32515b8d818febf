#include "places/leading_number.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "platform/failure.h"

namespace marvol::survey {
namespace {

constexpr const char* kTooLarge = "value too large for a double-precision number";
constexpr const char* kWiderThan32Bits = "\"&\" number wider than 32 bits";
constexpr const char* kNotInt16 = "number before \"%\" is not a whole number from -32768 to 32767";
constexpr const char* kNotInt32 =
    "number before \"&\" is not a whole number from -2147483648 to 2147483647";

// An exponent beyond this is as good as infinite for any text that fits in memory.
constexpr std::int64_t kExponentCap = 1'000'000'000;

bool is_ignored(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// How the number was written, for the check of a "%" or "&" after it.
struct Written {
  bool digit = false;
  bool point = false;
  bool exponent = false;
};

// The "%" and "&" check on the character at position (blanks etc. skipped).
const char* check_suffix(std::string_view text, std::size_t position, const Written& written,
                         double value) {
  while (position < text.size() && is_ignored(text[position])) ++position;
  if (position == text.size()) return nullptr;
  const bool whole = written.digit && !written.point && !written.exponent;
  if (text[position] == '%') {
    return whole && value >= -32768.0 && value <= 32767.0 ? nullptr : kNotInt16;
  }
  if (text[position] == '&') {
    return whole && value >= -2147483648.0 && value <= 2147483647.0 ? nullptr : kNotInt32;
  }
  return nullptr;
}

int digit_value(char c, unsigned base) {
  int value = -1;
  if (is_digit(c)) {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// "&H...", "&O..." or "&..." with position just past the "&".
LeadingNumber read_whole_number_notation(std::string_view text, std::size_t position) {
  unsigned base = 8;
  if (position < text.size() && (text[position] == 'H' || text[position] == 'h')) {
    base = 16;
    ++position;
  } else if (position < text.size() && (text[position] == 'O' || text[position] == 'o')) {
    ++position;
  }
  std::uint64_t result = 0;
  Written written;
  for (; position < text.size(); ++position) {
    const int digit = digit_value(text[position], base);
    if (digit < 0) break;
    written.digit = true;
    result = result * base + static_cast<unsigned>(digit);
    if (result > 0xFFFF'FFFFu) return {0.0, kWiderThan32Bits};
  }
  double value = 0.0;
  if (result <= 0xFFFFu) {
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(result));
  } else {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
  }
  if (const char* failure = check_suffix(text, position, written, value)) return {0.0, failure};
  return {value, nullptr};
}

// The common telephone field: up to 15 digits from the first byte, ended by a character that
// neither continues the number nor is looked at after it ("303-555-0100", "919/...", NUL).
// Returns false when the general reading is needed. (Its figure: docs/performance.md, "Fast
// paths and their figures".)
bool read_plain_digits(std::string_view text, double& value) {
  std::uint64_t integer = 0;
  std::size_t i = 0;
  for (; i < text.size() && i < 15 && is_digit(text[i]); ++i) {
    integer = integer * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (i == 0 || i == 15) return false;
  if (i < text.size()) {
    const char c = text[i];
    if (is_ignored(c) || c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == '%' ||
        c == '&') {
      return false;
    }
  }
  value = static_cast<double>(integer);
  return true;
}

}  // namespace

LeadingNumber read_leading_number(std::string_view text) {
  if (double value = 0.0; read_plain_digits(text, value)) return {value, nullptr};
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  if (i < size && text[i] == '&') return read_whole_number_notation(text, i + 1);

  const auto skip_ignored = [&] {
    while (i < size && is_ignored(text[i])) ++i;
  };
  skip_ignored();
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // Digits and one point. Up to 19 significant digits without point or exponent are summed
  // exactly in 64 bits: the common case of a telephone field, converted without any text.
  Written written;
  const std::size_t mantissa_begin = i;
  std::uint64_t integer = 0;
  int significant_digits = 0;
  for (;; ++i) {
    skip_ignored();
    if (i == size) break;
    const char c = text[i];
    if (is_digit(c)) {
      written.digit = true;
      if (significant_digits > 0 || c != '0') ++significant_digits;
      if (significant_digits <= 19) integer = integer * 10 + static_cast<unsigned>(c - '0');
    } else if (c == '.' && !written.point) {
      written.point = true;
    } else {
      break;
    }
  }
  const std::size_t mantissa_end = i;

  bool exponent_negative = false;
  std::int64_t exponent = 0;
  if (i < size && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    written.exponent = true;
    ++i;
    skip_ignored();
    if (i < size && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    for (;; ++i) {
      skip_ignored();
      if (i == size || !is_digit(text[i])) break;
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
    }
  }

  double value = 0.0;
  if (!written.digit) {
    value = 0.0;
  } else if (!written.point && !written.exponent && significant_digits <= 19) {
    // Conversion of a 64-bit integer rounds to nearest, as the decimal reading would.
    value = static_cast<double>(integer);
    if (negative) value = -value;
  } else {
    // The number as a plain decimal text, for a correctly rounded conversion.
    std::string decimal;
    decimal.reserve(mantissa_end - mantissa_begin + 16);
    if (negative) decimal += '-';
    decimal += '0';  // so that a leading or trailing point always has a digit beside it
    for (std::size_t k = mantissa_begin; k < mantissa_end; ++k) {
      if (!is_ignored(text[k])) decimal += text[k];
    }
    if (decimal.back() == '.') decimal += '0';
    decimal += 'e';
    if (exponent_negative) decimal += '-';
    decimal += std::to_string(exponent);
    const char* end = decimal.data() + decimal.size();
    const auto [stop, error] = std::from_chars(decimal.data(), end, value);
    if (error == std::errc::result_out_of_range) {
      // Too large or too small: the decimal exponent of the leading significant digit says which.
      std::int64_t order = exponent_negative ? -exponent : exponent;
      const std::size_t point = decimal.find('.');
      const std::size_t first = decimal.find_first_of("123456789");
      const std::size_t point_at = point == std::string::npos ? decimal.find('e') : point;
      order += static_cast<std::int64_t>(point_at) - static_cast<std::int64_t>(first) -
               (first < point_at ? 1 : 0);
      if (order > 0) return {0.0, kTooLarge};
      value = negative ? -0.0 : 0.0;
    } else if (error != std::errc() || stop != end) {
      return {0.0, kTooLarge};  // cannot happen: the text is a well-formed decimal number
    }
  }

  if (const char* failure = check_suffix(text, i, written, value)) return {0.0, failure};
  return {value, nullptr};
}

double leading_number(std::string_view text) {
  const LeadingNumber number = read_leading_number(text);
  if (number.failure != nullptr) throw Failure(number.failure);
  return number.value;
}

}  // namespace marvol::survey
