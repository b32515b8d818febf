#include <new>

#include "platform/large_buffer.h"
#include "platform/win32_support.h"

namespace marvol::platform {

// Large pages on Windows need a privilege a scheduled task seldom has: plain committed pages.
// Windows has no large pages here, and a buffer's page tables are its own concern.
LargeBuffer::LargeBuffer(std::size_t size, Placement) : size_(size) {
  if (size == 0) return;
  data_ = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (data_ == nullptr) throw std::bad_alloc();
  mapped_ = size;
}

// The pages are committed when taken; their first touch is what is left, and no call takes it
// ahead.
void LargeBuffer::back_with_memory() const {}

LargeBuffer::~LargeBuffer() {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace marvol::platform
