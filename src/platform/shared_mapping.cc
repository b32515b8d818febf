/*
 * Maps a range of an open file into memory, shared so that writes reach the file, and unmaps it
 * when its owner goes. One SharedMapping owns a range at a time: a move hands over address and
 * size and leaves the source empty, the state release() also restores. The two free functions
 * change the file's own size.
 */
#include "platform/shared_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/failure.h"

namespace marvol::platform {

SharedMapping::SharedMapping(const File& file, std::uint64_t offset, std::size_t size,
                             Access access, Fill fill) {
  // mmap refuses a length of 0, so an empty range is left unmapped.
  if (size == 0) return;
  const int protection = access == Access::kRead ? PROT_READ : PROT_READ | PROT_WRITE;
  const int flags = fill == Fill::kNow ? MAP_SHARED | MAP_POPULATE : MAP_SHARED;
  // offset must be a multiple of the page size, or mmap fails.
  void* address =
      ::mmap(nullptr, size, protection, flags, file.descriptor(), static_cast<off_t>(offset));
  if (address == MAP_FAILED) {
    throw Failure(system_error_reason(file.path(), "cannot map into memory", errno));
  }
  data_ = static_cast<char*>(address);
  size_ = size;
}

SharedMapping::~SharedMapping() { release(); }

SharedMapping::SharedMapping(SharedMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SharedMapping& SharedMapping::operator=(SharedMapping&& other) noexcept {
  if (this != &other) {
    // The old range goes first, as its address is about to be overwritten.
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SharedMapping::advise_sequential() const {
  // Only advice: the reading works the same without it.
  if (data_ != nullptr) ::madvise(data_, size_, MADV_SEQUENTIAL);
}

void SharedMapping::release() noexcept {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

void allocate_file_space(File& file, std::uint64_t length) {
  int error = 0;
  do {
    // posix_fallocate returns its error instead of setting errno, and never shrinks a longer file.
    error = ::posix_fallocate(file.descriptor(), 0, static_cast<off_t>(length));
  } while (error == EINTR);
  if (error != 0) throw Failure(system_error_reason(file.path(), "cannot grow the file", error));
}

void set_file_length_quietly(File& file, std::uint64_t length) noexcept {
  if (file.descriptor() >= 0) {
    [[maybe_unused]] const int ignored = ::ftruncate(file.descriptor(), static_cast<off_t>(length));
  }
}

}  // namespace marvol::platform
