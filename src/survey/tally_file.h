#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file.h"
#include "platform/shared_mapping.h"

namespace marvol::survey {

inline constexpr const char* kTallyFileName = "CITY.DAT";

// The longest texts a tally record holds: each field keeps at least one NUL after its text.
inline constexpr std::size_t kLongestTown = 30;
inline constexpr std::size_t kLongestRegion = 16;

// The tally file: one 128-byte record per distinct (town, region) pair, in order of first
// appearance. Opening creates the file or empties one left by an earlier run, so no user is
// ever counted twice.
//
// Records are written and changed in a shared memory mapping of the file, so each user's change
// is in the file (the page cache) as soon as add() returns, without a system call. The file is
// grown ahead in steps, its space allocated, and set back to its whole records when it is closed
// or destroyed, so after a failure it holds exactly the users tallied before it. A pair's record is
// found through an in-memory hash index of record numbers (8 bytes a slot, at most half the slots
// in use): the keys themselves are compared against the record bytes in the mapping. Since the file
// starts empty and no pair gets two records, this finds what a search of the records in order would
// find.
class TallyFile {
 public:
  explicit TallyFile(const std::string& path = kTallyFileName);
  ~TallyFile();
  TallyFile(const TallyFile&) = delete;
  TallyFile& operator=(const TallyFile&) = delete;

  const std::string& path() const { return file_.path(); }
  std::uint64_t record_count() const { return record_count_; }

  // Adds one user: 1 to users and each figure to its sum, every sum exact and checked against
  // -32768..32767 in the order users, calls, downloads, uploads, messages; a sum out of range is
  // a failure and leaves the record as it was. A pair without a record gets a new one, unless
  // its downloads, uploads or messages figure (checked in that order) is out of range, which is
  // a failure that writes nothing. town holds at most 30 bytes and region at most 16, neither a
  // NUL; other texts are a failure.
  void add(std::string_view town, std::string_view region, std::int16_t calls,
           std::int32_t downloads, std::int32_t uploads, std::int32_t messages) {
    add(Key(town, region), calls, downloads, uploads, messages);
  }

  // A pair with its hash, worked out once for prefetch_slot(), prefetch_record() and add().
  struct Key {
    Key(std::string_view town_text, std::string_view region_text);
    std::string_view town;
    std::string_view region;
    std::uint32_t hash;
  };
  void add(const Key& key, std::int16_t calls, std::int32_t downloads, std::int32_t uploads,
           std::int32_t messages);

  // Hints for a caller that knows the pairs of users to come: prefetch_slot() for a user a few
  // steps ahead, then prefetch_record() when that user is closer, so that add() finds the index
  // slot and the record in the cache. They change nothing.
  void prefetch_slot(const Key& key) const;
  void prefetch_record(const Key& key) const;

  void close();

 private:
  struct Slot {
    std::uint32_t record = 0;  // record number, 0 for an empty slot
    std::uint32_t hash = 0;
  };

  char* record_bytes(std::uint32_t record) const;
  bool holds(std::uint32_t record, std::string_view town, std::string_view region) const;
  void update(std::uint32_t record, std::int16_t calls, std::int32_t downloads,
              std::int32_t uploads, std::int32_t messages);
  std::uint32_t append(std::string_view town, std::string_view region, std::int16_t calls,
                       std::int32_t downloads, std::int32_t uploads, std::int32_t messages);
  void grow_index();

  platform::File file_;
  platform::SharedMapping mapping_;
  std::uint64_t record_count_ = 0;
  std::uint64_t allocated_records_ = 0;  // room in the file, record_count_ or more
  std::vector<Slot> slots_;
  std::size_t used_slots_ = 0;
};

}  // namespace marvol::survey
