#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace marvol::platform {
namespace {

// Every byte of the buffer starts zero and can be written and read back, whatever its size,
// below, at and past the large page size, beside others or apart.
TEST(LargeBuffer, EveryByteStartsZeroAndCanBeWrittenAndReadBack) {
  for (const LargeBuffer::Placement placement :
       {LargeBuffer::Placement::kBesideOthers, LargeBuffer::Placement::kApart}) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{4095}, (std::size_t{2} << 20) - 1,
          std::size_t{2} << 20, (std::size_t{6} << 20) + 3}) {
      LargeBuffer buffer(size, placement);
      ASSERT_EQ(buffer.size(), size);
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < size; ++i) wrong += buffer.data()[i] != 0;
      for (std::size_t i = 0; i < size; ++i) buffer.data()[i] = static_cast<char>(i * 7);
      for (std::size_t i = 0; i < size; ++i) wrong += buffer.data()[i] != static_cast<char>(i * 7);
      EXPECT_EQ(wrong, 0u) << "size " << size;
    }
  }
}

// Backing a buffer with memory ahead changes no byte: neither those written before nor the
// zeros of the others.
TEST(LargeBuffer, BackingWithMemoryChangesNoByte) {
  for (const LargeBuffer::Placement placement :
       {LargeBuffer::Placement::kBesideOthers, LargeBuffer::Placement::kApart}) {
    const std::size_t size = (std::size_t{6} << 20) + 3;
    LargeBuffer buffer(size, placement);
    for (std::size_t i = 0; i < size / 2; ++i) buffer.data()[i] = static_cast<char>(i * 7 + 1);
    buffer.back_with_memory();
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < size; ++i) {
      wrong += buffer.data()[i] != (i < size / 2 ? static_cast<char>(i * 7 + 1) : 0);
    }
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace
}  // namespace marvol::platform
