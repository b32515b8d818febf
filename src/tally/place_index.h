#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "places/place_text.h"
#include "platform/large_buffer.h"
#include "tally/growing_array.h"

namespace marvol::survey {

// A (town, region) pair as the tally compares it: both texts NUL-padded to fixed lengths, with a
// hash of them, worked out once. The texts hold no NUL and are at most kLongestTown and
// kLongestRegion bytes long, as the users file and the region tables give them; a longer text is
// a failure, a fault of the program that made the key.
struct PlaceKey {
  PlaceKey() = default;
  PlaceKey(std::string_view town, std::string_view region);
  // The texts only, the hash 0 until hash_texts(): for a caller that fills many keys before it
  // hashes them, since reading a key's bytes just after writing them waits on the writes.
  struct TextsOnly {};
  PlaceKey(std::string_view town, std::string_view region, TextsOnly);
  void hash_texts();

  static constexpr std::size_t kTownBytes = kLongestTown + 1;
  using Bytes = std::array<char, kTownBytes + kLongestRegion + 1>;  // town, then region

  Bytes bytes{};
  std::uint32_t hash = 0;
};

// The distinct places met so far, each with a number from 0, given in the order they were added,
// in a hash table of 8-byte slots (at most four in five in use: most lookups find their place,
// within three slots on average, and a table that is larger by half costs more in memory than
// the search saves). It belongs to one thread: the
// survey gives each of its threads the places of its own share of the hashes.
class PlaceIndex {
 public:
  PlaceIndex();

  // The number of key's place, added if it is new. Without memory for a new place it throws
  // std::bad_alloc, and the index is as it was.
  std::uint32_t id_of(const PlaceKey& key);

  const PlaceKey::Bytes& bytes(std::uint32_t id) const { return places_[id]; }

  // Hints for a caller that knows the keys to come: prefetch_slot() for a key some steps ahead,
  // then prefetch_place() when it is closer (its slot in the cache by then), so that id_of()
  // finds the slot and the place's bytes in the cache. They change nothing.
  void prefetch_slot(const PlaceKey& key) const;
  void prefetch_place(const PlaceKey& key) const;

  std::uint32_t size() const { return size_; }

 private:
  static std::uint64_t* slots_of(const platform::LargeBuffer& table) {
    return reinterpret_cast<std::uint64_t*>(table.data());
  }
  std::uint32_t find(const PlaceKey& key) const;  // id + 1, or 0
  void grow();

  std::unique_ptr<platform::LargeBuffer> table_;  // slots: hash << 32 | id + 1; 0: empty
  std::size_t mask_;
  GrowingArray<PlaceKey::Bytes> places_;
  std::uint32_t size_ = 0;
};

}  // namespace marvol::survey
