#include "tally/town_merge.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <tuple>
#include <vector>

#include "places/location_text.h"
#include "places/place_text.h"
#include "places/postal_regions.h"
#include "places/town_key.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "platform/printable.h"
#include "platform/record_file.h"
#include "tally/place_tallies.h"

namespace marvol::survey {
namespace {

// Numbers for keys in the order first met, for at most a known number of keys: an
// open-addressing table of 8-byte slots (the key's hash above the number + 1) at most half
// full, so that it never grows and most lookups touch one slot. The keys themselves are the
// caller's; same(number) says whether key number is the one looked for.
class FirstMet {
 public:
  explicit FirstMet(std::size_t most)
      : slots_(std::bit_ceil(std::max<std::size_t>(2 * most, 16)), 0), mask_(slots_.size() - 1) {}

  // The number of the key, and whether it is new (then the next number).
  template <class Same>
  std::pair<std::uint32_t, bool> number_of(std::uint64_t hash, Same&& same) {
    const auto high = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask_;; slot = (slot + 1) & mask_) {
      const std::uint64_t entry = slots_[slot];
      if (entry == 0) {
        slots_[slot] = (std::uint64_t{high} << 32) | (count_ + 1);
        return {count_++, true};
      }
      const auto number = static_cast<std::uint32_t>(entry) - 1;
      if (static_cast<std::uint32_t>(entry >> 32) == high && same(number)) return {number, false};
    }
  }
  std::uint32_t size() const { return count_; }

