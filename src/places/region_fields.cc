#include "places/region_fields.h"

#include "places/location_text.h"
#include "places/place_names.h"

namespace marvol::survey {
namespace {

// The name a whole field's words make, or nullptr.
const PlaceName* name_of_field(std::string_view text) {
  const TailWords words = tail_words(text);
  if (words.count == 0 || !words.complete) return nullptr;
  const NameKey key(words.words());
  return key.view().empty() ? nullptr : find_place_name(key.view());
}

}  // namespace

std::string_view region_of_state_field(std::string_view state) {
  // The usual field, a postal code as the host upper-cases it, without the words' reading
  // (BM_WwivRecordTaken 23.7 ns instead of 35.0 ns).
  if (const int index = postal_code_index(state); index >= 0) {
    return postal_codes()[static_cast<std::size_t>(index)];
  }
  const PlaceName* name = name_of_field(state);
  if (name != nullptr) return name->kind == PlaceKind::kRegion ? name->code : std::string_view{};
  const NameKey key(tail_words(state).words());
  if (key.view() == "yu") return "YT";
  if (key.view() == "lb") return "NL";
  return {};
}

bool north_american_country_field(std::string_view country) {
  if (country.empty() || country == "USA" || country == "CAN") return true;  // the usual fields
  if (tail_words(country).count == 0) return true;
  const PlaceName* name = name_of_field(country);
  return name != nullptr && name->kind == PlaceKind::kHomeCountry;
}

}  // namespace marvol::survey
