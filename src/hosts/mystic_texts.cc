/*
 * Rewrites typed text one character at a time, by a case format or as a telephone number. Case
 * changes go through two helpers that test ranges themselves and ignore the locale, so bytes of
 * 0x80 and up pass unchanged.
 */
#include "hosts/mystic_texts.h"

namespace marvol::survey {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string mystic_name_format(std::string_view text, NameFormat format) {
  std::string kept(text);
  bool starts_word = true;
  for (char& c : kept) {
    switch (format) {
      case NameFormat::kAsTyped:
        break;
      case NameFormat::kUpper:
        c = upper(c);
        break;
      case NameFormat::kLower:
        c = lower(c);
        break;
      case NameFormat::kProper:
        c = starts_word ? upper(c) : lower(c);
        break;
    }
    // A comma starts no word, so `a,nl` becomes `A,nl`.
    starts_word = c == ' ' || c == '.';
  }
  return kept;
}

std::string mystic_telephone(std::string_view typed, bool usa_phone) {
  if (!usa_phone) {
    std::string kept(typed.substr(0, 15));
    for (char& c : kept) c = upper(c);
    return kept;
  }
  std::string kept;
  std::size_t digits = 0;
  for (const char c : typed) {
    if (c < '0' || c > '9' || digits == 10) continue;
    // Added only once a fourth or seventh digit arrives, so `555` gets no trailing dash.
    if (digits == 3 || digits == 6) kept += '-';
    kept += c;
    ++digits;
  }
  return kept;
}

}  // namespace marvol::survey
