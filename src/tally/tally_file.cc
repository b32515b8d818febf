#include "tally/tally_file.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <utility>

#include "platform/failure.h"
#include "tally/tally_record.h"

namespace marvol::survey {
namespace {

// Records written to the file in one piece: 64 KiB.
constexpr std::size_t kRecordsPerWrite = 512;
// How many records ahead the memory of a place is asked for.
constexpr std::size_t kPrefetchAhead = 16;

}  // namespace

TallyFile::TallyFile(const std::string& path, CountWidth width)
    : file_(path, platform::OpenMode::kReadWriteEmpty, platform::Links::kRefuse), width_(width) {
  divide(1);
}

TallyFile::~TallyFile() {
  if (written_) return;
  // Leaving on a failure: the users tallied before it still reach the file. A failure to write
  // them cannot be reported over the one that is leaving.
  try {
    write_records();
  } catch (const Failure&) {
  }
}

std::uint64_t TallyFile::record_count() const {
  std::uint64_t count = 0;
  for (const std::unique_ptr<PlaceTallies>& part : parts_) count += part->record_count();
  return count;
}

void TallyFile::divide(std::size_t parts) {
  parts_.clear();  // the memory of the old parts first
  for (std::size_t i = 0; i < std::max<std::size_t>(parts, 1); ++i) {
    parts_.push_back(std::make_unique<PlaceTallies>(
        width_, parts > 1 ? PlaceTallies::FirstUsers::kKept : PlaceTallies::FirstUsers::kNotKept));
  }
  users_added_ = 0;
}

void TallyFile::write_records() {
  written_ = true;
  // The parts' records, each part's in order, merged by the record numbers of their first users;
  // one part's are in order already.
  using Next = std::pair<std::uint64_t, std::size_t>;  // first user, part
  std::priority_queue<Next, std::vector<Next>, std::greater<>> next;
  std::vector<std::uint32_t> taken(parts_.size(), 0);
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    if (parts_[p]->record_count() > 0) next.emplace(parts_[p]->first_user_of_record(0), p);
  }
  struct Written {
    const PlaceTallies* part;
    std::uint32_t place;
  };
  std::vector<Written> piece(kRecordsPerWrite);
  std::vector<char> buffer(kRecordsPerWrite * kTallyRecordLength);
  std::uint64_t written = 0;
  while (!next.empty()) {
    std::size_t records = 0;
    for (; records < kRecordsPerWrite && !next.empty(); ++records) {
      const std::size_t p = next.top().second;
      next.pop();
      const PlaceTallies& part = *parts_[p];
      piece[records] = {&part, part.place_of_record(taken[p]++)};
      if (taken[p] < part.record_count()) next.emplace(part.first_user_of_record(taken[p]), p);
    }
    std::fill(buffer.begin(), buffer.end(), '\0');
    for (std::size_t i = 0; i < records; ++i) {
      // The parts were tallied on other threads: their places are in other caches.
      if (i + kPrefetchAhead < records) {
        const Written& ahead = piece[i + kPrefetchAhead];
        ahead.part->prefetch_record(ahead.place);
      }
      const PlaceKey::Bytes& bytes = piece[i].part->places().bytes(piece[i].place);
      char* record = buffer.data() + i * kTallyRecordLength;
      // The place bytes hold both texts NUL-padded, as the fields do, only shorter.
      static_assert(PlaceKey::kTownBytes <= kTownFieldLength &&
                    sizeof(PlaceKey::Bytes) - PlaceKey::kTownBytes <= kRegionFieldLength);
      std::memcpy(record + kTownFieldOffset, bytes.data(), PlaceKey::kTownBytes);
      std::memcpy(record + kRegionFieldOffset, bytes.data() + PlaceKey::kTownBytes,
                  bytes.size() - PlaceKey::kTownBytes);
      piece[i].part->write_counts(piece[i].place, record);
    }
    file_.write_at(written * kTallyRecordLength, buffer.data(), records * kTallyRecordLength);
    written += records;
  }
}

void TallyFile::close() {
  if (!written_) write_records();
  file_.close();
}

}  // namespace marvol::survey