 private:
  std::vector<std::uint64_t> slots_;
  std::size_t mask_;
  std::uint32_t count_ = 0;
};

std::uint64_t text_hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

// A well-mixed hash of a number (the finaliser of splitmix64).
std::uint64_t number_hash(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
  return x ^ (x >> 31);
}

std::string_view field_text(const char* record, std::size_t offset, std::size_t length) {
  const void* end = std::memchr(record + offset, 0, length);
  return {record + offset,
          static_cast<std::size_t>(static_cast<const char*>(end) - (record + offset))};
}

// The counts of a record, 16-bit or wide, in the order users, calls, downloads, uploads,
// messages.
constexpr std::size_t kCountOffsets[5] = {kUsersOffset, kCallsOffset, kDownloadsOffset,
                                          kUploadsOffset, kMessagesOffset};
std::array<std::int64_t, 5> counts_of(const char* record) {
  std::array<std::int64_t, 5> counts{};
  const bool wide = is_wide_tally_record(record);
  for (std::size_t i = 0; i < 5; ++i) {
    counts[i] = wide ? read_int64_le(record + kWideCountsOffset + i * kWideCountLength)
                     : read_int16_le(record + kCountOffsets[i]);
  }
  return counts;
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

void write_counts(char* record, const std::array<std::int64_t, 5>& counts, CountWidth width) {
  std::memset(record + kUsersOffset, 0, kTallyRecordLength - kUsersOffset);
  if (width == CountWidth::kWide) {
    write_wide_counts(record, {counts[0], counts[1], counts[2], counts[3], counts[4]});
    return;
  }
  for (std::size_t i = 0; i < 5; ++i) {
    write_int16_le(record + kCountOffsets[i], static_cast<std::int16_t>(counts[i]));
  }
}

// The records that become one.
struct Group {
  std::uint32_t first = 0;     // its first record
  std::uint32_t spelling = 0;  // the record whose town text it shows
  std::array<std::int64_t, 5> counts{};
  std::uint32_t records = 0;
  std::uint16_t region = 0;
  bool kept_apart = false;  // its sums would leave a count's range
  // Every record of it was tallied under its region: the tally gave no two the same text.
  bool texts_distinct = true;
};

// What the board's callers who typed a town with a region gave.
struct BoardRegion {
  std::uint16_t region = 0;  // the one region given (0: none yet)
  bool disagree = false;
  std::int64_t users = 0;
};

// One record of the tally as the merge needs it; its town text is kept apart.
struct Place {
  std::array<std::int64_t, 5> counts;
  std::uint32_t key;     // the number of its town's key
  std::uint16_t region;  // the number of its region, 0 for the empty one
  bool named_no_region;  // a caller named a place outside the table's regions
  bool abroad;           // its town text names a place abroad
  bool given_region;     // it took its region from the board's callers
};

// The town texts of the records, one after the other.
class Towns {
 public:
  void add(std::string_view town) {
    bytes_ += town;
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  }
  std::string_view operator[](std::uint32_t i) const {
    const std::uint32_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(start, ends_[i] - start);
  }
  std::size_t size() const { return ends_.size(); }

 private:
  std::string bytes_;
  std::vector<std::uint32_t> ends_;
};

// The spelling most of a group's users typed, of equal ones the first met; records holds the
// group's records in order. Where a record's region was changed, its text may stand in another
// record of the group too (one with a region the board gave), and is counted once.
std::uint32_t majority_spelling(std::vector<std::uint32_t>& records, const Towns& towns,
                                const std::vector<Place>& places, bool texts_distinct) {
  if (texts_distinct) {
    // Each record its own text, in record order: the first of the most users.
    std::uint32_t best = records.front();
    for (const std::uint32_t i : records) {
      if (places[i].counts[0] > places[best].counts[0]) best = i;
    }
    return best;
  }
  std::stable_sort(records.begin(), records.end(),
                   [&towns](std::uint32_t a, std::uint32_t b) { return towns[a] < towns[b]; });
  std::uint32_t best = records.front();
  std::int64_t best_users = -1;
  for (std::size_t start = 0; start < records.size();) {
    std::size_t end = start;
    std::int64_t users = 0;
    std::uint32_t first = records[start];
    for (; end < records.size() && towns[records[end]] == towns[records[start]]; ++end) {
      users += places[records[end]].counts[0];
      first = std::min(first, records[end]);
    }
    if (users > best_users || (users == best_users && first < best)) {
      best = first;
      best_users = users;
    }
    start = end;
  }
  return best;
}

}  // namespace

TownMergeSummary merge_towns(const std::string& tally_path, const TownMergeRules& rules) {
  platform::RecordFile tally(tally_path, kTallyRecordLength, platform::OpenMode::kRead,
                             platform::Links::kRefuse);
  const std::uint64_t count = tally.record_count();
  if (count >= std::numeric_limits<std::uint32_t>::max()) {
    throw Failure(tally_path + ": too many places to merge");
  }
  const auto n = static_cast<std::uint32_t>(count);
  const PostalRegions& postal = postal_regions(rules.area_codes);

  // Each record's town text, region and town key, the region and the key as numbers; region 0
  // is the empty one.
  std::vector<std::string> regions(1);
  FirstMet region_numbers(64);
  FirstMet key_numbers(n);
  std::string keys;                     // every key, one after the other
  std::vector<std::uint32_t> key_ends;  // by key number, where it ends in keys
  std::vector<Place> places;
  places.reserve(n);
  Towns towns;
  char key[kTownFieldLength];
  std::uint16_t last_region = 0;  // most records follow one of the same region
  tally.for_each_record(
      count, 512,
      [&](std::span<const char> bytes, std::uint64_t number) {
        const char* at = bytes.data();
        if (std::memchr(at + kTownFieldOffset, 0, kTownFieldLength) == nullptr ||
            std::memchr(at + kRegionFieldOffset, 0, kRegionFieldLength) == nullptr) {
          // The failure naming the field without its end.
          decode_tally_record(bytes.first<kTallyRecordLength>(), tally_path, number);
        }
        const std::string_view town = field_text(at, kTownFieldOffset, kTownFieldLength);
        std::string_view region = field_text(at, kRegionFieldOffset, kRegionFieldLength);
        Place place{.counts = counts_of(at),
                    .key = 0,
                    .region = 0,
                    .named_no_region = region == kNamedNoRegion,
                    .abroad = false,
                    .given_region = false};
        if (place.named_no_region) region = {};
        if (!region.empty() && region == regions[last_region]) {
          place.region = last_region;
        } else if (!region.empty()) {
          const auto [r, added] = region_numbers.number_of(
              text_hash(region), [&](std::uint32_t k) { return regions[k + 1] == region; });
          if (added) {
            // The tally's regions are those of a table, a few hundred at most.
            if (regions.size() > std::numeric_limits<std::uint16_t>::max()) {
              throw Failure(tally_path + ": too many regions to merge");
            }
            regions.emplace_back(region);
          }
          place.region = last_region = static_cast<std::uint16_t>(r + 1);
        }
        // A town text that the location rule has not read may name its own region ("Gulfport,
        // MS" under MS is Gulfport), or a place abroad.
        // The location rule and the key read a town in code page 437.
        std::string converted;
        std::string_view shown = town;
        if (rules.text == TallyText::kUtf8) {
          converted = cp437_town(town, rules.text);
          shown = converted;
        }
        std::string_view keyed = shown;
        if (rules.towns_as_typed) {
          const LocationReading reading = read_location(shown);
          place.abroad = reading.outside_north_america;
          if (!reading.region.empty() && !region.empty() &&
              postal.stands_for(region, reading.region)) {
            keyed = reading.town;
          }
        }
        std::size_t length = town_key(keyed, key);
        if (length == 0) {
          // A town of no letter or digit is one only with itself.
          key[0] = '\0';
          std::memcpy(key + 1, town.data(), town.size());
          length = town.size() + 1;
        }
        const std::string_view key_text(key, length);
        const auto [k, new_key] = key_numbers.number_of(text_hash(key_text), [&](std::uint32_t i) {
          const std::size_t start = i == 0 ? 0 : key_ends[i - 1];
          return std::string_view(keys).substr(start, key_ends[i] - start) == key_text;
        });
        if (new_key) {
          keys += key_text;
          key_ends.push_back(static_cast<std::uint32_t>(keys.size()));
        }
        place.key = k;
        places.push_back(place);
        towns.add(town);
      },
      [&tally](std::uint64_t number) { return tally.cut_short_reason(number); });
  tally.close();

  TownMergeSummary summary;
  if (rules.region_from_board) {
    std::vector<BoardRegion> board(key_numbers.size());
    for (const Place& place : places) {
      if (place.region == 0) continue;
      BoardRegion& town = board[place.key];
      if (town.region != 0 && town.region != place.region) town.disagree = true;
      town.region = place.region;
      town.users += place.counts[0];
    }
    for (Place& place : places) {
      const BoardRegion& town = board[place.key];
      if (place.region != 0 || place.named_no_region || place.abroad || town.region == 0 ||
          town.disagree || town.users < 2) {
        continue;
      }
      place.region = town.region;
      place.given_region = true;
    }
  }

  // The groups, by town (its key, or its text as typed) and region, and the records of each
  // group of more than one.
  // In a merge, the groups of a town key are few (one for each region it is in) and found
  // from the key; as typed, a text's group is looked up by the text.
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> first_group_of_key(rules.merge_spellings ? key_numbers.size() : 0,
                                                kNone);
  std::vector<std::uint32_t> next_group_of_key;
  FirstMet group_numbers(rules.merge_spellings ? 0 : n);
  std::vector<Group> groups;
  std::vector<std::uint32_t> group_of(n);
  std::vector<std::uint32_t> next_in_group(n, 0);  // 1 + the next record of its group, or 0
  std::vector<std::uint32_t> last_in_group;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Place& place = places[i];
    std::uint32_t g = kNone;
    bool new_group = false;
    if (rules.merge_spellings) {
      g = first_group_of_key[place.key];
      while (g != kNone && groups[g].region != place.region) g = next_group_of_key[g];
      if (g == kNone) {
        g = static_cast<std::uint32_t>(groups.size());
        next_group_of_key.push_back(first_group_of_key[place.key]);
        first_group_of_key[place.key] = g;
        new_group = true;
      }
    } else {
      const std::string_view town = towns[i];
      const std::uint64_t hash = text_hash(town) ^ number_hash(place.region);
      std::tie(g, new_group) = group_numbers.number_of(hash, [&](std::uint32_t k) {
        return groups[k].region == place.region && towns[groups[k].first] == town;
      });
    }
    if (new_group) {
      groups.push_back(Group{.first = i,
                             .spelling = i,
                             .counts = {},
                             .records = 0,
                             .region = place.region,
                             .kept_apart = false,
                             .texts_distinct = true});
      last_in_group.push_back(i);
    } else {
      next_in_group[last_in_group[g]] = i + 1;
      last_in_group[g] = i;
    }
    group_of[i] = g;
    Group& group = groups[g];
    ++group.records;
    if (place.given_region || place.named_no_region) group.texts_distinct = false;
    for (std::size_t c = 0; c < 5 && !group.kept_apart; ++c) {
      group.kept_apart =
          !add_count(group.counts[c], place.counts[c], rules.count_width, group.counts[c]);
    }
  }
  std::vector<std::uint32_t> members;
  for (Group& group : groups) {
    if (group.records == 1) continue;
    members.clear();
    for (std::uint32_t i = group.first + 1; i != 0; i = next_in_group[i - 1]) {
      members.push_back(i - 1);
    }
    group.spelling = majority_spelling(members, towns, places, group.texts_distinct);
  }

