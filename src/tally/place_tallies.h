#pragma once

#include <cstdint>
#include <string>

#include "tally/growing_array.h"
#include "tally/place_index.h"
#include "tally/tally_record.h"

namespace marvol::survey {

// The range every count of a place keeps in a 16-bit record: what its signed 16-bit count holds,
// and no lower than the five columns of a list line show (-9999). This is the one limit on such
// sums; wide counts (CountWidth::kWide) have only the limits of 64 bits.
struct CountRange {
  std::int64_t lowest;
  std::int64_t highest;
  constexpr bool holds(std::int64_t count) const { return count >= lowest && count <= highest; }
};
inline constexpr CountRange kCountRange{-9999, 32767};

// One user's figures as the tally adds them: 1 user, then calls, downloads, uploads, messages.
struct UserFigures {
  std::int64_t calls = 0;
  std::int64_t downloads = 0;
  std::int64_t uploads = 0;
  std::int64_t messages = 0;
};

// The places of a tally, or of one share of its places, with their counts: a place gets a
// record when its first user is added, and the records are kept in the order of the user
// record numbers their first users had. The users of each place are added in record order, so
// that a count that would leave its range leaves out the same user as a tally of the whole file
// in one pass would.
class PlaceTallies {
 public:
  // A part of a tally of several keeps the record numbers of the first users of its records,
  // for their merge; they are then below 2^32 (see TallyFile::divide()).
  enum class FirstUsers { kNotKept, kKept };
  PlaceTallies(CountWidth width, FirstUsers first_users);

  PlaceIndex& places() { return places_; }
  const PlaceIndex& places() const { return places_; }

  // Adds the user of record number record (no lower than the last one added) to place: 1 to
  // users and each figure to its sum, every sum exact. A user whose sums would not all stay in
  // kCountRange (with wide counts: in 64 bits, for the town and for all the places here
  // together) is left out: false, and nothing changes. Without memory it throws std::bad_alloc,
  // and nothing changes either.
  bool add(std::uint32_t place, const UserFigures& figures, std::uint64_t record);

  // Why add() left out a user with these figures: the first count, in the order users, calls,
  // downloads, uploads, messages, that would leave its range, and the place's texts ("calls
  // count 32760 + 8 leaves -9999..32767 for Oakdale, NC").
  std::string left_out_reason(std::uint32_t place, const UserFigures& figures) const;

  // A hint for a caller that knows the places of users to come: add() then finds what it needs
  // in the cache. It changes nothing.
  void prefetch(std::uint32_t place) const;

  // The records, in order: the place of record i and (where kept) the record number of its
  // first user.
  std::uint64_t record_count() const { return record_count_; }
  std::uint32_t place_of_record(std::uint32_t i) const { return record_places_[i]; }
  std::uint64_t first_user_of_record(std::uint32_t i) const {
    return keeps_first_users_ ? first_users_[i] : 0;
  }

  // A hint for a caller about to write the record of place. It changes nothing.
  void prefetch_record(std::uint32_t place) const;

  // The counts of a place in the five count fields of record (16-bit, or wide).
  void write_counts(std::uint32_t place, char* record) const;

 private:
  struct PlaceTally {
    std::int16_t counts[5];
  };
  struct WidePlaceTally {
    std::int64_t counts[5];
  };
  bool add_wide(std::uint32_t place, const std::int64_t (&figures)[5]);
  // Makes the counts of every place up to place, zero.
  void start_tallies_to(std::uint32_t place);
  void note_record(std::uint32_t place, std::uint64_t record);

  const bool wide_;
  PlaceIndex places_;
  // By place; a place without a record yet has 0 users, one with a record at least 1.
  GrowingArray<PlaceTally> tallies_;
  GrowingArray<WidePlaceTally> wide_tallies_;
  std::uint32_t started_ = 0;         // places below it have their counts written
  std::int64_t wide_totals_[5] = {};  // of all places here, kept within 64 bits as each place is
  GrowingArray<std::uint32_t> record_places_;
  const bool keeps_first_users_;
  GrowingArray<std::uint32_t> first_users_;
  std::uint64_t record_count_ = 0;
};

}  // namespace marvol::survey
