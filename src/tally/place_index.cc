#include "tally/place_index.h"

#include <cstring>
#include <limits>
#include <string>

#include "platform/failure.h"
#include "platform/processor_hints.h"

namespace marvol::survey {
namespace {

// 64 KiB, enough for the places of one part of a tally of 1,000,000 users on 15 cores.
constexpr std::size_t kFirstSlots = 8192;

// Compared eight bytes at a time: a call to memcmp for 48 bytes costs more than this.
bool same_bytes(const PlaceKey::Bytes& a, const PlaceKey::Bytes& b) {
  static_assert(sizeof(PlaceKey::Bytes) % 8 == 0);
  std::uint64_t differ = 0;
  for (std::size_t at = 0; at < a.size(); at += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + at, 8);
    std::memcpy(&y, b.data() + at, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

std::uint64_t slot_of(std::uint32_t hash, std::uint32_t id) {
  return std::uint64_t{hash} << 32 | (std::uint64_t{id} + 1);
}

void put(std::uint64_t* slots, std::size_t mask, std::uint64_t slot) {
  std::size_t index = static_cast<std::uint32_t>(slot >> 32) & mask;
  while (slots[index] != 0) index = (index + 1) & mask;
  slots[index] = slot;
}

}  // namespace

PlaceKey::PlaceKey(std::string_view town, std::string_view region)
    : PlaceKey(town, region, TextsOnly{}) {
  hash_texts();
}

PlaceKey::PlaceKey(std::string_view town, std::string_view region, TextsOnly) {
  if (town.size() > kLongestTown || region.size() > kLongestRegion) [[unlikely]] {
    throw Failure("a place of a " + std::to_string(town.size()) + "-byte town and a " +
                  std::to_string(region.size()) + "-byte region, longer than a tally record holds");
  }
  if (!town.empty()) std::memcpy(bytes.data(), town.data(), town.size());
  if (!region.empty()) std::memcpy(bytes.data() + kTownBytes, region.data(), region.size());
}

void PlaceKey::hash_texts() {
  // Eight bytes at a time, each folded in by a multiply.
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t mixed = 0x243F6A8885A308D3u;
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    mixed = (mixed ^ word) * kMultiplier;
    mixed ^= mixed >> 29;
  }
  hash = static_cast<std::uint32_t>(mixed ^ (mixed >> 32));
}

PlaceIndex::PlaceIndex()
    : table_(std::make_unique<platform::LargeBuffer>(kFirstSlots * sizeof(std::uint64_t))),
      mask_(kFirstSlots - 1) {
  // Written now, by the thread that makes the index: looking in an untouched table and then
  // putting a place in it would fault each page twice.
  std::memset(table_->data(), 0, table_->size());
  places_.grow_to_hold(0);
}

void PlaceIndex::prefetch_slot(const PlaceKey& key) const {
  platform::prefetch_for_read(&slots_of(*table_)[key.hash & mask_]);
}

void PlaceIndex::prefetch_place(const PlaceKey& key) const {
  const std::uint64_t slot = slots_of(*table_)[key.hash & mask_];
  if (slot != 0 && static_cast<std::uint32_t>(slot >> 32) == key.hash) {
    platform::prefetch_for_read(&bytes(static_cast<std::uint32_t>(slot) - 1));
  }
}

std::uint32_t PlaceIndex::find(const PlaceKey& key) const {
  const std::uint64_t* const slots = slots_of(*table_);
  for (std::size_t index = key.hash & mask_;; index = (index + 1) & mask_) {
    const std::uint64_t slot = slots[index];
    if (slot == 0) return 0;
    if (static_cast<std::uint32_t>(slot >> 32) == key.hash) {
      const auto id_plus_one = static_cast<std::uint32_t>(slot);
      if (same_bytes(bytes(id_plus_one - 1), key.bytes)) return id_plus_one;
    }
  }
}

void PlaceIndex::grow() {
  const std::size_t slot_count = (mask_ + 1) * 2;
  // Apart, and written whole before it is looked in (see the constructor): the other parts of
  // a tally grow at about the same time.
  auto larger = std::make_unique<platform::LargeBuffer>(slot_count * sizeof(std::uint64_t),
                                                        platform::LargeBuffer::Placement::kApart);
  std::memset(larger->data(), 0, larger->size());
  std::uint64_t* const slots = slots_of(*larger);
  const std::uint64_t* const old = slots_of(*table_);
  for (std::size_t i = 0; i <= mask_; ++i) {
    if (old[i] != 0) put(slots, slot_count - 1, old[i]);
  }
  table_ = std::move(larger);
  mask_ = slot_count - 1;
}

std::uint32_t PlaceIndex::id_of(const PlaceKey& key) {
  if (const std::uint32_t found = find(key)) return found - 1;
  const std::uint32_t id = size_;
  if (id == std::numeric_limits<std::uint32_t>::max() - 1) {
    throw Failure("more than 4294967294 distinct towns");
  }
  // Memory first, so that a failure to have it changes nothing.
  if ((std::uint64_t{id} + 1) * 5 > (mask_ + 1) * 4) grow();
  places_.grow_to_hold(id);
  places_[id] = key.bytes;
  put(slots_of(*table_), mask_, slot_of(key.hash, id));
  ++size_;
  return id;
}

}  // namespace marvol::survey
