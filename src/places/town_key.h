#pragma once

// The key by which the spellings of one town are found: the same town typed in another letter
// case, with or without its accents, with other blanks or punctuation around its words
// ("Gulfport, MS" and "GULFPORT MS"; "Montr\x82al" and "Montreal"; "St. John's" and "St Johns").

#include <cstddef>
#include <string>
#include <string_view>

namespace marvol::survey {

// The words of town (code page 437) folded as the location rule folds them (lower case, no
// accents), joined by one blank. A word is a run of letters and digits; an apostrophe inside one
// is dropped ("John's" is "johns"), and every other byte parts words. Empty for a text with no
// letter or digit.
std::string town_key(std::string_view town);
// The same written at out, which must have room for town.size() bytes (a key is never longer
// than its text); returns its length.
std::size_t town_key(std::string_view town, char* out);

}  // namespace marvol::survey
