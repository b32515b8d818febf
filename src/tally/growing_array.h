#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/large_buffer.h"

namespace marvol::survey {

// Elements numbered from 0, kept in blocks of doubling size (16384, 32768, ...) taken from the
// system directly: growing copies nothing and moves no element, and the memory goes back to the
// system with the array, before the steps after the survey need theirs. New elements start with
// every byte zero (see LargeBuffer): a block takes memory only as far as it is used, so that
// blocks this large cost a small tally a few pages, and growing is seldom.
template <typename T>
class GrowingArray {
  // Elements whose bytes are all zero are there once the block is: no constructor runs.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // Element i, which must be below size().
  T& operator[](std::uint32_t i) const {
    const Where where = where_of(i);
    return reinterpret_cast<T*>(blocks_[where.block]->data())[where.offset];
  }
  std::uint64_t size() const { return size_; }

  // Room for elements up to i; the new ones zero. Throws std::bad_alloc without memory.
  void grow_to_hold(std::uint32_t i) {
    while (i >= size_) {
      const std::size_t block = where_of(static_cast<std::uint32_t>(size_)).block;
      const std::size_t count = kFirstBlock << block;
      // A later block is made while the other parts of a tally grow too: apart, its page faults
      // do not wait on theirs.
      blocks_[block] = std::make_unique<platform::LargeBuffer>(
          count * sizeof(T), block == 0 ? platform::LargeBuffer::Placement::kBesideOthers
                                        : platform::LargeBuffer::Placement::kApart);
      size_ += count;
    }
  }

 private:
  static constexpr std::size_t kFirstShift = 14;
  static constexpr std::size_t kFirstBlock = std::size_t{1} << kFirstShift;
  // Enough blocks for every 32-bit number.
  static constexpr std::size_t kBlocks = 32 - kFirstShift + 1;

  struct Where {
    std::size_t block;
    std::size_t offset;
  };
  // Block b holds elements (2^b - 1) * 16384 to (2^(b+1) - 1) * 16384 - 1.
  static Where where_of(std::uint32_t i) {
    const std::uint64_t scaled = (std::uint64_t{i} >> kFirstShift) + 1;
    const auto block = static_cast<std::size_t>(std::bit_width(scaled) - 1);
    const std::uint64_t first = ((std::uint64_t{1} << block) - 1) << kFirstShift;
    return Where{block, static_cast<std::size_t>(i - first)};
  }

  std::array<std::unique_ptr<platform::LargeBuffer>, kBlocks> blocks_{};
  std::uint64_t size_ = 0;
};

}  // namespace marvol::survey
