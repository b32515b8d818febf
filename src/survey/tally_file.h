#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/large_buffer.h"
#include "survey/place_index.h"
#include "survey/tally_record.h"

namespace marvol::survey {

inline constexpr const char* kTallyFileName = "CITY.DAT";

// The range every count of a place keeps in a 16-bit record: what its signed 16-bit count holds,
// and no lower than the five columns of a list line show (-9999). This is the one limit on such
// sums; wide counts (CountWidth::kWide) have only the limits of 64 bits.
struct CountRange {
  std::int64_t lowest;
  std::int64_t highest;
  constexpr bool holds(std::int64_t count) const { return count >= lowest && count <= highest; }
};
inline constexpr CountRange kCountRange{-9999, 32767};

// The tally file: one 128-byte record per distinct (town, region) pair, in order of first
// appearance. Opening creates the file or empties one left by an earlier run, so no user is
// ever counted twice.
//
// The tally is kept in memory and written to the file with ordinary writes when it is closed or
// destroyed, so after a failure the file holds exactly the users tallied before it, and no other
// program can disturb the run by changing the file meanwhile. A pair's record is found through
// an index from pair to place number and a table from place number to record; since the tally
// starts empty and no pair gets two records, this finds what a search of the records in order
// would find. The index may be asked on other threads (places()), so that the survey's
// readers find the places of users ahead of the tally.
class TallyFile {
 public:
  // most_places sizes the index of places (see PlaceIndex): the users to tally bound them.
  // With CountWidth::kWide the records are wide (see tally_record.h) and the limits of the
  // counts are those of 64 bits, for the sums of every town and of all towns together.
  explicit TallyFile(const std::string& path = kTallyFileName,
                     std::uint64_t most_places = PlaceIndex::kUnknownPlaces,
                     CountWidth width = CountWidth::kSixteenBits);
  ~TallyFile();
  TallyFile(const TallyFile&) = delete;
  TallyFile& operator=(const TallyFile&) = delete;

  const std::string& path() const { return file_.path(); }
  std::uint64_t record_count() const { return record_places_.size(); }

  // Adds one user: 1 to users and each figure to its sum, every sum exact. A user whose sums
  // would not all stay in kCountRange (with wide counts: in 64 bits, for the town and for all
  // towns together) is left out: false, and nothing changes. A pair without a record gets a new
  // one, its counts starting from 0. town holds at most kLongestTown bytes and region at most
  // kLongestRegion, neither a NUL.
  bool add(std::string_view town, std::string_view region, std::int64_t calls,
           std::int64_t downloads, std::int64_t uploads, std::int64_t messages) {
    return add_to_place(places_.id_of(PlaceKey(town, region)), calls, downloads, uploads, messages);
  }

  // The same in two steps: the place of a key from places(), which may be used on any thread at
  // the same time as anything else here but close(); then add_to_place() with it, in user order.
  PlaceIndex& places() { return places_; }
  bool add_to_place(std::uint32_t place, std::int64_t calls, std::int64_t downloads,
                    std::int64_t uploads, std::int64_t messages);

  // Why add_to_place() left out a user with these figures: the first count, in the order users,
  // calls, downloads, uploads, messages, that would leave its range, and the place's texts
  // ("calls count 32760 + 8 leaves -9999..32767 for Oakdale, NC").
  std::string left_out_reason(std::uint32_t place, std::int64_t calls, std::int64_t downloads,
                              std::int64_t uploads, std::int64_t messages) const;

  // A hint for a caller that knows the places of users to come: add_to_place() then finds what
  // it needs in the cache. It changes nothing.
  void prefetch(std::uint32_t place) const;

  // Writes the records to the file and closes it; a failure to write is a failure.
  void close();

 private:
  // The five counts of a place; a place without a record yet has 0 users, one with a record
  // at least 1.
  struct PlaceTally {
    std::int16_t counts[5] = {};
  };
  struct WidePlaceTally {
    std::int64_t counts[5] = {};
  };

  // By place number, in blocks of 16384 (160 KiB, 640 KiB wide) taken from the system directly,
  // so that growing copies nothing and the memory goes back to the system with the tally.
  static constexpr std::size_t kBlockShift = 14;
  template <typename Tally>
  struct Block {
    Block();
    platform::LargeBuffer memory;
    Tally* tallies;
  };
  template <typename Tally>
  using Blocks = std::vector<std::unique_ptr<Block<Tally>>>;
  template <typename Tally>
  static Tally& tally_in(const Blocks<Tally>& blocks, std::uint32_t place) {
    return blocks[place >> kBlockShift]->tallies[place & ((std::uint32_t{1} << kBlockShift) - 1)];
  }
  PlaceTally& tally_of(std::uint32_t place) const { return tally_in(tallies_, place); }

  bool add_wide(std::uint32_t place, const std::int64_t (&figures)[5]);
  void write_records();

  platform::File file_;
  PlaceIndex places_;
  const bool wide_;
  Blocks<PlaceTally> tallies_;
  Blocks<WidePlaceTally> wide_tallies_;
  std::int64_t wide_totals_[5] = {};         // of all places, kept within 64 bits as each place is
  std::deque<std::uint32_t> record_places_;  // the place of each record, in record order
  bool written_ = false;
};

}  // namespace marvol::survey
