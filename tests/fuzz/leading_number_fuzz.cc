// Fuzzes the leading-number rule: survey::read_leading_number against a second reading that
// gathers the characters of the number and hands them to the C library's strtod, plus the
// properties any text has: no throw, a finite value, 0 on failure, and leading_number() throwing
// exactly when read_leading_number() reports a failure, with the same value otherwise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "escaped_text.h"
#include "places/leading_number.h"
#include "platform/failure.h"

namespace {

// Each input is read twice, and the two readings must agree on failure and on value. plain_reading
// skips leading blanks and picks a notation by the character it then meets: an ampersand leads to
// octal or hexadecimal digits, anything else to a decimal number. Both notations finish in
// suffix_fails, which can still turn a number already read into a failure. Expected carries the
// outcome, with 0 as the value of a failure. The first broken property or disagreement prints the
// text and aborts.
struct Expected {
  bool fails = false;
  double value = 0.0;
};

bool ignored_in_decimal(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  // Letters get 10 to 15 whatever the base and are turned away here, so in octal both "8" and "a"
  // give -1 and end the digits.
  return value < base ? value : -1;
}

// The suffix check after the number: "%" wants a whole number of 16 bits, "&" one of 32 bits.
bool suffix_fails(std::string_view text, std::size_t at, bool whole, double value) {
  while (at < text.size() && ignored_in_decimal(text[at])) ++at;
  if (at == text.size()) return false;
  // The range is checked on the signed value: "&HFFFF%" passes as -1, while "32768%" fails.
  if (text[at] == '%') return !whole || value < -32768 || value > 32767;
  if (text[at] == '&') return !whole || value < -2147483648.0 || value > 2147483647.0;
  return false;
}

Expected whole_number_notation(std::string_view text, std::size_t at) {
  ++at;  // the "&"
  int base = 8;
  if (at < text.size() && (text[at] == 'H' || text[at] == 'h')) {
    base = 16;
    ++at;
  } else if (at < text.size() && (text[at] == 'O' || text[at] == 'o')) {
    ++at;
  }
  std::uint64_t result = 0;
  const std::size_t first_digit = at;
  for (; at < text.size() && digit_value(text[at], base) >= 0; ++at) {
    result = result * static_cast<std::uint64_t>(base) +
             static_cast<std::uint64_t>(digit_value(text[at], base));
    // Checked after each digit, so result is below 2^32 before the next multiplication and the
    // 64-bit sum cannot wrap, however many digits follow.
    if (result > 0xFFFFFFFFu) return {true, 0.0};
  }
  double value = 0;
  if (result <= 0xFFFF) {
    // Up to 16 bits, bit 15 is the sign: "&H8000" is -32768, but "&H10000" takes the other branch
    // and is 65536.
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(result));
  } else {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
  }
  // Without a digit the value is 0, but it was not written as a whole number.
  if (suffix_fails(text, at, at > first_digit, value)) return {true, 0.0};
  return {false, value};
}

Expected decimal_notation(std::string_view text, std::size_t at) {
  auto skip = [&] {
    while (at < text.size() && ignored_in_decimal(text[at])) ++at;
  };
  std::string number;  // the characters of the number, for strtod
  skip();
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number += text[at++];
  bool digit = false;
  bool point = false;
  // Blanks between digits are skipped and kept out of number, since strtod would stop at one: "1
  // 2.5" reads as 12.5.
  for (skip(); at < text.size(); skip()) {
    if (is_digit(text[at])) {
      digit = true;
    } else if (text[at] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += text[at++];
  }
  bool exponent = false;
  if (at < text.size() &&
      (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
    // The letter alone sets this: "5E" is still 5, but "5E%" fails because the number no longer
    // counts as whole.
    exponent = true;
    ++at;
    std::string exponent_digits;
    skip();
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponent_digits += text[at++];
    bool any = false;
    for (skip(); at < text.size() && is_digit(text[at]); skip()) {
      exponent_digits += text[at++];
      any = true;
    }
    // strtod knows no D exponent, so either letter becomes "e": "1D+05" is handed over as "1e+05".
    if (any) number += "e" + exponent_digits;
  }
  double value = 0.0;
  if (digit) {
    value = std::strtod(number.c_str(), nullptr);
    // Only overflow fails, as in "1E999"; a number too small for a double is kept as what strtod
    // returns.
    if (std::isinf(value)) return {true, 0.0};
  }
  if (suffix_fails(text, at, digit && !point && !exponent, value)) return {true, 0.0};
  return {false, value};
}

Expected plain_reading(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  // A carriage return is not skipped above, so "\r&H10" goes to decimal_notation, finds no digit
  // before the "&" and fails.
  if (at < text.size() && text[at] == '&') return whole_number_notation(text, at);
  return decimal_notation(text, at);
}

[[noreturn]] void fail(const char* what, std::string_view text, double got, double expected) {
  std::fprintf(stderr, "leading_number_fuzz: %s: got %.17g, expected %.17g for \"", what, got,
               expected);
  marvol::fuzz::print_escaped(text);
  std::fputs("\"\n", stderr);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const marvol::survey::LeadingNumber number = marvol::survey::read_leading_number(text);
  const bool failed = number.failure != nullptr;
  if (!std::isfinite(number.value)) fail("value not finite", text, number.value, 0);
  if (failed && number.value != 0.0) fail("failure with a value", text, number.value, 0);

  std::optional<double> thrown_or_value;
  try {
    thrown_or_value = marvol::survey::leading_number(text);
  } catch (const marvol::Failure&) {
  }
  // Equal flags mean disagreement: a failure reported yet a value returned, or neither.
  if (failed == thrown_or_value.has_value()) fail("throwing disagrees", text, number.value, 0);
  if (thrown_or_value && *thrown_or_value != number.value) {
    fail("leading_number disagrees", text, *thrown_or_value, number.value);
  }

  const Expected expected = plain_reading(text);
  if (expected.fails != failed) {
    fail(failed ? "fails, plain reading does not" : "plain reading fails, it does not", text,
         number.value, expected.value);
  }
  // The comparison is exact, without tolerance, though -0.0 and 0.0 count as equal.
  if (!failed && number.value != expected.value) {
    fail("value differs from plain reading", text, number.value, expected.value);
  }
  return 0;
}
