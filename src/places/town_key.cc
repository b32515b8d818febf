#include "places/town_key.h"

#include "places/place_names.h"

namespace marvol::survey {
namespace {

bool is_word_byte(char c) { return is_letter(c) || (c >= '0' && c <= '9'); }

bool is_apostrophe(char c) { return c == '\'' || c == '`'; }

}  // namespace

std::size_t town_key(std::string_view town, char* out) {
  std::size_t length = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < town.size(); ++i) {
    const char c = town[i];
    if (is_word_byte(c)) {
      // A blank between words takes the place of at least one byte that was no word's.
      if (!in_word && length != 0) out[length++] = ' ';
      out[length++] = fold_byte(c);
      in_word = true;
    } else if (!(in_word && is_apostrophe(c) && i + 1 < town.size() && is_word_byte(town[i + 1]))) {
      in_word = false;
    }
  }
  return length;
}

std::string town_key(std::string_view town) {
  std::string key(town.size(), '\0');
  key.resize(town_key(town, key.data()));
  return key;
}

}  // namespace marvol::survey
