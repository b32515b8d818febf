#include "survey/tally_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/failure.h"
#include "platform/processor_hints.h"
#include "survey/tally_record.h"

namespace marvol::survey {
namespace {

// Records written to the file in one piece: 64 KiB.
constexpr std::size_t kRecordsPerWrite = 512;

std::string count_reason(const std::string& path, std::uint64_t record, const char* count,
                         std::int64_t stored, std::int64_t figure, std::string_view limits) {
  const std::uint64_t magnitude = figure < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(figure)
                                             : static_cast<std::uint64_t>(figure);
  return record_reason(path, record) + count + " count " + std::to_string(stored) +
         (figure < 0 ? " - " : " + ") + std::to_string(magnitude) + " leaves " +
         std::string(limits);
}

bool fits_16_bits(std::int64_t value) { return value >= -32768 && value <= 32767; }

// a + b into sum, unless it leaves the 64-bit range.
bool add_within_64_bits(std::int64_t a, std::int64_t b, std::int64_t& sum) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  if (b > 0 ? a > kMost - b : a < kLeast - b) return false;
  sum = a + b;
  return true;
}

constexpr const char* kCountNames[5] = {"users", "calls", "downloads", "uploads", "messages"};

}  // namespace

template <typename Tally>
TallyFile::Block<Tally>::Block()
    : memory(sizeof(Tally) << kBlockShift),
      tallies(new (memory.data()) Tally[std::size_t{1} << kBlockShift]()) {}

TallyFile::TallyFile(const std::string& path, std::uint64_t most_places, CountWidth width)
    : file_(path, platform::OpenMode::kReadWriteEmpty, platform::Links::kRefuse),
      places_(most_places),
      wide_(width == CountWidth::kWide) {}

TallyFile::~TallyFile() {
  if (written_) return;
  // Leaving on a failure: the users tallied before it still reach the file. A failure to write
  // them cannot be reported over the one that is leaving.
  try {
    write_records();
  } catch (const Failure&) {
  }
}

void TallyFile::add(const PlaceKey& key, std::int64_t calls, std::int64_t downloads,
                    std::int64_t uploads, std::int64_t messages) {
  using Fault = PlaceKey::Fault;
  if (key.fault != Fault::kNone) {
    const bool town = key.fault == Fault::kTownTooLong || key.fault == Fault::kTownNul;
    const char* what = town ? "town" : "region";
    if (key.fault == Fault::kTownNul || key.fault == Fault::kRegionNul) {
      throw Failure(path() + ": " + what + " text holds a NUL byte");
    }
    throw Failure(path() + ": " + what + " text of " + std::to_string(key.fault_length) +
                  " characters (at most " + std::to_string(town ? kLongestTown : kLongestRegion) +
                  ")");
  }
  add_to_place(places_.id_of(key), calls, downloads, uploads, messages);
}

void TallyFile::prefetch(std::uint32_t place) const {
  if (wide_) {
    if ((place >> kBlockShift) < wide_tallies_.size()) {
      platform::prefetch_for_write(&tally_in(wide_tallies_, place));
    }
  } else if ((place >> kBlockShift) < tallies_.size()) {
    platform::prefetch_for_write(&tally_of(place));
  }
}

std::uint64_t TallyFile::record_of(std::uint32_t place) const {
  return static_cast<std::uint64_t>(std::find(record_places_.begin(), record_places_.end(), place) -
                                    record_places_.begin()) +
         1;
}

void TallyFile::add_wide(std::uint32_t place, const std::int64_t (&figures)[5]) {
  while ((place >> kBlockShift) >= wide_tallies_.size()) {
    wide_tallies_.push_back(std::make_unique<Block<WidePlaceTally>>());
  }
  WidePlaceTally& tally = tally_in(wide_tallies_, place);
  const bool is_new = tally.counts[0] == 0;
  std::int64_t sums[5];
  std::int64_t totals[5];
  for (int i = 0; i < 5; ++i) {
    // Every town's sums and those of all towns together stay exact in 64 bits, so that the
    // exports' totals are exact too.
    if (!add_within_64_bits(tally.counts[i], figures[i], sums[i]) ||
        !add_within_64_bits(wide_totals_[i], figures[i], totals[i])) {
      const std::uint64_t record = is_new ? record_places_.size() + 1 : record_of(place);
      throw Failure(count_reason(path(), record, kCountNames[i], tally.counts[i], figures[i],
                                 "the 64 bits of a wide count, for the town or all towns"));
    }
  }
  if (is_new) record_places_.push_back(place);
  for (int i = 0; i < 5; ++i) {
    tally.counts[i] = sums[i];
    wide_totals_[i] = totals[i];
  }
}

