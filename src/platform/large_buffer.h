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
  explicit LargeBuffer(std::size_t size);
  ~LargeBuffer();
  LargeBuffer(LargeBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        mapped_(std::exchange(other.mapped_, 0)) {}
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
};

}  // namespace marvol::platform
