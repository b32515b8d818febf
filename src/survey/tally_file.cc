/*
 * Sums the figures of users per place in memory and writes one fixed-length record per tallied
 * place when the file is closed. An addition computes and checks all five sums before it stores
 * one, so a user is taken in whole or left out whole. The first user taken in for a place puts its
 * number in record_places_, which alone decides the order of the records. Tallies are 16-bit or
 * 64-bit as chosen at construction, in blocks added as place numbers grow. The records are written
 * once, by close() or else by the destructor, with written_ as the guard.
 */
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

// "calls count 32760 + 8 leaves LIMITS", the stored count and the figure exact.
std::string count_reason(const char* count, std::int64_t stored, std::int64_t figure,
                         std::string_view limits) {
  // The negation is done in unsigned arithmetic because the lowest 64-bit value has no positive
  // counterpart: -9223372036854775808 gives 9223372036854775808 here.
  const std::uint64_t magnitude = figure < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(figure)
                                             : static_cast<std::uint64_t>(figure);
  // The sign of the figure becomes the operator, so a figure of -20 reads "- 20" and not "+ -20".
  return std::string(count) + " count " + std::to_string(stored) + (figure < 0 ? " - " : " + ") +
         std::to_string(magnitude) + " leaves " + std::string(limits);
}

// a + b into sum, unless it leaves the 64-bit range.
bool add_within_64_bits(std::int64_t a, std::int64_t b, std::int64_t& sum) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  // Comparing with the limit less b keeps the check itself from overflowing. With a = kMost - 3
  // and b = 5, a is above kMost - 5 and the sum is refused; a b of 0 takes the second branch and
  // passes.
  if (b > 0 ? a > kMost - b : a < kLeast - b) return false;
  sum = a + b;
  return true;
}

// In wide mode the count shown beside this text is the town's own, even when the sum of all towns
// is the one that overflowed, hence both are named.
constexpr const char* kWideLimits = "the 64 bits of a wide count, for the town or all towns";

// Indexed together with the figures and counts arrays, so all of them must keep this order.
constexpr const char* kCountNames[5] = {"users", "calls", "downloads", "uploads", "messages"};

// The place's texts as the bulletin shows them: "Oakdale, NC", or the town alone.
std::string place_text(const PlaceKey::Bytes& bytes) {
  // Reads up to the first NUL from the given start; the region starts at kTownBytes, right after
  // the padded town.
  const auto text = [&](std::size_t at) { return std::string(bytes.data() + at); };
  const std::string region = text(PlaceKey::kTownBytes);
  return region.empty() ? text(0) : text(0) + ", " + region;
}

}  // namespace

// add_to_place() narrows its checked sums with a cast, so a wider kCountRange must stop the build
// here instead of wrapping counts.
static_assert(kCountRange.lowest >= std::numeric_limits<std::int16_t>::min() &&
                  kCountRange.highest <= std::numeric_limits<std::int16_t>::max(),
              "a count in range fits the 16 bits a place's tally keeps it in");

// The tallies are built inside memory, which is declared first and so exists before them. The
// trailing parentheses set every count to 0, which is what marks a place without a record.
template <typename Tally>
TallyFile::Block<Tally>::Block()
    : memory(sizeof(Tally) << kBlockShift),
      tallies(new (memory.data()) Tally[std::size_t{1} << kBlockShift]()) {}

TallyFile::TallyFile(const std::string& path, std::uint64_t most_places, CountWidth width)
    : file_(path, platform::OpenMode::kReadWriteEmpty, platform::Links::kRefuse),
      places_(most_places),
      wide_(width == CountWidth::kWide) {}

TallyFile::~TallyFile() {
  // written_ is set before the first write, so a close() that failed midway is not tried again
  // here.
  if (written_) return;
  // Leaving on a failure: the users tallied before it still reach the file. A failure to write
  // them cannot be reported over the one that is leaving.
  try {
    write_records();
  } catch (const Failure&) {
  }
}

void TallyFile::prefetch(std::uint32_t place) const {
  if (wide_) {
    // A place whose block does not exist yet is passed over, as there is no address to hint at:
    // place 16384 is in block 1 and needs two blocks.
    if ((place >> kBlockShift) < wide_tallies_.size()) {
      platform::prefetch_for_write(&tally_in(wide_tallies_, place));
    }
  } else if ((place >> kBlockShift) < tallies_.size()) {
    platform::prefetch_for_write(&tally_of(place));
  }
}