  // The records in order: a group's at the place of its first, those of a group kept apart
  // each as the survey tallied it, a place named outside the table under the empty region.
  platform::File file(tally_path, platform::OpenMode::kReadWriteEmpty, platform::Links::kRefuse);
  std::vector<char> buffer(512 * kTallyRecordLength);
  std::size_t in_buffer = 0;
  std::uint64_t written = 0;
  const auto write = [&](std::string_view town, std::uint16_t region,
                         const std::array<std::int64_t, 5>& counts) {
    char* record = buffer.data() + in_buffer * kTallyRecordLength;
    std::memset(record, 0, kTallyRecordLength);
    // Each text with the NUL that ends it in its field, which a record's texts always leave
    // room for.
    town.copy(record + kTownFieldOffset, kTownFieldLength - 1);
    regions[region].copy(record + kRegionFieldOffset, kRegionFieldLength - 1);
    write_counts(record, counts, rules.count_width);
    if (++in_buffer == 512) {
      file.write_at(written * kTallyRecordLength, buffer.data(), in_buffer * kTallyRecordLength);
      written += in_buffer;
      in_buffer = 0;
    }
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    const Place& place = places[i];
    const Group& group = groups[group_of[i]];
    if (group.kept_apart) {
      if (group.first == i) {
        const std::string& region = regions[group.region];
        const std::string shown =
            std::string(towns[group.spelling]) + (region.empty() ? "" : ", " + region);
        summary.warnings.push_back(tally_path + ": the " + std::to_string(group.records) +
                                   " spellings of " + platform::printable(shown) +
                                   " are kept apart: their sums together would leave the range "
                                   "of a count");
      }
      write(towns[i], place.given_region ? 0 : place.region, place.counts);
      continue;
    }
    if (place.given_region)
      summary.users_given_region += static_cast<std::uint64_t>(place.counts[0]);
    if (group.first == i) write(towns[group.spelling], group.region, group.counts);
  }
  file.write_at(written * kTallyRecordLength, buffer.data(), in_buffer * kTallyRecordLength);
  summary.towns = written + in_buffer;
  file.close();
  return summary;
}

}  // namespace marvol::survey
