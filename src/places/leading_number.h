#pragma once

#include <string_view>

namespace marvol::survey {

// The value of a text by the leading-number rule, used for the telephone field of a user record
// and for the excluded value of the configuration:
//
// - Leading blanks, tabs and line feeds are skipped. If the next character is "&", the text is in
//   the whole-number notation below; otherwise it is a decimal number.
// - Decimal: blanks, tabs, line feeds and carriage returns are ignored wherever they stand. An
//   optional sign, then digits with at most one point (before, between or after the digits),
//   then an optional exponent: "E" or "D" in either case, an optional sign and digits (the
//   letter alone is an exponent of 0). A sign after the digits ends the number. Without a digit
//   before the exponent the value is 0. The value is the number so written, correctly rounded
//   to double precision; one too large in magnitude for a double is a failure, one too small
//   gives 0 with its sign.
// - Whole-number notation, with nothing ignored inside it: "&H" and hexadecimal digits, "&O"
//   and octal digits, or "&" directly followed by octal digits (letters in either case). A
//   result up to 65535 is read as a 16-bit two's-complement number (&HFFFF is -1), a larger one
//   as a 32-bit two's-complement number (&HFFFFFFFF is -1).
// - After the number (blanks, tabs, line feeds and carriage returns skipped) a "%" demands that
//   the number was written as a whole number (a digit, no point, no exponent) from -32768 to
//   32767, and a "&" the same from -2147483648 to 2147483647; otherwise the text is a failure.
//   Any other character has no effect. A whole-number notation value is whole by its writing,
//   so only its range is checked.
//
// Choices where the rule leaves room:
// - A whole-number notation without a valid digit after its prefix is 0; this covers a sign
//   after the prefix ("&H-1F" is 0). Digits worth more than 32 bits (leading zeros aside) are a
//   failure, like a decimal value too large for a double.
// - An exponent letter followed by a sign and no digit is an exponent of 0; the sign belongs to
//   the exponent, so "5E-%" fails the "%" check as a number written with an exponent.
// - A carriage return is skipped before a decimal number but, being no leading blank, does not
//   lead into the whole-number notation: "\r&H10" is a decimal text without digits, and its "&"
//   then fails the suffix check.

// The result of the rule: the value, or the reason the text fails (a fixed text that names
// neither the file nor the field, for the caller to put in context). value is 0 on failure.
struct LeadingNumber {
  double value = 0.0;
  const char* failure = nullptr;
};

// Never throws for any text except on running out of memory.
LeadingNumber read_leading_number(std::string_view text);

// The same, throwing marvol::Failure with the bare reason on failure. For callers that have no
// file or record to name (tools, benchmarks, fuzzers).
double leading_number(std::string_view text);

}  // namespace marvol::survey
