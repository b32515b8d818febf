// The tally step: 20,000 users added to a fresh tally file, over 150 to 20,000 distinct towns
// with make-users' skewed sizes. Opening the file (which empties it) is part of each batch.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_data.h"
#include "tally/tally_file.h"

namespace {

constexpr std::size_t kBatchUsers = 20'000;

void BM_TallyBatch(benchmark::State& state) {
  const auto towns = static_cast<std::size_t>(state.range(0));
  const auto inputs = marvol::bench::tally_inputs(kBatchUsers, towns);
  const auto directory =
      std::filesystem::temp_directory_path() / ("marvol_bench." + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  const std::string path = (directory / "CITY.DAT").string();
  for (auto _ : state) {
    marvol::survey::TallyFile tally(path);
    for (const auto& user : inputs) {
      tally.add(user.town, user.region, user.calls, user.downloads, user.uploads, user.messages);
    }
    tally.close();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBatchUsers));
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_TallyBatch)->Arg(150)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
