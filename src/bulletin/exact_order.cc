/*
 * Orders wide tally records by their exact counts, by turning the five counts of each record into
 * one 40-byte key whose plain byte order is the ranking order. The keys are built in one pass over
 * the tally and then sorted together. Two checks stand beside this: whether a tally holds wide
 * records, and whether a list has as many lines as the tally has records.
 */
#include "bulletin/exact_order.h"

#include <limits>

#include "bulletin/ranking.h"
#include "bulletin/tally_records.h"
#include "platform/counted.h"
#include "platform/failure.h"
#include "tally/tally_record.h"

namespace marvol::bulletin {
namespace {

constexpr std::size_t kCountKeyLength = 8;
constexpr std::size_t kKeyLength = 5 * kCountKeyLength;

// A signed count as eight bytes that compare, byte by byte as unsigned values, as the counts
// compare: the sign bit turned over, most significant byte first.
void put_count_key(char* key, std::int64_t count) {
  // With the sign bit turned over, -1 starts with byte 7F and 0 with byte 80, so negative counts
  // sort below zero.
  std::uint64_t bits = static_cast<std::uint64_t>(count) ^ (std::uint64_t{1} << 63);
  for (std::size_t b = kCountKeyLength; b-- > 0; bits >>= 8) {
    key[b] = static_cast<char>(bits & 0xFF);
  }
}

}  // namespace

void require_line_per_record(const std::string& first_list_path, std::uint64_t lines,
                             const platform::RecordFile& tally) {
  if (lines != tally.record_count()) {
    throw Failure(first_list_path + " does not match " + tally.path() + ": " +
                  platform::counted(lines, "list line") + " for " +
                  platform::counted(tally.record_count(), "tally record"));
  }
}

bool holds_wide_records(const platform::RecordFile& tally) {
  // Records are numbered from 1, so an empty file has no record to read below.
  if (tally.record_count() == 0) return false;
  char first[survey::kTallyRecordLength];
  tally.read(1, first);
  return survey::is_wide_tally_record(first);
}

std::vector<std::uint32_t> exact_count_order(const platform::RecordFile& tally) {
  const std::uint64_t count = tally.record_count();
  // Record numbers are returned in 32 bits; a larger count fails here, before the keys are
  // allocated.
  if (count > std::numeric_limits<std::uint32_t>::max()) {
    throw Failure(tally.path() + ": more records than can be ordered");
  }
  if (count == 0) return {};
  std::vector<char> keys(static_cast<std::size_t>(count) * kKeyLength);
  for_each_tally_record(
      tally, [&keys, n = std::size_t{0}](const survey::TallyRecord& record) mutable {
        char* key = keys.data() + n++ * kKeyLength;
        const survey::TallyCounts& counts = record.counts;
        // Earlier counts weigh more: 5 users with 1 call rank above 4 users with 900.
        for (const std::int64_t value :
             {counts.users, counts.calls, counts.messages, counts.uploads, counts.downloads}) {
          put_count_key(key, value);
          key += kCountKeyLength;
        }
      });
  return largest_first_order(keys.data(), static_cast<std::size_t>(count), kKeyLength, kKeyLength);
}

}  // namespace marvol::bulletin
