#pragma once

// The names a location text can end in (regions, the two home countries, places abroad) and the
// way a text's words are folded into the key they are looked up by.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace marvol::survey {

enum class PlaceKind : unsigned char {
  kRegion,       // a US state, DC, a US territory, a Canadian province or territory
  kHomeCountry,  // the United States or Canada, set aside at the end of a text
  kAbroad,       // a country or state outside North America
  kNeither,      // a name that must not be read as its last word ("New England", "North America")
};

// When a name that is also an English word counts.
enum class WordGuard : unsigned char {
  kNone,
  kCode,  // only after a comma or with every letter typed in capitals ("OR", "IN")
  kWord,  // only after a comma or with a capital first letter ("Wash", "Mass")
};

struct PlaceName {
  std::string_view key;  // folded: lower case, no accents, words joined by one blank
  PlaceKind kind;
  std::string_view code;  // the postal code of a region, else empty
  WordGuard guard = WordGuard::kNone;
  // A text that is nothing but this name names no place ("Victoria": the state or the town in
  // British Columbia?). A region's name alone never names it.
  bool never_alone = false;
};

std::span<const PlaceName> place_names();
// The name whose key is exactly key, or nullptr.
const PlaceName* find_place_name(std::string_view key);
// Whether the word of key begins town names, so that a region's name right after it, with
// nothing before, is the town's ("Port Washington", "Mt. Washington", "Fort Saskatchewan").
bool begins_town_names(std::string_view key);

// The index of a code in postal_codes(), or -1.
int postal_code_index(std::string_view code);

// How a byte of a location text is read.
inline bool is_comma_byte(unsigned char c) { return c == ',' || c == '/' || c == ';' || c == '|'; }
inline bool is_blank_byte(unsigned char c) { return c <= ' ' || c == 0x7F || c == 0xFF; }
inline bool is_separator_byte(unsigned char c) {
  return is_blank_byte(c) || c == '.' || is_comma_byte(c);
}
// The byte as matching sees it: letters in lower case without accents, anything else as it is.
char fold_byte(unsigned char c);
bool is_upper_case_letter(unsigned char c);
bool is_letter(unsigned char c);

// One word of a text: its bytes as typed, and whether a comma stands between it and the word
// before (or the start of the text).
struct TextWord {
  std::string_view text;
  bool after_comma = false;
};

// The last words of a text, in text order; complete tells whether they are all its words.
struct TailWords {
  static constexpr std::size_t kMost = 8;
  std::array<TextWord, kMost> words{};
  std::size_t count = 0;
  bool complete = false;
};
TailWords tail_words(std::string_view text);

// The key of words: each folded, joined by one blank; single letters in a row ("D.C.",
// "P.E.I.") joined into one word. Longer than any name's key: empty.
class NameKey {
 public:
  static constexpr std::size_t kLongest = 32;
  explicit NameKey(std::span<const TextWord> words);
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, kLongest> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace marvol::survey
