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
  // The country a place abroad lies in, in English ("United Kingdom" for "England", "Australia"
  // for "NSW"); empty for a continent and for every other kind.
  std::string_view country = {};
};

std::span<const PlaceName> place_names();
// The name whose key is exactly key, or nullptr.
const PlaceName* find_place_name(std::string_view key);
// Whether the word of key begins town names, so that a region's name right after it, with
// nothing before, is the town's ("Port Washington", "Mt. Washington", "Fort Saskatchewan").
bool begins_town_names(std::string_view key);

// The index of a code in postal_codes(), or -1.
int postal_code_index(std::string_view code);

// How each byte of a location text is read, as bits of a table.
namespace byte_class {
inline constexpr unsigned char kBlank = 1;      // a blank: space, control bytes, 0xFF
inline constexpr unsigned char kComma = 2;      // ",", "/", ";", "|"
inline constexpr unsigned char kSeparator = 4;  // a blank, a comma or "."
inline constexpr unsigned char kLetter = 8;     // A-Z, a-z and code page 437's accented letters
inline constexpr unsigned char kUpperCase = 16;

// Code page 437's accented letters from 0x80: the letter without its accent, upper case for a
// capital; 0 for the signs from 0x9B to 0x9F.
inline constexpr char kAccented[] = "CueaaaaceeeiiiAAEaAooouuyOU\0\0\0\0\0aiounN";

struct Tables {
  std::array<unsigned char, 256> classes{};
  std::array<char, 256> folded{};
};

consteval Tables make_tables() {
  Tables tables;
  for (int c = 0; c < 256; ++c) {
    unsigned char bits = 0;
    char fold = static_cast<char>(c);
    const bool comma = c == ',' || c == '/' || c == ';' || c == '|';
    if (c <= ' ' || c == 0x7F || c == 0xFF) bits |= kBlank | kSeparator;
    if (comma) bits |= kComma | kSeparator;
    if (c == '.') bits |= kSeparator;
    char base = 0;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) base = static_cast<char>(c);
    if (c >= 0x80 && c - 0x80 < static_cast<int>(sizeof kAccented) - 1) base = kAccented[c - 0x80];
    if (base != 0) {
      bits |= kLetter;
      if (base >= 'A' && base <= 'Z') {
        bits |= kUpperCase;
        base = static_cast<char>(base - 'A' + 'a');
      }
      fold = base;
    }
    tables.classes[static_cast<std::size_t>(c)] = bits;
    tables.folded[static_cast<std::size_t>(c)] = fold;
  }
  return tables;
}
inline constexpr Tables kTables = make_tables();
}  // namespace byte_class

inline bool byte_is(char c, unsigned char bits) {
  return (byte_class::kTables.classes[static_cast<unsigned char>(c)] & bits) != 0;
}
inline bool is_blank_byte(char c) { return byte_is(c, byte_class::kBlank); }
inline bool is_comma_byte(char c) { return byte_is(c, byte_class::kComma); }
inline bool is_separator_byte(char c) { return byte_is(c, byte_class::kSeparator); }
inline bool is_letter(char c) { return byte_is(c, byte_class::kLetter); }
inline bool is_upper_case_letter(char c) { return byte_is(c, byte_class::kUpperCase); }
// The byte as matching sees it: letters in lower case without accents, anything else as it is.
inline char fold_byte(char c) { return byte_class::kTables.folded[static_cast<unsigned char>(c)]; }

// One word of a text, and whether a comma stands between it and the word before (or the start
// of the text). Trivial, so that a tail's words need not be cleared first.
struct TextWord {
  const char* start;
  std::size_t size;
  bool after_comma;
  std::string_view text() const { return {start, size}; }
};

// The last words of a text; complete tells whether they are all its words.
struct TailWords {
  // A postal code, a country of four words and a region of four after the town.
  static constexpr std::size_t kMost = 10;
  std::array<TextWord, kMost> slots;  // the words fill the last count slots, in text order
  std::size_t count = 0;
  bool complete = false;
  std::span<const TextWord> words() const { return std::span<const TextWord>(slots).last(count); }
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
  std::array<char, kLongest> bytes_;  // the first size_ hold the key
  std::size_t size_ = 0;
};

}  // namespace marvol::survey
