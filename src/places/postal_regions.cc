/*
 * Turns the US and Canadian rows of a region table into two lookups, from a postal code to a
 * region text and from a region text to its codes. The constructor fills both, and the queries
 * only read them. Region texts are kept as views of the table's characters, which must outlive the
 * object; the code strings belong to it.
 */
#include "places/postal_regions.h"

#include "places/place_names.h"

namespace marvol::survey {
namespace {

// The region a part of a row's text names, or -1.
int region_of_part(std::string_view part) {
  // A part with more words than TailWords can hold is refused, since its last words alone could
  // name another region.
  const TailWords tail = tail_words(part);
  if (!tail.complete || tail.count == 0) return -1;
  const NameKey key(tail.words());
  const PlaceName* name = find_place_name(key.view());
  if (name == nullptr || name->kind != PlaceKind::kRegion) return -1;
  return postal_code_index(name->code);
}

}  // namespace

PostalRegions::PostalRegions(const RegionTable& table) {
  const auto codes = postal_codes();
  for (const RegionRow& row : table.rows()) {
    if (row.group == RegionGroup::kCaribbean) continue;
    std::string joined;
    std::string_view rest = row.region;
    while (!rest.empty()) {
      const std::size_t slash = rest.find('/');
      const std::string_view part = rest.substr(0, slash);
      // Shortened before the continues below, so a part that names no region cannot stall the
      // loop.
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
      const int index = region_of_part(part);
      if (index < 0) continue;
      const auto at = static_cast<std::size_t>(index);
      if (!text_of_code_[at].empty()) continue;  // the first row naming a region keeps it
      // A region named in a row it shares is its part of that row, a text of the row's own.
      text_of_code_[at] = part;
      // "Nova Scotia/PEI" stores "NS" and "PE" under its parts, then "NS/PE" under the whole. A
      // row of one part is left to the line after the loop, so that it is not stored twice.
      if (part != row.region) codes_of_text_.emplace_back(part, codes[at]);
      if (!joined.empty()) joined += '/';
      joined += codes[at];
    }
    if (!joined.empty()) codes_of_text_.emplace_back(row.region, std::move(joined));
  }
}

std::string_view PostalRegions::region_text(std::string_view postal_code) const {
  const int index = postal_code_index(postal_code);
  return index < 0 ? std::string_view() : text_of_code_[static_cast<std::size_t>(index)];
}

std::string_view PostalRegions::postal_code(std::string_view region_text) const {
  for (const auto& [text, codes] : codes_of_text_) {
    if (text == region_text) return codes;
  }
  return {};
}

bool PostalRegions::stands_for(std::string_view region_text, std::string_view code) const {
  if (postal_code_index(code) < 0) return false;
  const std::string_view codes = postal_code(region_text);
  // Codes are two letters with a slash between, so "YT/NT/NU" is compared at 0, 3 and 6.
  for (std::size_t at = 0; at + 2 <= codes.size(); at += 3) {
    if (codes.substr(at, 2) == code) return true;
  }
  return false;
}

const PostalRegions& postal_regions(AreaCodeTable table) {
  // Both objects are built on the first call, whichever table it asks for.
  static const PostalRegions k1996(region_table_1996());
  static const PostalRegions kCurrent(current_region_table());
  return table == AreaCodeTable::k1996 ? k1996 : kCurrent;
}

}  // namespace marvol::survey
