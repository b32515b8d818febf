// The leading-number rule on whole 31-byte telephone fields, as the survey reads every record.
#include <benchmark/benchmark.h>

#include "bench_data.h"
#include "places/leading_number.h"

namespace {

void BM_ReadLeadingNumber(benchmark::State& state) {
  const auto fields = marvol::bench::telephone_fields(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(marvol::survey::read_leading_number(fields[i]));
    i = (i + 1) % fields.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadLeadingNumber);

// The throwing form on the texts a configuration's excluded-value line holds.
void BM_LeadingNumberConfigurationText(benchmark::State& state) {
  const std::string_view texts[] = {"0", "10", "1E1", " 20 ", "", "&H14", "100%"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(marvol::survey::leading_number(texts[i]));
    i = (i + 1) % std::size(texts);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeadingNumberConfigurationText);

}  // namespace
