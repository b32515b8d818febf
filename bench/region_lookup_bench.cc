// The region lookup on the area codes of realistic telephone fields (most match, a few do not)
// and on every code of each table.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_data.h"
#include "places/leading_number.h"
#include "places/region_table.h"

namespace {

void BM_FindRegionRealistic(benchmark::State& state) {
  std::vector<float> codes;
  for (const auto& field : marvol::bench::telephone_fields(4096)) {
    codes.push_back(static_cast<float>(marvol::survey::read_leading_number(field).value));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(marvol::survey::region_table_1996().find(codes[i]));
    i = (i + 1) % codes.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindRegionRealistic);

// state.range(0): 0 the 1996 table, 1 the current one.
void BM_FindRegionEveryCode(benchmark::State& state) {
  const marvol::survey::RegionTable& table = state.range(0) == 0
                                                 ? marvol::survey::region_table_1996()
                                                 : marvol::survey::current_region_table();
  std::vector<float> codes;
  for (const auto& row : table.rows()) {
    for (const auto code : row.area_codes) codes.push_back(static_cast<float>(code));
  }
  // Codes in no row, a fraction and zero, as unparsed telephones give.
  for (const float miss : {202.0F, 800.0F, 900.0F, 704.5F, 0.0F}) codes.push_back(miss);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.find(codes[i]));
    i = (i + 1) % codes.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindRegionEveryCode)->Arg(0)->Arg(1);

}  // namespace
