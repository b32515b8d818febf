#pragma once

#include <cstddef>
#include <utility>

namespace marvol::platform {

// A block of memory for many bytes at once (a whole work file), taken from the system directly.
// From two mebibytes on, the system is asked to back it with large pages where it has them, so
// that filling it costs a few page faults instead of one for every 4 KiB. Its bytes start zero,
// as the system's fresh pages are, and a page of it takes memory only once it is touched, so a
// buffer sized for the most that may come costs only what is used. When the system has no memory
// for it, it throws std::bad_alloc, as new does.
class LargeBuffer {
 public:
  // kApart: in address space of its own, whatever its size, and in small pages: the system locks
  // the page tables of every two mebibytes, so that threads filling buffers that lie side by
  // side wait on each other's page faults; a buffer apart costs only address space for that.
  enum class Placement { kBesideOthers, kApart };
  explicit LargeBuffer(std::size_t size, Placement placement = Placement::kBesideOthers);
  ~LargeBuffer();
  LargeBuffer(LargeBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        mapped_(std::exchange(other.mapped_, 0)) {}
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Asks the system to give every page of the buffer its memory now, as writing each would,
  // so that another thread can take those page faults while this one works on. Only advice:
  // where the system has no such call it does nothing, and the bytes stay as they are.
  void back_with_memory() const;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
};

}  // namespace marvol::platform
