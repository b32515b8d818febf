#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/large_buffer.h"
#include "survey/place_text.h"

namespace marvol::survey {

// A (town, region) pair as the tally compares it: both texts NUL-padded to fixed lengths, with a
// hash of them, worked out once. The texts hold no NUL and are at most kLongestTown and
// kLongestRegion bytes long, as the users file and the region tables give them; a longer text is
// a failure, a fault of the program that made the key.
struct PlaceKey {
  PlaceKey() = default;
  PlaceKey(std::string_view town, std::string_view region);

  static constexpr std::size_t kTownBytes = kLongestTown + 1;
  using Bytes = std::array<char, kTownBytes + kLongestRegion + 1>;  // town, then region

  Bytes bytes{};
  std::uint32_t hash = 0;
};

// The distinct places met so far, each with a number from 0, given in the order they were added.
// id_of() may be called on several threads at once. The places are spread by hash over shards,
// each with a lock and a hash table of 8-byte slots (at most three in four in use): a place
// already there is found without a lock, adding one takes its shard's lock only. A table outgrown
// is kept until the index goes, so a thread still looking in it stays safe; a place it misses
// there is looked for again under the lock.
//
// Shards only spread the adding of new places over several locks, and each costs a table of its
// own from the start: there is one for every 2048 places the index may have to hold, at most 64.
// most_places is what the caller knows of that (the users to tally bound the places); more
// places than it says still work, in fewer shards.
class PlaceIndex {
 public:
  static constexpr std::uint64_t kUnknownPlaces = std::numeric_limits<std::uint64_t>::max();
  explicit PlaceIndex(std::uint64_t most_places = kUnknownPlaces);
  ~PlaceIndex();
  PlaceIndex(const PlaceIndex&) = delete;
  PlaceIndex& operator=(const PlaceIndex&) = delete;

  // The number of key's place, added if it is new.
  std::uint32_t id_of(const PlaceKey& key);

  // The bytes of place id, one id_of() gave to this thread or to one that handed it on.
  const PlaceKey::Bytes& bytes(std::uint32_t id) const;

  // Hints for a thread that knows the keys to come: prefetch_slot() for a key some steps ahead,
  // then prefetch_place() when it is closer (its slot in the cache by then), so that id_of()
  // finds the slot and the place's bytes in the cache. They change nothing.
  void prefetch_slot(const PlaceKey& key) const;
  void prefetch_place(const PlaceKey& key) const;

  // Places so far; exact only when no thread is adding one.
  std::uint32_t size() const { return size_.load(std::memory_order_acquire); }

 private:
  // The tables and places are taken from the system directly, so that the memory goes back to
  // it with the index, before the steps after the survey need theirs.
  struct Table {
    std::size_t mask;
    std::atomic<std::uint64_t>* slots;  // hash << 32 | id + 1; 0: empty
  };
  struct Shard {
    std::atomic<Table*> table{nullptr};
    std::size_t used = 0;  // under the lock
    std::mutex adding;
    std::vector<std::unique_ptr<Table>> tables;  // every table made, the current one last
  };
  static constexpr std::size_t kMostShardBits = 6;
  static constexpr std::uint64_t kPlacesPerShard = 2048;
  // Places in blocks of doubling size (4096, 8192, ...), so that none moves once added.
  static constexpr std::size_t kFirstBlockShift = 12;
  static constexpr std::size_t kBlocks = 21;

  // The shard from the hash's top bits; the slot within its table from its low bits.
  Shard& shard_of(std::uint32_t hash) const { return shards_[std::uint64_t{hash} >> shard_shift_]; }
  std::uint32_t find(const Table& table, const PlaceKey& key) const;  // id + 1, or 0
  static void put(Table& table, std::uint32_t hash, std::uint32_t id);
  PlaceKey::Bytes& place(std::uint32_t id);  // making its block if it is the first there
  // A table of slot_count empty slots, cut from the table blocks; any thread may ask at once.
  std::unique_ptr<Table> new_table(std::size_t slot_count);

  unsigned shard_shift_;             // 32 less the shard bits
  std::unique_ptr<Shard[]> shards_;  // 1 << (32 - shard_shift_) of them
  std::array<std::atomic<platform::LargeBuffer*>, kBlocks> blocks_{};
  // The slot tables of every shard, cut one after the other from blocks of kTableBlockBytes (a
  // table of half that or more has one of its own): a large index has hundreds of small tables,
  // and unmapping each on its own, with its wait for every core the readers ran on, took 10 ms
  // of a 1,000,000-user run.
  static constexpr std::size_t kTableBlockBytes = std::size_t{1} << 20;
  std::mutex table_memory_lock_;
  // Under that lock: the blocks, and the rest of the one tables are cut from.
  std::vector<std::unique_ptr<platform::LargeBuffer>> table_blocks_;
  char* cut_from_ = nullptr;
  std::size_t cut_left_ = 0;
  std::atomic<std::uint32_t> size_{0};
};

}  // namespace marvol::survey
