// Fuzzes the reading of a location text: whatever a caller types, the town is a part of the text
// with no blank at either end, the whole text trimmed when no region is named; a region is one
// of the postal codes, never with "outside North America"; and typing the text in lower case
// can lose a region that needed capitals but never gives another one. Each holds for a text
// that fills its field, whose last word may be cut, too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "escaped_text.h"
#include "places/location_text.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "location_text_fuzz: %s for \"", what);
  marvol::fuzz::print_escaped(text);
  std::fputs("\"\n", stderr);
  std::abort();
}

bool blank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' || byte == 0x7F || byte == 0xFF;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void check(std::string_view text, std::size_t field_width) {
  const marvol::survey::LocationReading reading = marvol::survey::read_location(text, field_width);
  const std::string_view town = reading.town;
  if (!town.empty() &&
      (town.data() < text.data() || town.data() + town.size() > text.data() + text.size())) {
    fail("town outside the text", text);
  }
  if (!town.empty() && (blank(town.front()) || blank(town.back()))) {
    fail("town with a blank at an end", text);
  }
  if (reading.region.empty()) {
    if (town != trimmed(text)) fail("no region but not the whole text", text);
    return;
  }
  bool known = false;
  for (const std::string_view code : marvol::survey::postal_codes()) {
    known = known || code == reading.region;
  }
  if (!known) fail("region not a postal code", text);
  if (reading.outside_north_america) fail("region and outside North America", text);
  if (town.empty() || town.data() != trimmed(text).data()) fail("town not the text's start", text);

  std::string lower(text);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  const std::string_view lower_region = marvol::survey::read_location(lower, field_width).region;
  if (!lower_region.empty() && lower_region != reading.region) {
    fail("another region in lower case", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check(text, 0);
  check(text, size);
  return 0;
}
