/*
 * Turns town and region keys into dense numbers that several threads can ask for at once. A key's
 * hash picks a shard and a starting slot; id_of() probes that shard's table, and on a miss takes
 * the shard's lock, probes again and adds. Bytes are written before the slot that names them, and
 * a larger table is filled before its pointer is stored, so readers without a lock meet finished
 * entries. The number counter, the place blocks and the table memory are shared by all shards and
 * have atomics or a lock of their own.
 */
#include "survey/place_index.h"

#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "platform/failure.h"
#include "platform/processor_hints.h"

namespace marvol::survey {
namespace {

constexpr std::size_t kFirstSlots = 64;  // in each shard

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

}  // namespace

PlaceKey::PlaceKey(std::string_view town, std::string_view region) {
  if (town.size() > kLongestTown || region.size() > kLongestRegion) [[unlikely]] {
    throw Failure("a place of a " + std::to_string(town.size()) + "-byte town and a " +
                  std::to_string(region.size()) + "-byte region, longer than a tally record holds");
  }
  if (!town.empty()) std::memcpy(bytes.data(), town.data(), town.size());
  if (!region.empty()) std::memcpy(bytes.data() + kTownBytes, region.data(), region.size());
  // Eight bytes at a time, each folded in by a multiply.
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t mixed = 0x243F6A8885A308D3u;
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    // A multiply carries differences only towards the higher bits, so the shift below brings them
    // back down before the next word is mixed in.
    mixed = (mixed ^ word) * kMultiplier;
    mixed ^= mixed >> 29;
  }
  hash = static_cast<std::uint32_t>(mixed ^ (mixed >> 32));
}

std::unique_ptr<PlaceIndex::Table> PlaceIndex::new_table(std::size_t slot_count) {
  const std::size_t bytes = slot_count * sizeof(std::atomic<std::uint64_t>);
  char* memory = nullptr;
  {
    const std::lock_guard<std::mutex> lock(table_memory_lock_);
    table_blocks_.reserve(table_blocks_.size() + 1);
    if (bytes >= kTableBlockBytes / 2) {
      table_blocks_.push_back(std::make_unique<platform::LargeBuffer>(bytes));
      memory = table_blocks_.back()->data();
    } else {
      // What is left of the old block is abandoned when a table does not fit. A first table takes
      // 64 * 8 = 512 bytes; one of 65536 slots reaches half a block and never comes here.
      if (cut_left_ < bytes) {
        table_blocks_.push_back(std::make_unique<platform::LargeBuffer>(kTableBlockBytes));
        cut_from_ = table_blocks_.back()->data();
        cut_left_ = kTableBlockBytes;
      }
      memory = cut_from_;
      cut_from_ += bytes;
      cut_left_ -= bytes;
    }
  }
  // The mask works only for a power of two, so callers pass 64 or a doubling of it. The trailing
  // () zeroes the slots, which marks them empty. Table does not own them: table_blocks_ does.
  return std::make_unique<Table>(
      Table{slot_count - 1, new (memory) std::atomic<std::uint64_t>[slot_count]()});
}

PlaceIndex::PlaceIndex(std::uint64_t most_places) {
  std::size_t shard_bits = 0;
  while (shard_bits < kMostShardBits && (kPlacesPerShard << shard_bits) < most_places) ++shard_bits;
  // For 20000 places the loop stops at 4 bits (2048 << 4 = 32768), giving 16 shards and a shift of
  // 28. With one shard the shift is 32, defined only because shard_of() widens the hash to 64
  // bits.
  shard_shift_ = static_cast<unsigned>(32 - shard_bits);
  const std::size_t shard_count = std::size_t{1} << shard_bits;
  shards_ = std::make_unique<Shard[]>(shard_count);
  for (std::size_t i = 0; i < shard_count; ++i) {
    Shard& shard = shards_[i];
    shard.tables.push_back(new_table(kFirstSlots));
    shard.table.store(shard.tables.back().get());
  }
}

PlaceIndex::~PlaceIndex() {
  for (std::atomic<platform::LargeBuffer*>& block : blocks_) delete block.load();
}

const PlaceKey::Bytes& PlaceIndex::bytes(std::uint32_t id) const {
  // Block b starts at number (2^b - 1) * 4096. For id 5000: 5000 >> 12 is 1, plus 1 has bit width
  // 2, so block 1, which starts at 4096, and entry 904. The id must have been given out, or the
  // block may still be null.
  const std::size_t block =
      static_cast<std::size_t>(std::bit_width((std::uint64_t{id} >> kFirstBlockShift) + 1) - 1);
  const std::uint64_t block_first = ((std::uint64_t{1} << block) - 1) << kFirstBlockShift;
  const platform::LargeBuffer* places = blocks_[block].load(std::memory_order_acquire);
  return reinterpret_cast<const PlaceKey::Bytes*>(places->data())[id - block_first];
}

