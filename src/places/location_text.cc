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
    bool one_country = true;
    for (const PlaceName& name : place_names()) {
      if (!name.key.starts_with(key.view())) continue;
      if (!counts(name) || (found != nullptr && !same_outcome(*found, name))) return {};
      one_country = one_country && (found == nullptr || found->country == name.country);
      found = &name;
    }
    if (found != nullptr) return {found, first, one_country};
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

}  // namespace

LocationReading read_location(std::string_view text, std::size_t field_width) {
  const LocationReading whole{trim_blanks(text), {}, false, {}};
  const TailWords tail = tail_words(text);
  if (tail.count == 0) return whole;
  const bool cut_short =
      field_width > 0 && text.size() >= field_width && !is_separator_byte(text.back());
  std::size_t end = tail.count;
  EndMatch match = match_end(tail, end, cut_short);
  if (match.name != nullptr && match.name->kind == PlaceKind::kHomeCountry) {
    end = match.first_word;
    match = end == 0 ? EndMatch{} : match_end(tail, end, false);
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
