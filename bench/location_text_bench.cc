// Reading a location text, once per user of a host that keeps one: the spellings callers type
// (most name a region, some are towns alone, foreign or jokes), whole and as cut at a 30-byte
// field; and the region text of the postal code it gives.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "places/location_text.h"
#include "places/postal_regions.h"

namespace {

constexpr std::array<std::string_view, 24> kTexts = {
    "Austin, TX",
    "austin tx",
    "Austin Texas",
    "Toronto, ON, Canada",
    "Kansas City, MO USA",
    "Montr\x82"
    "al, Qu\x82"
    "bec",
    "Montreal PQ",
    "St. John's, NF",
    "Seattle, Wash.",
    "Charlotte,NC",
    "Brooklyn",
    "London, England",
    "Sydney, NSW",
    "Earth",
    "Santa Fe, New Mexico",
    "Portland or",
    "Washington, D.C.",
    "Springfield, Ill.",
    "Kitchener-Waterloo, British Co",
    "Saint-Jean-sur-Richelieu, Queb",
    "Charleston West Virginia",
    "Halifax, N.S.",
    "Perth, WA",
    "Cyberspace",
};

// state.range(0): the field width passed (0: none; 30: a text of 30 bytes may be cut).
void BM_ReadLocation(benchmark::State& state) {
  const auto field_width = static_cast<std::size_t>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(marvol::survey::read_location(kTexts[i], field_width));
    i = i + 1 == kTexts.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadLocation)->Arg(0)->Arg(30);

void BM_RegionTextOfPostalCode(benchmark::State& state) {
  const marvol::survey::PostalRegions& regions =
      marvol::survey::postal_regions(marvol::survey::AreaCodeTable::kCurrent);
  const auto codes = marvol::survey::postal_codes();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(regions.region_text(codes[i]));
    i = i + 1 == codes.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RegionTextOfPostalCode);

}  // namespace
