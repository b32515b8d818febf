#include "tally/town_merge.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "places/location_text.h"
#include "places/place_text.h"
#include "places/postal_regions.h"
#include "places/town_key.h"
#include "platform/file.h"
#include "platform/printable.h"
#include "platform/record_file.h"
#include "tally/place_tallies.h"

namespace marvol::survey {
namespace {

std::vector<TallyRecord> read_records(const std::string& path) {
  const platform::RecordFile tally(path, kTallyRecordLength, platform::OpenMode::kRead,
                                   platform::Links::kRefuse);
  std::vector<TallyRecord> records;
  records.reserve(static_cast<std::size_t>(tally.record_count()));
  tally.for_each_record(
      tally.record_count(), 512,
      [&](std::span<const char> bytes, std::uint64_t number) {
        records.push_back(
            decode_tally_record(bytes.first<kTallyRecordLength>(), tally.path(), number));
      },
      [&tally](std::uint64_t number) { return tally.cut_short_reason(number); });
  return records;
}

// The key of a record's town: its folded words, without a region it names that is the record's
// own ("Gulfport, MS" under MS is Gulfport). A town of no letter or digit is one only with
// itself.
std::string town_key_of(const TallyRecord& record, const PostalRegions& regions) {
  const LocationReading reading = read_location(record.town);
  std::string key = !reading.region.empty() && !record.region.empty() &&
                            regions.region_text(reading.region) == record.region
                        ? town_key(reading.town)
                        : town_key(record.town);
  if (key.empty()) return std::string(1, '\0') + record.town;
  return key;
}

// What the board's callers who typed a town with a region gave.
struct BoardRegion {
  const std::string* region = nullptr;  // the one region given, if only one was
  bool disagree = false;
  std::int64_t users = 0;
};

std::int64_t* counts_of(TallyCounts& counts, std::size_t i) {
  std::int64_t* all[5] = {&counts.users, &counts.calls, &counts.downloads, &counts.uploads,
                          &counts.messages};
  return all[i];
}

// a + b into sum, unless it leaves the range a count of this width holds.
bool add_count(std::int64_t a, std::int64_t b, CountWidth width, std::int64_t& sum) {
  if (width == CountWidth::kSixteenBits) {
    if (!kCountRange.holds(a + b)) return false;
    sum = a + b;
    return true;
  }
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  if (b > 0 ? a > kMost - b : a < kLeast - b) return false;
  sum = a + b;
  return true;
}

// The records that become one.
struct Group {
  std::size_t first = 0;     // index of its first record
  std::size_t spelling = 0;  // index of the record whose town text it shows
  std::int64_t spelling_users = -1;
  TallyCounts counts;
  std::size_t records = 0;
  bool kept_apart = false;  // its sums would leave a count's range
};

void encode(const TallyRecord& record, CountWidth width, char* out) {
  std::memset(out, 0, kTallyRecordLength);
  // Each text with the NUL that ends it in its field, which a record's texts always leave room for.
  record.town.copy(out + kTownFieldOffset, kTownFieldLength - 1);
  record.region.copy(out + kRegionFieldOffset, kRegionFieldLength - 1);
  TallyCounts counts = record.counts;
  if (width == CountWidth::kWide || record.wide) {
    const std::int64_t wide[5] = {counts.users, counts.calls, counts.downloads, counts.uploads,
                                  counts.messages};
    write_wide_counts(out, wide);
    return;
  }
  constexpr std::size_t kOffsets[5] = {kUsersOffset, kCallsOffset, kDownloadsOffset, kUploadsOffset,
                                       kMessagesOffset};
  for (std::size_t i = 0; i < 5; ++i) {
    write_int16_le(out + kOffsets[i], static_cast<std::int16_t>(*counts_of(counts, i)));
  }
}

std::string place_text(const TallyRecord& record) {
  return platform::printable(record.region.empty() ? record.town
                                                   : record.town + ", " + record.region);
}

}  // namespace

TownMergeSummary merge_towns(const std::string& tally_path, const TownMergeRules& rules) {
  std::vector<TallyRecord> records = read_records(tally_path);
  const PostalRegions& regions = postal_regions(rules.area_codes);

  // Each record's town, as a number for the town key.
  std::unordered_map<std::string, std::uint32_t> town_numbers;
  std::vector<std::uint32_t> town_of(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    town_of[i] = town_numbers.try_emplace(town_key_of(records[i], regions), town_numbers.size())
                     .first->second;
  }

  // A caller who named a place outside the table's regions is under the empty region from here
  // on, but never takes one from the board.
  std::vector<bool> named_no_region(records.size(), false);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].region != kNamedNoRegion) continue;
    named_no_region[i] = true;
    records[i].region.clear();
  }

  TownMergeSummary summary;
  const std::vector<std::string> typed_regions = [&] {
    std::vector<std::string> typed(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) typed[i] = records[i].region;
    return typed;
  }();
  std::vector<bool> given_region(records.size(), false);
  if (rules.region_from_board) {
    std::vector<BoardRegion> board(town_numbers.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].region.empty()) continue;
      BoardRegion& town = board[town_of[i]];
      if (town.region != nullptr && *town.region != records[i].region) town.disagree = true;
      town.region = &typed_regions[i];
      town.users += records[i].counts.users;
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      const BoardRegion& town = board[town_of[i]];
      if (!records[i].region.empty() || named_no_region[i] || town.region == nullptr ||
          town.disagree || town.users < 2 || read_location(records[i].town).outside_north_america) {
        continue;
      }
      records[i].region = *town.region;
      given_region[i] = true;
    }
  }

  // The groups, by town (its key, or its text as typed) and region.
  std::unordered_map<std::string, std::uint32_t> group_numbers;
  std::vector<Group> groups;
  std::vector<std::uint32_t> group_of(records.size());
  // The users of each spelling of a group, in the order first met.
  std::unordered_map<std::string, std::size_t> spelling_numbers;
  struct Spelling {
    std::uint32_t group;
    std::size_t record;
    std::int64_t users;
  };
  std::vector<Spelling> spellings;
  std::string key;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TallyRecord& record = records[i];
    key.clear();
    if (rules.merge_spellings) {
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, town_of[i]).ptr;
      key.append(digits, end);
    } else {
      key += record.town;
    }
    key += '\0';
    key += record.region;
    const auto [found, added] = group_numbers.try_emplace(key, groups.size());
    if (added)
      groups.push_back(Group{.first = i, .spelling = i, .spelling_users = -1, .counts = {}});
    const std::uint32_t g = group_of[i] = found->second;
    Group& group = groups[g];
    ++group.records;
    for (std::size_t c = 0; c < 5 && !group.kept_apart; ++c) {
      std::int64_t* sum = counts_of(group.counts, c);
      group.kept_apart =
          !add_count(*sum, *counts_of(records[i].counts, c), rules.count_width, *sum);
    }
    key.resize(key.find('\0') + 1);
    key += record.town;
    const auto [spelling, new_spelling] = spelling_numbers.try_emplace(key, spellings.size());
    if (new_spelling) spellings.push_back(Spelling{g, i, 0});
    spellings[spelling->second].users += record.counts.users;
  }
  for (const Spelling& spelling : spellings) {
    Group& group = groups[spelling.group];
    if (spelling.users > group.spelling_users) {
      group.spelling = spelling.record;
      group.spelling_users = spelling.users;
    }
  }

  std::vector<char> bytes;
  bytes.reserve(records.size() * kTallyRecordLength);
  const auto write = [&](const TallyRecord& record) {
    bytes.resize(bytes.size() + kTallyRecordLength);
    encode(record, rules.count_width, bytes.data() + bytes.size() - kTallyRecordLength);
    ++summary.towns;
  };
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Group& group = groups[group_of[i]];
    if (group.kept_apart) {
      // As the survey tallied it.
      if (group.first == i) {
        summary.warnings.push_back(
            std::string(tally_path) + ": the " + std::to_string(group.records) + " spellings of " +
            place_text(records[group.spelling]) +
            " are kept apart: their sums together would leave the range of a count");
      }
      TallyRecord as_tallied = records[i];
      as_tallied.region = typed_regions[i];
      write(as_tallied);
      continue;
    }
    if (given_region[i])
      summary.users_given_region += static_cast<std::uint64_t>(records[i].counts.users);
    if (group.first != i) continue;
    TallyRecord merged = records[group.spelling];
    merged.counts = group.counts;
    write(merged);
  }
  platform::File file(tally_path, platform::OpenMode::kReadWriteEmpty, platform::Links::kRefuse);
  file.write_at(0, bytes.data(), bytes.size());
  file.close();
  return summary;
}

}  // namespace marvol::survey
