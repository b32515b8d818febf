// Reading the users of the other hosts, per user as the survey's readers do it: a Synchronet
// user.tab line or a WWIV user.lst record taken apart, then the rules every host shares (who
// counts, the town and region from the location text or the city and state fields). The users
// are make-users' own, so the spellings and shares of no-callers are those bench/run times.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "host_files.h"
#include "host_users.h"
#include "hosts/synchronet.h"
#include "hosts/user_rules.h"
#include "hosts/wwiv.h"
#include "places/location_text.h"
#include "places/postal_regions.h"

namespace {

using marvol::survey::HostRecord;

constexpr std::size_t kUsers = 512;  // 512 KiB: in the cache, as a read just made is

// kUsers users of host, each in a record of its first file, without its leading records.
std::vector<char> host_file(marvol::survey::HostKind host) {
  marvol::tools::Options options;
  options.host = host;
  options.users = kUsers;
  options.towns = 800;
  options.area_codes = marvol::survey::AreaCodeTable::kCurrent;
  const marvol::survey::HostFile& file = marvol::tools::written_file(options);
  std::vector<char> bytes(kUsers * file.record_length);
  marvol::tools::generate_host_users(options, [&](const marvol::tools::HostUser& user) {
    file.encode(user, bytes.data() + (user.number - 1) * file.record_length);
  });
  return bytes;
}

const std::vector<char>& synchronet_lines() {
  static const std::vector<char> lines = host_file(marvol::survey::HostKind::kSynchronet);
  return lines;
}

const std::vector<char>& wwiv_records() {
  static const std::vector<char> records = host_file(marvol::survey::HostKind::kWwiv);
  return records;
}

void synchronet_user(const char* bytes, std::size_t i, HostRecord& user) {
  marvol::survey::read_synchronet_line(bytes + i * marvol::survey::kSynchronetLineLength, i + 1,
                                       user);
}

void wwiv_user(const char* bytes, std::size_t i, HostRecord& user) {
  marvol::survey::read_wwiv_record(bytes + i * marvol::survey::kWwivRecordLength, user);
}

// The decoder alone.
template <void (*decode)(const char*, std::size_t, HostRecord&)>
void decode_only(benchmark::State& state, const std::vector<char>& bytes) {
  HostRecord user;
  std::size_t i = 0;
  for (auto _ : state) {
    decode(bytes.data(), i, user);
    benchmark::DoNotOptimize(user);
    i = i + 1 == kUsers ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

// The decoder, then the rules every host shares.
template <void (*decode)(const char*, std::size_t, HostRecord&)>
void decode_and_take(benchmark::State& state, const std::vector<char>& bytes,
                     const marvol::survey::TextWidths& widths) {
  const marvol::survey::ReadingRules rules;
  const marvol::survey::PostalRegions& regions = marvol::survey::postal_regions(rules.area_codes);
  HostRecord record;
  marvol::survey::SourceUser user;
  std::size_t i = 0;
  for (auto _ : state) {
    decode(bytes.data(), i, record);
    marvol::survey::take_host_user(record, rules, regions, widths, user);
    benchmark::DoNotOptimize(user);
    i = i + 1 == kUsers ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SynchronetLine(benchmark::State& state) {
  decode_only<synchronet_user>(state, synchronet_lines());
}
BENCHMARK(BM_SynchronetLine);

void BM_SynchronetLineTaken(benchmark::State& state) {
  decode_and_take<synchronet_user>(state, synchronet_lines(),
                                   {.location = marvol::survey::kSynchronetLocationWidth,
                                    .telephone = marvol::survey::kSynchronetTelephoneWidth});
}
BENCHMARK(BM_SynchronetLineTaken);

// The location rule alone, on the location texts of those lines.
void BM_SynchronetLocation(benchmark::State& state) {
  std::vector<std::string_view> locations;
  HostRecord user;
  for (std::size_t i = 0; i < kUsers; ++i) {
    synchronet_user(synchronet_lines().data(), i, user);
    if (user.caller) locations.push_back(user.location);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        marvol::survey::read_location(locations[i], marvol::survey::kSynchronetLocationWidth));
    i = i + 1 == locations.size() ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SynchronetLocation);

void BM_WwivRecord(benchmark::State& state) { decode_only<wwiv_user>(state, wwiv_records()); }
BENCHMARK(BM_WwivRecord);

void BM_WwivRecordTaken(benchmark::State& state) {
  decode_and_take<wwiv_user>(state, wwiv_records(),
                             {.telephone = marvol::survey::wwiv::kTelephoneLength - 1});
}
BENCHMARK(BM_WwivRecordTaken);

}  // namespace
