#pragma once

#include <cstddef>
#include <string>

#include "platform/file.h"

namespace marvol::platform {

// The first size bytes of an open file mapped into memory for reading and writing, shared with
// the file: a store into the mapping is in the file (the system's page cache) at once, with no
// system call, and stays there if the program ends abruptly. The mapping may reach past the end
// of the file, but bytes past the end must not be touched until the file has grown over them.
// The file must stay open while the mapping is used.
class SharedMapping {
 public:
  SharedMapping() = default;
  SharedMapping(const File& file, std::size_t size);
  ~SharedMapping();
  SharedMapping(SharedMapping&& other) noexcept;
  SharedMapping& operator=(SharedMapping&& other) noexcept;
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void release() noexcept;

  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace marvol::platform
