/*
 * Reduces typed names and telephone numbers to what a host's prompts would store, byte by byte,
 * with plain ASCII case rules that do not depend on the locale.
 */
#include "mystic_texts.h"

namespace marvol::tools {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string mystic_name_format(std::string_view text, MysticNameFormat format) {
  std::string kept(text);
  bool starts_word = true;
  for (char& c : kept) {
    switch (format) {
      case MysticNameFormat::kAsTyped:
        break;
      case MysticNameFormat::kUpper:
        c = upper(c);
        break;
      case MysticNameFormat::kLower:
        c = lower(c);
        break;
      case MysticNameFormat::kProper:
        c = starts_word ? upper(c) : lower(c);
        break;
    }
    // A comma does not start a word, so proper case turns "John's,NL" into "John's,nl".
    starts_word = c == ' ' || c == '.';
  }
  return kept;
}

std::string mystic_usa_phone(std::string_view typed) {
  std::string kept;
  std::size_t digits = 0;
  for (const char c : typed) {
    if (c < '0' || c > '9' || digits == 10) continue;
    // The dash waits for the digit that follows it, so "555" stays "555" with none at its end.
    if (digits == 3 || digits == 6) kept += '-';
    kept += c;
    ++digits;
  }
  return kept;
}

std::string mystic_free_phone(std::string_view typed) {
  std::string kept(typed.substr(0, 15));
  for (char& c : kept) c = upper(c);
  return kept;
}

}  // namespace marvol::tools