void TallyFile::add_to_place(std::uint32_t place, std::int64_t calls, std::int64_t downloads,
                             std::int64_t uploads, std::int64_t messages) {
  const std::int64_t figures[5] = {1, calls, downloads, uploads, messages};
  if (wide_) {
    add_wide(place, figures);
    return;
  }
  while ((place >> kBlockShift) >= tallies_.size()) {
    tallies_.push_back(std::make_unique<Block<PlaceTally>>());
  }
  PlaceTally& tally = tally_of(place);
  if (tally.counts[0] == 0) {
    const std::uint64_t number = record_places_.size() + 1;
    for (int i = 1; i < 5; ++i) {
      if (!fits_16_bits(figures[i])) {
        throw Failure(record_reason(path(), number) + "new " + kCountNames[i] + " count " +
                      std::to_string(figures[i]) + " leaves -32768..32767");
      }
    }
    record_places_.push_back(place);
    for (int i = 0; i < 5; ++i) tally.counts[i] = static_cast<std::int16_t>(figures[i]);
    return;
  }
  std::int64_t sums[5];
  bool all_fit = true;
  for (int i = 0; i < 5; ++i) {
    sums[i] = tally.counts[i] + figures[i];
    all_fit &= fits_16_bits(sums[i]);
  }
  if (!all_fit) {
    // The first sum out of range in the order users, calls, downloads, uploads, messages.
    for (int i = 0; i < 5; ++i) {
      if (!fits_16_bits(sums[i])) {
        // Only a failure looks for the place's record number.
        throw Failure(count_reason(path(), record_of(place), kCountNames[i], tally.counts[i],
                                   figures[i], "-32768..32767"));
      }
    }
  }
  for (int i = 0; i < 5; ++i) tally.counts[i] = static_cast<std::int16_t>(sums[i]);
}

void TallyFile::write_records() {
  written_ = true;
  constexpr std::size_t kCountOffsets[5] = {kUsersOffset, kCallsOffset, kDownloadsOffset,
                                            kUploadsOffset, kMessagesOffset};
  std::vector<char> buffer(kRecordsPerWrite * kTallyRecordLength);
  const std::size_t count = record_places_.size();
  for (std::size_t first = 0; first < count; first += kRecordsPerWrite) {
    const std::size_t records = std::min(kRecordsPerWrite, count - first);
    std::fill(buffer.begin(), buffer.end(), '\0');
    for (std::size_t i = 0; i < records; ++i) {
      const std::uint32_t place = record_places_[first + i];
      const PlaceKey::Bytes& bytes = places_.bytes(place);
      char* record = buffer.data() + i * kTallyRecordLength;
      // The place bytes hold both texts NUL-padded, as the fields do, only shorter.
      std::memcpy(record + kTownFieldOffset, bytes.data(), PlaceKey::kTownBytes);
      std::memcpy(record + kRegionFieldOffset, bytes.data() + PlaceKey::kTownBytes,
                  bytes.size() - PlaceKey::kTownBytes);
      if (wide_) {
        write_wide_counts(record, tally_in(wide_tallies_, place).counts);
      } else {
        for (std::size_t c = 0; c < 5; ++c) {
          write_int16_le(record + kCountOffsets[c], tally_of(place).counts[c]);
        }
      }
    }
    file_.write_at(first * kTallyRecordLength, buffer.data(), records * kTallyRecordLength);
  }
}

void TallyFile::close() {
  if (!written_) write_records();
  file_.close();
}

}  // namespace marvol::survey
