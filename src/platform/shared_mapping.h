#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace marvol::platform {

// Part of an open file mapped into memory, shared with the file. Read-write: a store into the
// mapping is in the file (the system's page cache) at once, with no system call, and stays there
// if the program ends abruptly. Read-only: the file's bytes without a copy into a buffer.
// The mapping may reach past the end of the file, but bytes past the end must not be touched
// until the file has grown over them. The file must stay open while the mapping is used.
class SharedMapping {
 public:
  enum class Access { kRead, kReadWrite };
  // kOnDemand: each page is mapped when first touched. kNow: the pages are all mapped (and read,
  // if the system has not cached them) before the constructor returns, which costs one system
  // call instead of a page fault for every few pages, and lets prefetch hints reach them.
  enum class Fill { kOnDemand, kNow };

  SharedMapping() = default;
  // Maps size bytes from offset, a multiple of kAlignment.
  SharedMapping(const File& file, std::uint64_t offset, std::size_t size, Access access,
                Fill fill = Fill::kOnDemand);
  ~SharedMapping();
  SharedMapping(SharedMapping&& other) noexcept;
  SharedMapping& operator=(SharedMapping&& other) noexcept;
  SharedMapping(const SharedMapping&) = delete;
  SharedMapping& operator=(const SharedMapping&) = delete;

  // Every page size in use divides this.
  static constexpr std::uint64_t kAlignment = std::uint64_t{1} << 16;

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Tells the system the mapping will be read once from start to end (read ahead, drop behind).
  void advise_sequential() const;

 private:
  void release() noexcept;

  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Makes the file at least length bytes long with its disk space allocated, so that stores through
// a mapping of it cannot fail for want of space; a full disk is a failure here instead.
void allocate_file_space(File& file, std::uint64_t length);

// Sets the file length, for a destructor: a failure is ignored.
void set_file_length_quietly(File& file, std::uint64_t length) noexcept;

}  // namespace marvol::platform