PlaceKey::Bytes& PlaceIndex::place(std::uint32_t id) {
  const std::size_t block =
      static_cast<std::size_t>(std::bit_width((std::uint64_t{id} >> kFirstBlockShift) + 1) - 1);
  platform::LargeBuffer* places = blocks_[block].load(std::memory_order_acquire);
  if (places == nullptr) {
    // Shards add places at once: the first to put a block in its place wins.
    auto made = std::make_unique<platform::LargeBuffer>(sizeof(PlaceKey::Bytes)
                                                        << (kFirstBlockShift + block));
    // Locks of different shards do not exclude each other here. On a lost race the exchange loads
    // the winner's block into places, and made frees the spare one.
    if (blocks_[block].compare_exchange_strong(places, made.get(), std::memory_order_acq_rel)) {
      places = made.release();
    }
  }
  const std::uint64_t block_first = ((std::uint64_t{1} << block) - 1) << kFirstBlockShift;
  return reinterpret_cast<PlaceKey::Bytes*>(places->data())[id - block_first];
}

void PlaceIndex::prefetch_slot(const PlaceKey& key) const {
  const Table& table = *shard_of(key.hash).table.load(std::memory_order_acquire);
  platform::prefetch_for_read(&table.slots[key.hash & table.mask]);
}

void PlaceIndex::prefetch_place(const PlaceKey& key) const {
  const Table& table = *shard_of(key.hash).table.load(std::memory_order_acquire);
  const std::uint64_t slot = table.slots[key.hash & table.mask].load(std::memory_order_acquire);
  // Only the first slot is looked at, so a key pushed further along by probing just goes without
  // the hint. Slot 0 must be ruled out before the 1 is taken off.
  if (slot != 0 && static_cast<std::uint32_t>(slot >> 32) == key.hash) {
    platform::prefetch_for_read(&bytes(static_cast<std::uint32_t>(slot) - 1));
  }
}

std::uint32_t PlaceIndex::find(const Table& table, const PlaceKey& key) const {
  for (std::size_t index = key.hash & table.mask;; index = (index + 1) & table.mask) {
    const std::uint64_t slot = table.slots[index].load(std::memory_order_acquire);
    // Slots are never cleared, so an empty one ends the run. The loop relies on there being one,
    // which the growth rule in id_of() ensures.
    if (slot == 0) return 0;
    if (static_cast<std::uint32_t>(slot >> 32) == key.hash) {
      const auto id_plus_one = static_cast<std::uint32_t>(slot);
      if (same_bytes(bytes(id_plus_one - 1), key.bytes)) return id_plus_one;
    }
  }
}

void PlaceIndex::put(Table& table, std::uint32_t hash, std::uint32_t id) {
  // Needs a key not yet in the table and no other writer: the shard's lock is held, or the table
  // is still private.
  std::size_t index = hash & table.mask;
  while (table.slots[index].load(std::memory_order_relaxed) != 0) index = (index + 1) & table.mask;
  table.slots[index].store(std::uint64_t{hash} << 32 | (std::uint64_t{id} + 1),
                           std::memory_order_release);
}

std::uint32_t PlaceIndex::id_of(const PlaceKey& key) {
  Shard& shard = shard_of(key.hash);
  if (const std::uint32_t found = find(*shard.table.load(std::memory_order_acquire), key)) {
    return found - 1;
  }
  const std::lock_guard<std::mutex> lock(shard.adding);
  Table* table = shard.table.load(std::memory_order_relaxed);
  if (const std::uint32_t found = find(*table, key)) return found - 1;

  const std::uint32_t id = size_.fetch_add(1, std::memory_order_acq_rel);
  if (id == std::numeric_limits<std::uint32_t>::max() - 1) {
    throw Failure("more than 4294967294 distinct towns");
  }
  // No slot holds this id yet, so no find() can read the bytes while they are copied.
  place(id) = key.bytes;
  // With 64 slots the 48th place still fits (192 > 192 is false); the 49th doubles the table to
  // 128.
  if ((shard.used + 1) * 4 > (table->mask + 1) * 3) {
    // Outgrown: a table twice the size takes the place of this one, which stays for the threads
    // that may still be looking in it.
    std::unique_ptr<Table> larger = new_table((table->mask + 1) * 2);
    for (std::size_t i = 0; i <= table->mask; ++i) {
      const std::uint64_t slot = table->slots[i].load(std::memory_order_relaxed);
      if (slot != 0) {
        // The hash kept in the slot is enough to place it again, without reading the place's
        // bytes.
        put(*larger, static_cast<std::uint32_t>(slot >> 32), static_cast<std::uint32_t>(slot) - 1);
      }
    }
    shard.tables.push_back(std::move(larger));
    table = shard.tables.back().get();
  }
  put(*table, key.hash, id);
  ++shard.used;
  // Stored last, so a reader that gets a new table also sees the slots copied into it.
  shard.table.store(table, std::memory_order_release);
  return id;
}

}  // namespace marvol::survey
