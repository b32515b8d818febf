#include "platform/shared_mapping.h"

#include <sys/mman.h>

#include <cerrno>
#include <utility>

#include "platform/failure.h"

namespace marvol::platform {

SharedMapping::SharedMapping(const File& file, std::size_t size) {
  if (size == 0) return;
  void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file.descriptor(), 0);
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
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SharedMapping::release() noexcept {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace marvol::platform
