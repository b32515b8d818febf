/*
 * Gives the towns of a tally by rank while keeping only their order in memory. The constructor
 * checks the first list against the tally, fills order_ and then sums the totals. Afterwards
 * town() turns a rank into a record number through order_ and reads that one record, so the tally
 * must stay as it was when the order was taken.
 */
#include "bulletin/ranked_towns.h"

#include <algorithm>
#include <limits>

#include "bulletin/exact_order.h"
#include "bulletin/list_line.h"
#include "bulletin/ranking.h"
#include "bulletin/tally_records.h"
#include "platform/cp437.h"
#include "platform/failure.h"

namespace marvol::bulletin {
namespace {

// The ordering texts of the first list file's lines, one after the other.
std::vector<char> ordering_texts(const platform::RecordFile& first, std::uint64_t count) {
  constexpr std::uint64_t kLinesPerRead = 512;
  std::vector<char> texts(static_cast<std::size_t>(count) * kOrderingTextLength);
  first.for_each_record(
      count, kLinesPerRead,
      [&texts](std::span<const char> line, std::uint64_t line_number) {
        std::copy_n(line.data() + kOrderingTextOffset, kOrderingTextLength,
                    texts.data() + (line_number - 1) * kOrderingTextLength);
      },
      [&first](std::uint64_t line_number) {
        return cut_short_line_reason(first.path(), line_number);
      });
  return texts;
}

TownTotals totals_of(const platform::RecordFile& tally) {
  TownTotals totals;
  for_each_tally_record(tally, [&totals](const survey::TallyRecord& record) {
    ++totals.towns;
    totals.users += record.counts.users;
    totals.calls += record.counts.calls;
    totals.messages += record.counts.messages;
    totals.uploads += record.counts.uploads;
    totals.downloads += record.counts.downloads;
  });
  return totals;
}

}  // namespace

RankedTowns::RankedTowns(const std::string& tally_path, const std::string& first_list_path,
                         survey::TallyText text)
    : tally_(open_tally_file(tally_path)), text_(text) {
  const std::uint64_t count = tally_.record_count();
  {
    const platform::RecordFile first(first_list_path, kListLineBytes, platform::OpenMode::kRead,
                                     platform::Links::kRefuse);
    require_line_per_record(first.path(), first.record_count(), tally_);
    // order_ holds 32-bit numbers, and largest_first_order needs a count below 2^32.
    if (count > std::numeric_limits<std::uint32_t>::max()) {
      throw Failure(first.path() + ": more lines than can be ordered");
    }
    // With wide records the order comes from the tally itself, and the first list serves only for
    // the line count check. An empty tally leaves order_ empty.
    if (holds_wide_records(tally_)) {
      order_ = exact_count_order(tally_);
    } else if (count != 0) {
      const std::vector<char> texts = ordering_texts(first, count);
      order_ = largest_first_order(texts.data(), static_cast<std::size_t>(count),
                                   kOrderingTextLength, kOrderingTextLength);
    }
  }
  totals_ = totals_of(tally_);
}

survey::TallyRecord RankedTowns::town(std::uint64_t rank) const {
  // The rank must be from 1 to size(), as it is not checked here. Entries count from 0 and records
  // from 1: if order_[0] is 4, rank 1 is record 5.
  const std::uint64_t record_number = std::uint64_t{order_[static_cast<std::size_t>(rank - 1)]} + 1;
  char bytes[survey::kTallyRecordLength];
  tally_.read(record_number, bytes);
  survey::TallyRecord town = survey::decode_tally_record(bytes, tally_.path(), record_number);
  if (text_ == survey::TallyText::kCp437) town.town = platform::utf8_from_cp437(town.town);
  // The region is a table's text, the same in code page 437 and UTF-8.
  town.region = platform::utf8_from_cp437(town.region);
  return town;
}

}  // namespace marvol::bulletin
