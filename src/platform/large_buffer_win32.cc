#include <new>

#include "platform/large_buffer.h"
#include "platform/win32_support.h"

namespace marvol::platform {

// Large pages on Windows need a privilege a scheduled task seldom has: plain committed pages.
LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
  if (size == 0) return;
  data_ = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (data_ == nullptr) throw std::bad_alloc();
  mapped_ = size;
}

LargeBuffer::~LargeBuffer() {
  if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace marvol::platform
