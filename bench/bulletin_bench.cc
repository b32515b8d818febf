// The bulletin steps on the tally of 1,000,000 users in 50,000 towns, as bench/run's largest
// file gives it, made once: the list lines from the tally records, the ordering of the list,
// and the row lines of the bulletin. The ordering is timed in memory three ways: the radix sort
// the program uses, and std::stable_sort on a packed key and on the bytes, its alternatives.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bulletin/list_line.h"
#include "bulletin/page_lines.h"
#include "bulletin/ranked_list.h"
#include "bulletin/ranking.h"
#include "bulletin/testing/ordered_list.h"
#include "platform/line_reader.h"
#include "tally/tally_file.h"

namespace {

namespace fs = std::filesystem;
using marvol::bulletin::kListLineBytes;
using marvol::bulletin::kListLineLength;
using marvol::bulletin::kOrderingTextLength;
using marvol::bulletin::kOrderingTextOffset;

// The work files of one bench run, in a directory removed at the end.
struct WorkFiles {
  WorkFiles() {
    std::filesystem::create_directories(directory);
    marvol::survey::TallyFile made(tally);
    for (const auto& user : marvol::bench::tally_inputs(1'000'000, 50'000)) {
      made.add(user.town, user.region, user.calls, user.downloads, user.uploads, user.messages);
    }
    made.close();
    marvol::bulletin::write_list_lines(tally, first_list);
    marvol::bulletin::testing::write_ordered_list(first_list, second_list);
    const std::string bytes = read(first_list);
    lines.assign(bytes.begin(), bytes.end());
  }
  ~WorkFiles() { std::filesystem::remove_all(directory); }

  static std::string read(const fs::path& path) {
    std::string bytes(fs::file_size(path), '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file != nullptr) {
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
      std::fclose(file);
    }
    return bytes;
  }
  std::size_t line_count() const { return lines.size() / kListLineBytes; }

  fs::path directory = fs::temp_directory_path() / ("marvol_bench." + std::to_string(::getpid()));
  std::string tally = (directory / "CITY.DAT").string();
  std::string first_list = (directory / "CITY1.DAT").string();
  std::string second_list = (directory / "CITY2.DAT").string();
  std::vector<char> lines;  // the first list's bytes
};

const WorkFiles& work_files() {
  static const WorkFiles files;
  return files;
}

void BM_ListLines(benchmark::State& state) {
  const WorkFiles& files = work_files();
  for (auto _ : state) marvol::bulletin::write_list_lines(files.tally, files.first_list);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.line_count()));
}
BENCHMARK(BM_ListLines)->Unit(benchmark::kMillisecond);

void BM_OrderListFile(benchmark::State& state) {
  const WorkFiles& files = work_files();
  for (auto _ : state)
    marvol::bulletin::testing::write_ordered_list(files.first_list, files.second_list);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.line_count()));
}
BENCHMARK(BM_OrderListFile)->Unit(benchmark::kMillisecond);

// The run's step: the list lines into the first list file, then ranked into the second.
void BM_RankedList(benchmark::State& state) {
  const WorkFiles& files = work_files();
  const marvol::bulletin::ListFiles list{files.tally, files.first_list, files.second_list};
  for (auto _ : state) marvol::bulletin::build_ranked_list(list);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.line_count()));
}
BENCHMARK(BM_RankedList)->Unit(benchmark::kMillisecond);

void BM_OrderRadix(benchmark::State& state) {
  const WorkFiles& files = work_files();
  for (auto _ : state) {
    benchmark::DoNotOptimize(marvol::bulletin::largest_first_order(
        files.lines.data() + kOrderingTextOffset, files.line_count(), kListLineBytes,
        kOrderingTextLength));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.line_count()));
}
BENCHMARK(BM_OrderRadix)->Unit(benchmark::kMillisecond);

// The 25 characters of the five number fields, each a blank, "-" or a digit, packed in 4 bits
// each in that byte order: 100 bits that compare as the ordering texts do.
struct PackedKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::uint32_t line = 0;
};

PackedKey packed_key(const char* text, std::uint32_t line) {
  PackedKey key;
  key.line = line;
  for (std::size_t field = 0; field < 5; ++field) {
    for (std::size_t i = 0; i < 5; ++i) {
      const char c = text[field * 6 + i];
      const std::uint64_t value = c == ' '   ? 0
                                  : c == '-' ? 1
                                             : static_cast<std::uint64_t>(c - '0') + 2;
      key.high = key.high << 4 | key.low >> 60;
      key.low = key.low << 4 | value;
    }
  }
  return key;
}

void BM_OrderStableSortPackedKey(benchmark::State& state) {
  const WorkFiles& files = work_files();
  const std::size_t count = files.line_count();
  for (auto _ : state) {
    std::vector<PackedKey> keys(count);
    for (std::size_t n = 0; n < count; ++n) {
      keys[n] = packed_key(files.lines.data() + n * kListLineBytes + kOrderingTextOffset,
                           static_cast<std::uint32_t>(n));
    }
    std::stable_sort(keys.begin(), keys.end(), [](const PackedKey& a, const PackedKey& b) {
      return a.high != b.high ? a.high > b.high : a.low > b.low;
    });
    std::vector<std::uint32_t> order(count);
    for (std::size_t n = 0; n < count; ++n) order[n] = keys[n].line;
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_OrderStableSortPackedKey)->Unit(benchmark::kMillisecond);

void BM_OrderStableSortBytes(benchmark::State& state) {
  const WorkFiles& files = work_files();
  const std::size_t count = files.line_count();
  const char* texts = files.lines.data() + kOrderingTextOffset;
  for (auto _ : state) {
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::stable_sort(order.begin(), order.end(), [texts](std::uint32_t a, std::uint32_t b) {
      return std::memcmp(texts + std::size_t{a} * kListLineBytes,
                         texts + std::size_t{b} * kListLineBytes, kOrderingTextLength) > 0;
    });
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_OrderStableSortBytes)->Unit(benchmark::kMillisecond);

// Reading the second list file's lines as the bulletin does: each taken where it was read
// (next_plain_line()), or, in the Copied case, each copied out by next_line().
void BM_ReadListLines(benchmark::State& state) {
  const WorkFiles& files = work_files();
  const bool copied = state.range(0) != 0;
  state.SetLabel(copied ? "copied" : "taken where read");
  for (auto _ : state) {
    marvol::platform::LineReader list(files.second_list, marvol::platform::Links::kRefuse);
    std::string line;
    std::size_t bytes = 0;
    for (;;) {
      if (!copied) {
        if (const auto plain = list.next_plain_line(kListLineLength)) {
          bytes += plain->size();
          continue;
        }
      }
      if (!list.next_line(line)) break;
      bytes += line.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(files.line_count()));
}
BENCHMARK(BM_ReadListLines)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// One form of the bulletin a run: 0 native, 1 Synchronet, 2 ANSI, 3 WWIV (these escape
// bytes of the town cell).
void BM_RowLines(benchmark::State& state) {
  const WorkFiles& files = work_files();
  const std::size_t count = files.line_count();
  const auto dialect = static_cast<marvol::bulletin::Dialect>(state.range(0));
  const marvol::bulletin::PageLines page(dialect);
  state.SetLabel(std::string(marvol::bulletin::dialect_name(dialect)));
  std::vector<char> out(page.row_line_room());
  for (auto _ : state) {
    for (std::size_t n = 0; n < count; ++n) {
      benchmark::DoNotOptimize(page.write_row_line(
          out.data(), n + 1,
          std::string_view(files.lines.data() + n * kListLineBytes, kListLineLength)));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_RowLines)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
