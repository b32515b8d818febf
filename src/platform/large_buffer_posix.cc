#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace marvol::platform {
namespace {

// The large page size of x86-64 and of most other systems with large pages.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

std::size_t round_up(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

char* map(std::size_t size) {
  void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  return static_cast<char*>(mapped);
}

}  // namespace

LargeBuffer::LargeBuffer(std::size_t size, Placement placement) : size_(size) {
  if (size == 0) return;
  const bool apart = placement == Placement::kApart;
  if (size < kLargePage && !apart) {
    mapped_ = size;
    data_ = map(size);
    return;
  }
  // A large page must start at a multiple of its size: map one more than needed and give back
  // what lies before and after the aligned part.
  mapped_ = round_up(size, kLargePage);
  char* const wide = map(mapped_ + kLargePage);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(wide);
  data_ = wide + (round_up(at, kLargePage) - at);
  if (data_ != wide) ::munmap(wide, static_cast<std::size_t>(data_ - wide));
  char* const end = data_ + mapped_;
  if (end != wide + mapped_ + kLargePage) {
    ::munmap(end, static_cast<std::size_t>(wide + mapped_ + kLargePage - end));
  }
  // Only advice: without large pages the buffer works as well, only its filling costs more (or,
  // for one apart, its memory is taken two mebibytes at a time).
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
  ::madvise(data_, mapped_, apart ? MADV_NOHUGEPAGE : MADV_HUGEPAGE);
#endif
}

void LargeBuffer::back_with_memory() const {
#ifdef MADV_POPULATE_WRITE
  // Its size, not what is mapped: a buffer apart may lie in far more address space.
  if (data_ != nullptr) ::madvise(data_, size_, MADV_POPULATE_WRITE);
#endif
}

LargeBuffer::~LargeBuffer() {
  if (data_ != nullptr) ::munmap(data_, mapped_);
}

}  // namespace marvol::platform