bool TallyFile::add_wide(std::uint32_t place, const std::int64_t (&figures)[5]) {
  // Adds blocks until the one for this place exists, even if several are lacking: place 40000 is
  // in block 2, so an empty table grows to three.
  while ((place >> kBlockShift) >= wide_tallies_.size()) {
    wide_tallies_.push_back(std::make_unique<Block<WidePlaceTally>>());
  }
  WidePlaceTally& tally = tally_in(wide_tallies_, place);
  // Results wait in these local arrays until all five pass, so a refusal at the last count leaves
  // the tally and the totals as they were.
  std::int64_t sums[5];
  std::int64_t totals[5];
  for (int i = 0; i < 5; ++i) {
    // Every town's sums and those of all towns together stay exact in 64 bits, so that the
    // exports' totals are exact too.
    if (!add_within_64_bits(tally.counts[i], figures[i], sums[i]) ||
        !add_within_64_bits(wide_totals_[i], figures[i], totals[i])) {
      return false;
    }
  }
  // This must come before the sums are stored. Each accepted user adds 1 to counts[0], so it is 0
  // just once per place, and the place gets a single record.
  if (tally.counts[0] == 0) record_places_.push_back(place);
  for (int i = 0; i < 5; ++i) {
    tally.counts[i] = sums[i];
    wide_totals_[i] = totals[i];
  }
  return true;
}

bool TallyFile::add_to_place(std::uint32_t place, std::int64_t calls, std::int64_t downloads,
                             std::int64_t uploads, std::int64_t messages) {
  // The leading 1 is the user itself, added to the users count.
  const std::int64_t figures[5] = {1, calls, downloads, uploads, messages};
  if (wide_) return add_wide(place, figures);
  while ((place >> kBlockShift) >= tallies_.size()) {
    tallies_.push_back(std::make_unique<Block<PlaceTally>>());
  }
  PlaceTally& tally = tally_of(place);
  std::int64_t sums[5];
  bool all_fit = true;
  for (int i = 0; i < 5; ++i) {
    sums[i] = tally.counts[i] + figures[i];
    all_fit &= kCountRange.holds(sums[i]);
  }
  // A refused first user leaves its place at 0 users and without a record.
  if (!all_fit) return false;
  if (tally.counts[0] == 0) record_places_.push_back(place);
  for (int i = 0; i < 5; ++i) tally.counts[i] = static_cast<std::int16_t>(sums[i]);
  return true;
}

// Repeats the checks of add_to_place() against the counts as they stand now, so it has to be asked
// before a later user changes them.
std::string TallyFile::left_out_reason(std::uint32_t place, std::int64_t calls,
                                       std::int64_t downloads, std::int64_t uploads,
                                       std::int64_t messages) const {
  const std::int64_t figures[5] = {1, calls, downloads, uploads, messages};
  const std::string range =
      std::to_string(kCountRange.lowest) + ".." + std::to_string(kCountRange.highest);
  const std::size_t blocks = wide_ ? wide_tallies_.size() : tallies_.size();
  // A place beyond the blocks has nothing stored, and its counts are taken as 0.
  const bool tallied = (place >> kBlockShift) < blocks;
  for (int i = 0; i < 5; ++i) {
    std::int64_t stored = 0;
    bool fits = false;
    if (wide_) {
      if (tallied) stored = tally_in(wide_tallies_, place).counts[i];
      std::int64_t sum = 0;
      fits = add_within_64_bits(stored, figures[i], sum) &&
             add_within_64_bits(wide_totals_[i], figures[i], sum);
    } else {
      if (tallied) stored = tally_of(place).counts[i];
      fits = kCountRange.holds(stored + figures[i]);
    }
    if (fits) continue;
    return count_reason(kCountNames[i], stored, figures[i], wide_ ? kWideLimits : range) + " for " +
           place_text(places_.bytes(place));
  }
  return "all counts fit";
}

void TallyFile::write_records() {
  written_ = true;
  constexpr std::size_t kCountOffsets[5] = {kUsersOffset, kCallsOffset, kDownloadsOffset,
                                            kUploadsOffset, kMessagesOffset};
  std::vector<char> buffer(kRecordsPerWrite * kTallyRecordLength);
  const std::size_t count = record_places_.size();
  for (std::size_t first = 0; first < count; first += kRecordsPerWrite) {
    // The last piece may be shorter: 1300 records go out as 512, 512 and 276.
    const std::size_t records = std::min(kRecordsPerWrite, count - first);
    // The buffer is reused, so clearing it keeps bytes of the previous piece out of the padding
    // and reserved parts.
    std::fill(buffer.begin(), buffer.end(), '\0');
    for (std::size_t i = 0; i < records; ++i) {
      const std::uint32_t place = record_places_[first + i];
      const PlaceKey::Bytes& bytes = places_.bytes(place);
      char* record = buffer.data() + i * kTallyRecordLength;
      // The place bytes hold both texts NUL-padded, as the fields do, only shorter.
      static_assert(PlaceKey::kTownBytes <= kTownFieldLength &&
                    sizeof(PlaceKey::Bytes) - PlaceKey::kTownBytes <= kRegionFieldLength);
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
    // Pieces lie end to end: the second starts at byte 512 * 128 = 65536.
    file_.write_at(first * kTallyRecordLength, buffer.data(), records * kTallyRecordLength);
  }
}

void TallyFile::close() {
  if (!written_) write_records();
  file_.close();
}

}  // namespace marvol::survey
