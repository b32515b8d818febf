#include "places/location_text.h"

#include <algorithm>

#include "places/place_names.h"

namespace marvol::survey {
namespace {

// The most words of any name ("united states of america").
constexpr std::size_t kMostNameWords = 4;

// Whether a name matched by words counts, by its guard. after_comma: the words are the whole
// of their comma part, with a comma before it.
bool guard_allows(const PlaceName& name, std::span<const TextWord> words, bool after_comma) {
  if (name.guard == WordGuard::kNone || after_comma) return true;
  if (name.guard == WordGuard::kWord) {
    return is_upper_case_letter(words.front().start[0]);
  }
  for (const TextWord& word : words) {
    for (const char c : word.text()) {
      if (is_letter(c) && !is_upper_case_letter(c)) return false;
    }
  }
  return true;
}

bool same_outcome(const PlaceName& a, const PlaceName& b) {
  return a.kind == b.kind && a.code == b.code;
}

struct EndMatch {
  const PlaceName* name = nullptr;
  std::size_t first_word = 0;  // index in the tail of the first word it took
  // A cut word that begins the names of places abroad in more than one country names none.
  bool one_country = true;
  // A home country read from a cut word that could also begin a region's name ("United S":
  // the United States or its Virgin Islands): it counts only where the words before name a
  // region.
  bool needs_region = false;
};

// The name the words of tail before end end in: the last comma part, else its last one to four
// words, longest first. cut_short: the last word may be the start of a longer one, and counts
// only when every name it could begin has the same outcome.
EndMatch match_end_words(const TailWords& tail, std::size_t end, bool cut_short) {
  std::size_t part_start = end;
  const std::span<const TextWord> all = tail.words();
  while (part_start > 0 && !all[part_start - 1].after_comma) --part_start;
  if (part_start > 0) --part_start;
  const bool part_known = part_start > 0 || all[0].after_comma || tail.complete;
  const std::size_t most = std::min(kMostNameWords, end - part_start);
  for (std::size_t count = most; count >= 1; --count) {
    const std::size_t first = end - count;
    const std::span<const TextWord> words = all.subspan(first, count);
    const bool after_comma = count == end - part_start && part_known && all[first].after_comma;
    const bool alone = first == 0 && tail.complete;
    const NameKey key(words);
    if (key.view().empty()) continue;
    // A name that is there but does not count ends the search: the shorter ones are its own
    // last words ("West Virginia" alone is no town in Virginia).
    const auto counts = [&](const PlaceName& name) {
      return guard_allows(name, words, after_comma) &&
             !(alone && (name.kind == PlaceKind::kRegion || name.never_alone));
    };
    if (!cut_short) {
      const PlaceName* name = find_place_name(key.view());
      if (name == nullptr) continue;
      return counts(*name) ? EndMatch{name, first} : EndMatch{};
    }
    const PlaceName* found = nullptr;
    const PlaceName* home = nullptr;
    bool one_outcome = true;
    bool one_country = true;
    bool home_or_region = true;
    for (const PlaceName& name : place_names()) {
      if (!name.key.starts_with(key.view())) continue;
      if (!counts(name)) return {};
      if (found == nullptr) found = &name;
      one_outcome = one_outcome && same_outcome(*found, name);
      one_country = one_country && found->country == name.country;
      if (name.kind == PlaceKind::kHomeCountry) home = &name;
      home_or_region = home_or_region &&
                       (name.kind == PlaceKind::kHomeCountry || name.kind == PlaceKind::kRegion);
    }
    if (found == nullptr) continue;
    if (one_outcome) return {found, first, one_country};
    // A home country's whole name is set aside whatever the width: "..., MI, United States"
    // is no cut "United States Virgin Islands".
    const PlaceName* whole = find_place_name(key.view());
    if (whole != nullptr && whole->kind == PlaceKind::kHomeCountry) return {whole, first};
    if (home != nullptr && home_or_region) return {home, first, true, true};
    return {};
  }
  return {};
}

// A region's name after nothing but a word that begins town names is the end of the town's
// name: "Port Washington", but "Rocky Mount NC".
EndMatch match_end(const TailWords& tail, std::size_t end, bool cut_short) {
  const EndMatch match = match_end_words(tail, end, cut_short);
  const std::span<const TextWord> all = tail.words();
  if (match.name == nullptr || match.name->kind != PlaceKind::kRegion || match.first_word == 0 ||
      all[match.first_word].after_comma) {
    return match;
  }
  const std::size_t before = match.first_word - 1;
  if (!all[before].after_comma && !(before == 0 && tail.complete)) return match;
  const NameKey key(all.subspan(before, 1));
  return begins_town_names(key.view()) ? EndMatch{} : match;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank_byte(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank_byte(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view trim_town(std::string_view text) {
  while (!text.empty() && (is_blank_byte(text.back()) || is_comma_byte(text.back()))) {
    text.remove_suffix(1);
  }
  return trim_blanks(text);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_plain_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text without the signs after its last letter or digit ("Austin, TX!").
std::string_view without_trailing_signs(std::string_view text) {
  while (!text.empty() && !is_letter(text.back()) && !is_digit(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Where the words of tail before end stop without the last ones that hold no letter or digit of
// the plain alphabet: an emoji ("?" once in code page 437, or its UTF-8 bytes) or a sign names
// nothing ("Phoenix, AZ \xF0\x9F\x8C\xB5").
std::size_t before_signs(const TailWords& tail, std::size_t end) {
  const std::span<const TextWord> all = tail.words();
  while (end > 0 && std::none_of(all[end - 1].start, all[end - 1].start + all[end - 1].size,
                                 [](char c) { return is_plain_letter(c) || is_digit(c); })) {
    --end;
  }
  return end;
}

// Whether text follows pattern, where "9" stands for a digit and "A" for a letter of the plain
// alphabet in either case; or, cut, begins it (at least `least` bytes of it).
bool follows(std::string_view text, std::string_view pattern, bool cut, std::size_t least) {
  if (text.size() > pattern.size() ||
      (text.size() < pattern.size() && !(cut && text.size() >= least))) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ok = pattern[i] == '9'   ? is_digit(c)
                    : pattern[i] == 'A' ? is_plain_letter(c)
                                        : c == pattern[i];
    if (!ok) return false;
  }
  return true;
}

// Where the words of tail before end stop when a US ZIP code ("78701", "78701-1234") or a
// Canadian postal code ("B3H 1A1", "B3H1A1", "B3H") ends them, else end. cut: the last word
// may be the start of one ("787", "B3H 1").
std::size_t before_postal_code(const TailWords& tail, std::size_t end, bool cut) {
  const std::span<const TextWord> all = tail.words();
  if (end >= 2 && !all[end - 1].after_comma && follows(all[end - 2].text(), "A9A", false, 3) &&
      follows(all[end - 1].text(), "9A9", cut, 1)) {
    return end - 2;
  }
  if (end == 0) return end;
  const std::string_view last = all[end - 1].text();
  if (follows(last, "99999", cut, 1) || follows(last, "99999-9999", cut, 6) ||
      follows(last, "999999999", cut, 6) || follows(last, "A9A9A9", cut, 2) ||
      follows(last, "A9A", false, 3)) {
    return end - 1;
  }
  return end;
}

// Where the words of tail before end stop without what may follow a region: signs and a postal
// code.
std::size_t before_additions(const TailWords& tail, std::size_t end, bool cut) {
  const std::size_t words = before_signs(tail, end);
  if (words == 0) return words;
  // Every postal code ends in a digit, or in a cut one's case holds one.
  const TextWord& last = tail.words()[words - 1];
  if (std::none_of(last.start, last.start + last.size, is_digit)) return words;
  const std::size_t before_code = before_postal_code(tail, words, cut && words == end);
  return before_code == words ? words : before_signs(tail, before_code);
}

}  // namespace

LocationReading read_location(std::string_view text, std::size_t field_width) {
  const LocationReading whole{trim_blanks(text), {}, false, {}};
  const std::string_view words = without_trailing_signs(text);
  const TailWords tail = tail_words(words);
  if (tail.count == 0) return whole;
  // Only a word that ends the text may have been cut by the field.
  bool cut_short = field_width > 0 && text.size() >= field_width && words.size() == text.size();
  std::size_t end = before_additions(tail, tail.count, cut_short);
  cut_short = cut_short && end == tail.count;
  if (end == 0) return whole;
  EndMatch match = match_end(tail, end, cut_short);
  if (match.name != nullptr && match.name->kind == PlaceKind::kHomeCountry) {
    const bool needs_region = match.needs_region;
    end = before_additions(tail, match.first_word, false);
    match = end == 0 ? EndMatch{} : match_end(tail, end, false);
    if (needs_region && (match.name == nullptr || match.name->kind != PlaceKind::kRegion)) {
      return whole;
    }
  }
  if (match.name == nullptr) return whole;
  switch (match.name->kind) {
    case PlaceKind::kRegion: {
      const char* first = tail.words()[match.first_word].start;
      const auto before = static_cast<std::size_t>(first - text.data());
      return {trim_town(text.substr(0, before)), match.name->code, false, {}};
    }
    case PlaceKind::kAbroad:
      return {whole.town, {}, true, match.one_country ? match.name->country : std::string_view()};
    case PlaceKind::kHomeCountry:
    case PlaceKind::kNeither:
      break;
  }
  return whole;
}

}  // namespace marvol::survey
